#include "app/loghandler.h"

#include <QFile>
#include <QTextStream>

namespace sr::app {

void LogMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg)
        return;
    // Opened for each message, so two processes or threads append independently.
    QFile file("Log.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream(&file) << "Debug: " << message << '\n';
}

} // namespace sr::app
