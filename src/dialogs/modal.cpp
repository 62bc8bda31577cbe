#include "dialogs/modal.h"

namespace sr::ui {

void PlaceDialog(const QWidget& window, QWidget& dialog) {
    const int left = window.width() / 3;
    dialog.setGeometry(window.x() + left, window.y() + window.height() / 3, 500, 250);
    // One wider than the room right of there (over a compact panel) is centred
    // across the window instead of passing its edge.
    if (dialog.width() > window.width() - left)
        dialog.move(window.x() + (window.width() - dialog.width()) / 2, dialog.y());
}

} // namespace sr::ui
