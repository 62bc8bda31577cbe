#include "app/drivepath.h"

#include "engine/vaultpaths.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace sr::app {

QString DrivePathFromExecutableFolder(const QString& folder) {
    QString path = QDir::toNativeSeparators(folder);
    // The executable's folder loses its own trailing separator (a bare root such
    // as E:\ or / keeps it); what remains is cut right after its last separator.
    if (path.size() > 1 && path.endsWith(QDir::separator()) && !path.endsWith(":\\"))
        path.chop(1);
    const auto last = path.lastIndexOf(QDir::separator());
    if (last >= 0)
        path.truncate(last + 1);
    return path;
}

QString WithoutMarkerExtension(const QString& path) {
    // The path keeps its own separators: only the extension goes.
    static const auto kLength = static_cast<qsizetype>(std::strlen(vault::kMarkerExtension));
    return vault::HasMarkerExtension(ToPath(path)) ? path.chopped(kLength) : path;
}

std::filesystem::path ToPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString FromPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace sr::app
