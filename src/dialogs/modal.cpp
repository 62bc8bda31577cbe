#include "dialogs/modal.h"

namespace sr::ui {

void PlaceDialog(const QWidget& window, QWidget& dialog) {
    dialog.setGeometry(window.x() + window.width() / 3, window.y() + window.height() / 3, 500, 250);
}

} // namespace sr::ui
