/*
 * Sets frameless window flags for each platform, activates windows once shown, and lets a window
 * be dragged by the left button. The drag uses the window system's own move when it accepts one,
 * and otherwise follows the mouse by hand.
 */
#include "dialogs/frameless.h"

#include "platform/instance.h"

#include <QMouseEvent>
#include <QWindow>

namespace sr::ui {

void MakeFrameless(QWidget& window, Qt::WindowType type) {
#ifdef Q_OS_WIN
    (void)type;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip);
    // The native handle from winId gives the tool-tip window its task-bar button.
    platform::ShowInTaskBar(reinterpret_cast<void*>(window.winId()));
#else
    window.setWindowFlags(type | Qt::FramelessWindowHint);
#endif
}

void Activate(QWidget& window) {
    window.raise();
    window.activateWindow();
}

void WindowDrag::Press(QWidget& window, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    // When the system move starts, Move does nothing for the rest of this drag.
    m_systemMove = window.windowHandle() && window.windowHandle()->startSystemMove();
    m_offset = event->globalPosition().toPoint() - window.frameGeometry().topLeft();
}

void WindowDrag::Move(QWidget& window, QMouseEvent* event) {
    if (event->buttons() != Qt::LeftButton || m_systemMove)
        return;
    window.move(event->globalPosition().toPoint() - m_offset);
    event->accept();
}

} // namespace sr::ui
