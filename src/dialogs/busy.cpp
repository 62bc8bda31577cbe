#include "dialogs/busy.h"

#include <QApplication>
#include <QEvent>

namespace sr::ui {

BusyWhileWorking::BusyWhileWorking() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    // The cursor changes before the work starts, not after it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyWhileWorking::~BusyWhileWorking() {
    // What the person clicked or typed during the work arrives now, and is dropped.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool BusyWhileWorking::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace sr::ui
