#include "app/instancechannel.h"

#include <QWidget>

namespace sr::app {

namespace {

// "full" or "panel", a line break, then the drive's path.
constexpr const char* kFull = "full";
constexpr const char* kPanel = "panel";

} // namespace

bool ClaimInstance() {
    return platform::ClaimSingleInstance(kInstanceName);
}

void AskFirstCopyToShow(bool full, const QString& drivePath) {
    const QString message = QString(full ? kFull : kPanel) + QLatin1Char('\n') + drivePath;
    platform::RequestShow(kInstanceName, message.toStdString());
}

CInstanceChannel::CInstanceChannel(QWidget& window)
    : QObject(&window), m_window(window),
      // Requests arrive on the channel's own thread; the window is shown on its own.
      m_requests(kInstanceName, [this](const std::string& message) {
          QMetaObject::invokeMethod(
              this, [this, text = QString::fromStdString(message)] { Show(text); },
              Qt::QueuedConnection);
      }) {}

void CInstanceChannel::Show(const QString& message) {
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
    const auto lineEnd = message.indexOf(QLatin1Char('\n'));
    emit ShowRequested(message.left(lineEnd) == QLatin1String(kFull),
                       lineEnd < 0 ? QString() : message.mid(lineEnd + 1));
}

} // namespace sr::app
