#include "dialogs/modal.h"

namespace sr::ui {

namespace {
std::function<void(QDialog&)> g_hook;
}

void PlaceDialog(const QWidget& window, QWidget& dialog) {
    dialog.setGeometry(window.x() + window.width() / 3, window.y() + window.height() / 3, 500, 250);
}

void RunModal(QDialog& dialog) {
    if (g_hook)
        g_hook(dialog);
    else
        dialog.exec();
}

void SetModalHook(std::function<void(QDialog&)> hook) {
    g_hook = std::move(hook);
}

} // namespace sr::ui
