#include "platform/shell.h"

#include "platform/fs.h"
#include "platform/userdirs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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

// Starts a program with an argument list, without a shell and without waiting:
// the child that starts it is reaped at once, the program itself by init.
void StartDetached(const char* program, const std::string& argument) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // The refresh reports to nobody: its output would only land in ours.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        pid_t grandchild = 0;
        char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
        ::posix_spawnp(&grandchild, program, nullptr, nullptr, argv, environ);
        ::_exit(0);
    }
    if (child > 0)
        ::waitpid(child, nullptr, 0);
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
    if (picture.extension() != ".png" && fs::Exists(Path(c.icon).replace_extension(".png")))
        picture.replace_extension(".png");
    const Path installedIcon = icons / (IconName(c) + ".png");

    std::error_code first;
    auto step = [&first](std::error_code ec) {
        if (ec && !first)
            first = ec;
        return !ec;
    };
    const Path package = packages / (stem + ".xml");
    if (step(fs::CreateDirectories(packages)) && !fs::Exists(package))
        step(fs::WriteFileFlushed(package, MimePackage(c)));
    if (step(fs::CreateDirectories(icons)))
        step(fs::CopyFile(picture, installedIcon, true));
    if (step(fs::CreateDirectories(applications)))
        step(fs::WriteFileFlushed(applications / (stem + ".desktop"),
                                  DesktopEntry(c, installedIcon)));

    StartDetached("update-mime-database", (data / "mime").string());
    StartDetached("update-desktop-database", applications.string());
    return first;
}

} // namespace sr::platform
