// Debug messages go to "Log.txt" in the working folder; nothing else is logged.
#pragma once

#include <QtGlobal>

namespace sr::app {

void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace sr::app
