// What every frameless window of the program shares: its flags and moving it by dragging with the left mouse button.
#pragma once

#include <QPoint>
#include <QWidget>

class QMouseEvent;

namespace sr::ui {

// `type` is Qt::Window or Qt::Dialog. A plain frameless window of that type, on
// every system: the tool-tip type would keep it off the task bar and open it
// without keyboard focus.
void MakeFrameless(QWidget& window, Qt::WindowType type);

// Brings a window that was just shown to the front with the keyboard focus, as a
// window shown from another copy's request or after a dialog may not get it.
void Activate(QWidget& window);

class WindowDrag {
  public:
    // A left-button press hands the move to the window system (the only way on
    // Wayland); where it declines, the press remembers where the window was grabbed.
    void Press(QWidget& window, QMouseEvent* event);
    // Moving with exactly the left button held moves the window along.
    void Move(QWidget& window, QMouseEvent* event);

  private:
    QPoint m_offset;
    bool m_systemMove = false;
};

} // namespace sr::ui
