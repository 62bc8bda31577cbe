// The base of the program's own dialogs: frameless, fixed size, the program's
// icon, dragged with the left mouse button.
#pragma once

#include "dialogs/frameless.h"

#include <QDialog>

namespace sr::ui {

class CFramelessDialog : public QDialog {
    Q_OBJECT

  public:
    CFramelessDialog(QSize size, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    WindowDrag m_drag;
};

} // namespace sr::ui
