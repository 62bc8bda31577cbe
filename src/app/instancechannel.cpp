#include "app/instancechannel.h"

#include <QWidget>

namespace sr::app {

bool ClaimInstance() {
    return platform::ClaimSingleInstance(kInstanceName);
}

void AskFirstCopyToShow() {
    platform::RequestShow(kInstanceName);
}

CInstanceChannel::CInstanceChannel(QWidget& window)
    : QObject(&window), m_window(window),
      // Requests arrive on the channel's own thread; the window is shown on its own.
      m_requests(kInstanceName, [this] {
          QMetaObject::invokeMethod(this, &CInstanceChannel::Show, Qt::QueuedConnection);
      }) {}

void CInstanceChannel::Show() {
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
    emit ShowRequested();
}

} // namespace sr::app
