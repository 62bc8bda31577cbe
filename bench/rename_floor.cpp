// The floor for protect and unprotect: the same top-level entries renamed into
// one folder and back, with renameat2 and nothing else. "in" moves every entry
// of ROOT into ROOT/.floor; "out" moves them back and removes the folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kFolder = ".floor";

std::vector<std::string> ListNames(int dirFd, bool skipFolder) {
    std::vector<std::string> names;
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || (skipFolder && name == kFolder))
            continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

int Move(int fromFd, int toFd, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        // FUSE drivers refuse the flag; the target folder holds nothing of the same
        // name there, so a plain rename is what the program falls back to as well.
        if (::syscall(SYS_renameat2, fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) !=
                0 &&
            (errno != EINVAL || ::renameat(fromFd, name.c_str(), toFd, name.c_str()) != 0)) {
            std::fprintf(stderr, "rename %s: %s\n", name.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "in") != 0 && std::strcmp(argv[1], "out") != 0)) {
        std::fprintf(stderr, "usage: rename_floor in|out ROOT\n");
        return 2;
    }
    const bool in = std::strcmp(argv[1], "in") == 0;
    const int rootFd = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0 || (in && ::mkdirat(rootFd, kFolder, 0777) != 0)) {
        std::perror(argv[2]);
        return 1;
    }
    const int folderFd = ::openat(rootFd, kFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        std::perror(kFolder);
        return 1;
    }
    const int status = in ? Move(rootFd, folderFd, ListNames(rootFd, true))
                          : Move(folderFd, rootFd, ListNames(folderFd, false));
    if (status == 0 && !in && ::unlinkat(rootFd, kFolder, AT_REMOVEDIR) != 0) {
        std::perror(kFolder);
        return 1;
    }
    return status;
}
