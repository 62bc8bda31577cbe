#include "app/instancechannel.h"

#include "platform/instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace sr::app {

namespace {
constexpr int kWaitMs = 1000;
}

bool ClaimInstance() {
    return platform::ClaimSingleInstance(kInstanceName);
}

void AskFirstCopyToShow() {
    QLocalSocket socket;
    socket.connectToServer(kInstanceName);
    if (!socket.waitForConnected(kWaitMs))
        return;
    socket.write("show\n");
    socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
}

CInstanceChannel::CInstanceChannel(QWidget& window)
    : QObject(&window), m_window(window), m_server(new QLocalServer(this)) {
    // The lock proves no other copy runs, so a socket left by a crashed one is stale.
    QLocalServer::removeServer(kInstanceName);
    m_server->listen(kInstanceName);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            m_window.showNormal();
            m_window.raise();
            m_window.activateWindow();
            emit ShowRequested();
        }
    });
}

} // namespace sr::app
