// Running the program's dialogs, and where they open.
#pragma once

#include <QDialog>
#include <functional>

namespace sr::ui {

// Places a dialog opened from `window`: its top-left corner a third of the
// window's width and height into the window, 500 x 250 (a fixed-size dialog keeps
// its own size).
void PlaceDialog(const QWidget& window, QWidget& dialog);

// Shows the dialog modally. While a hook is set, the hook receives the dialog
// instead and answers it; tests use this to read and answer dialogs unseen.
void RunModal(QDialog& dialog);
void SetModalHook(std::function<void(QDialog&)> hook);

} // namespace sr::ui
