// Where the program's dialogs open.
#pragma once

#include <QDialog>

namespace sr::ui {

// Places a dialog opened from `window`: its top-left corner a third of the
// window's width and height into the window, 500 x 250 (a fixed-size dialog keeps
// its own size); one too wide for that is centred across the window.
void PlaceDialog(const QWidget& window, QWidget& dialog);

} // namespace sr::ui
