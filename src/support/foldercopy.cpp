#include "support/foldercopy.h"

#include "platform/fs.h"

#include <vector>

namespace sr {

bool CopyFolder(const std::filesystem::path& source, const std::filesystem::path& destination,
                bool makeWritable) {
    if (!fs::IsDirectory(source))
        return false;
    std::vector<fs::DirEntry> entries;
    if (fs::ListDirectory(source, entries))
        return false;
    bool complete = true;
    for (const auto& entry : entries) {
        const auto from = source / entry.name;
        const auto to = destination / entry.name;
        switch (entry.kind) {
        case fs::EntryKind::File:
        case fs::EntryKind::Symlink:
            if (makeWritable && fs::Exists(to))
                fs::MakeOwnerWritable(to);
            fs::CopyFile(from, to, false); // failures are not reported
            break;
        case fs::EntryKind::Directory:
            fs::CreateDirectories(to);
            if (!CopyFolder(from, to, makeWritable))
                complete = false;
            break;
        case fs::EntryKind::Other:
            break;
        }
    }
    return complete;
}

} // namespace sr
