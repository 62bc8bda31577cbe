// The base of the program's own dialogs: frameless, fixed size, the program's
// icon, dragged with the left mouse button, active with its first control focused
// when shown, Enter pressing its default button.
#pragma once

#include "dialogs/frameless.h"

#include <QDialog>

class QLayout;
class QPushButton;

namespace sr::ui {

class CFramelessDialog : public QDialog {
    Q_OBJECT

  public:
    CFramelessDialog(QSize size, QWidget* parent);

  protected:
    // The control that has the focus when the dialog opens.
    void SetFirstControl(QWidget* control) { m_firstControl = control; }
    // Names `ok` "okButton" and makes it the button Enter presses.
    static void MakeDefault(QPushButton& ok);
    // The title bar, the body and the button bar from top to bottom, without margins.
    void StackParts(QWidget* titleBar, QLayout* body, QWidget* buttonBar);
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    WindowDrag m_drag;
    QWidget* m_firstControl = nullptr;
};

} // namespace sr::ui
