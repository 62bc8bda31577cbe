// What every frameless window of the program shares: its flags, its task-bar
// button, and moving it by dragging with the left mouse button.
#pragma once

#include <QPoint>
#include <QWidget>

class QMouseEvent;

namespace sr::ui {

// `type` is Qt::Window or Qt::Dialog. Windows gets the tool-tip type with a
// task-bar button; elsewhere a tool-tip window cannot take keyboard focus, so the
// window stays a plain frameless one.
void MakeFrameless(QWidget& window, Qt::WindowType type);

// Brings a window that was just shown to the front with the keyboard focus: the
// tool-tip type on Windows opens without activation.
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
