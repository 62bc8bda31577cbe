// The drive the program works on, and the paths the window hands to the engine.
#pragma once

#include <QString>
#include <filesystem>

namespace sr::app {

// The parent of the executable's folder, ending in a separator: a program in
// E:\Tools gives E:\, one in /media/usb/KestrelVaultExt gives /media/usb/.
QString DrivePathFromExecutableFolder(const QString& folder);

// Drops a trailing ".kvlt" (a marker file's extension) and nothing else.
QString WithoutMarkerExtension(const QString& path);

// A path from the window (a dialog may give E:/d/a.txt on Windows) in the
// system's own form, and back: through UTF-16 on Windows, through the file-name
// encoding on Linux, so no name is lost on the way.
std::filesystem::path ToPath(const QString& path);
QString FromPath(const std::filesystem::path& path);

} // namespace sr::app
