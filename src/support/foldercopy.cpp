#include "support/foldercopy.h"

#include "platform/fs.h"

#include <vector>

namespace sr {

namespace {

std::error_code CopyOneFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (fs::SameSizeAndMode(from, to))
        return {};
    auto twin = to;
    twin += ".kvltnew";
    fs::DeleteFile(twin);
    auto ec = fs::CopyFile(from, twin, false);
    if (!ec) {
        if (fs::Exists(to, false))
            fs::MakeOwnerWritable(to); // Windows replaces no read-only file
        ec = fs::RenameReplace(twin, to);
    }
    if (ec)
        fs::DeleteFile(twin);
    return ec;
}

} // namespace

std::error_code CopyFolder(const std::filesystem::path& source,
                           const std::filesystem::path& destination,
                           const std::filesystem::path& skip) {
    std::vector<fs::DirEntry> entries;
    if (auto ec = fs::ListDirectory(source, entries))
        return ec;
    std::error_code first;
    for (const auto& entry : entries) {
        const auto from = source / entry.name;
        const auto to = destination / entry.name;
        std::error_code ec;
        switch (entry.kind) {
        case fs::EntryKind::File:
        case fs::EntryKind::Symlink:
            ec = CopyOneFile(from, to);
            break;
        case fs::EntryKind::Directory:
            if (entry.name == skip)
                break;
            ec = fs::CreateDirectories(to);
            if (!ec)
                ec = CopyFolder(from, to);
            break;
        case fs::EntryKind::Other:
            break;
        }
        if (!first)
            first = ec;
    }
    return first;
}

} // namespace sr
