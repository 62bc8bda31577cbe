/*
 * Registers a file class with the freedesktop desktop by writing a shared-mime-info package, a PNG
 * icon and a .desktop entry under the application data folder. It then starts the two database
 * refresh tools in the background. The XML and the Exec text are built by escaping helpers.
 * RegisterFileClass carries on after a failed step and returns the first error it met.
 */
#include "platform/shell.h"

#include "platform/fs.h"
#include "platform/userdirs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sr::platform {

namespace {

using Path = std::filesystem::path;

// The freedesktop names of the type and its icon, from the class name.
std::string MimeType(const FileClass& c) {
    return "application/x-strongroom-" + c.className;
}
std::string IconName(const FileClass& c) {
    return "application-x-strongroom-" + c.className;
}

// Single quotes are left as they are; the values go only into element text and double-quoted
// attributes.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of a desktop entry's Exec key: quoted, with the characters the
// format reserves escaped, then escaped once more as a string value.
std::string ExecArgument(const std::string& argument) {
    // Example: a"b%c becomes "a\"b%%c" after the first pass, and "a\\"b%%c" after the second,
    // which doubles each backslash.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::string MimePackage(const FileClass& c) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           MimeType(c) +
           "\">\n"
           "    <comment>" +
           XmlEscaped(c.description) +
           "</comment>\n"
           "    <icon name=\"" +
           IconName(c) +
           "\"/>\n"
           "    <glob pattern=\"*" +
           XmlEscaped(c.extension) +
           "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Both Exec lines use the same quoted program: %f has the launcher pass one file, and the full
// action passes --full instead.
std::string DesktopEntry(const FileClass& c, const Path& icon) {
    const std::string program = ExecArgument(c.executable.string());
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Strongroom\n"
           "Comment=" +
           c.description +
           "\n"
           "Icon=" +
           icon.string() +
           "\n"
           "Exec=" +
           program +
           " %f\n"
           "MimeType=" +
           MimeType(c) +
           ";\n"
           "Actions=full;\n"
           "\n"
           "[Desktop Action full]\n"
           "Name=Strongroom --full\n"
           "Exec=" +
           program + " --full\n";
}

// Starts a program with an argument list, without a shell and without waiting,
// in a session of its own and with its output dropped: the refresh reports to
// nobody. A detached thread reaps it, so a long-running window leaves no zombie.
void StartDetached(const char* program, const std::string& argument) {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    // posix_spawnp searches PATH; a tool that is not installed only makes failed nonzero.
    const int failed = ::posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    // Only a started child gets a reaping thread, which copies the pid and outlives this call.
    if (!failed)
        std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

} // namespace

std::error_code RegisterFileClass(const FileClass& c) {
    const Path data = ApplicationDataFolder();
    const Path packages = data / "mime" / "packages";
    const Path icons = data / "icons" / "hicolor" / "256x256" / "mimetypes";
    const Path applications = data / "applications";
    const std::string stem = "strongroom-" + c.className;
    // Desktops take PNG icons; a Lock.png beside Lock.ico is the same picture.
    Path picture = c.icon;
    // Example: for Lock.ico with Lock.png beside it, picture becomes Lock.png; without a PNG, the
    // original file is copied under a .png name.
    if (picture.extension() != ".png" && fs::Exists(Path(c.icon).replace_extension(".png")))
        picture.replace_extension(".png");
    const Path installedIcon = icons / (IconName(c) + ".png");

    std::error_code first;
    // step keeps only the first error and returns whether its own call succeeded, so each write is
    // tried only when its folder was made.
    auto step = [&first](std::error_code ec) {
        if (ec && !first)
            first = ec;
        return !ec;
    };
    const Path package = packages / (stem + ".xml");
    // An existing MIME package is left as it is, while the icon and the desktop entry are
    // rewritten each time.
    if (step(fs::CreateDirectories(packages)) && !fs::Exists(package))
        step(fs::WriteFileFlushed(package, MimePackage(c)));
    std::string icon;
    if (step(fs::CreateDirectories(icons)) && step(fs::ReadFile(picture, icon)))
        step(fs::WriteFileFlushed(installedIcon, icon));
    if (step(fs::CreateDirectories(applications)))
        step(fs::WriteFileFlushed(applications / (stem + ".desktop"),
                                  DesktopEntry(c, installedIcon)));

    // The refresh tools run even after a failed step, and their outcome is not part of the
    // returned error.
    StartDetached("update-mime-database", (data / "mime").string());
    StartDetached("update-desktop-database", applications.string());
    return first;
}

} // namespace sr::platform
