#include "support/foldercopy.h"

#include "platform/fs.h"

#include <string>
#include <vector>

namespace sr {

namespace {

struct FileCopy {
    std::filesystem::path from, to, twin;
};

// A copy made by CopyFile keeps the source's time. One copied by other means (a
// file manager sets its own times) is compared byte for byte, and when equal gets
// the source's time, so later runs read neither.
bool IsUnchangedCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!fs::SameSizeAndRunnable(from, to))
        return false;
    if (fs::SameModificationTime(from, to))
        return true;
    std::string source, copy;
    if (fs::ReadFile(from, source) || fs::ReadFile(to, copy) || source != copy)
        return false;
    fs::CopyModificationTime(from, to); // only spares the next comparison
    return true;
}

// Lists the files whose copy differs from the source, creating the folders on the
// way; keeps going past a failure and returns the first.
std::error_code ListChanges(const std::filesystem::path& source,
                            const std::filesystem::path& destination,
                            const std::filesystem::path& skip, std::vector<FileCopy>& changes) {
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
            if (!IsUnchangedCopy(from, to)) {
                auto twin = to;
                twin += ".kvltnew";
                changes.push_back({from, to, twin});
            }
            break;
        case fs::EntryKind::Directory:
            if (entry.name == skip)
                break;
            ec = fs::CreateDirectories(to);
            if (!ec)
                ec = ListChanges(from, to, {}, changes);
            break;
        case fs::EntryKind::Other:
            break;
        }
        if (!first)
            first = ec;
    }
    return first;
}

} // namespace

std::error_code CopyFolder(const std::filesystem::path& source,
                           const std::filesystem::path& destination,
                           const std::filesystem::path& skip) {
    std::vector<FileCopy> changes;
    if (auto ec = ListChanges(source, destination, skip, changes))
        return ec; // a folder that cannot be read or made: nothing is replaced
    // Each file goes to a twin first; the twins are flushed together, once, and only
    // then replace the old copies, so a cut-off run leaves every file old or new. When
    // a twin cannot be written (a full drive) none replaces anything: the drive keeps
    // the copy it had, whole, and gets its room back.
    std::vector<std::filesystem::path> twins;
    const auto dropTwins = [&twins] {
        for (const auto& twin : twins)
            fs::DeleteFile(twin);
    };
    for (const auto& change : changes) {
        fs::DeleteFile(change.twin);
        twins.push_back(change.twin);
        if (auto ec = fs::CopyFile(change.from, change.twin, false)) {
            dropTwins();
            return ec;
        }
    }
    if (auto ec = fs::FlushFiles(twins)) {
        dropTwins();
        return ec;
    }
    std::error_code first;
    for (const auto& change : changes) {
        if (fs::EntryExists(change.to))
            fs::MakeOwnerWritable(change.to); // Windows replaces no read-only file
        if (auto ec = fs::RenameReplace(change.twin, change.to)) {
            fs::DeleteFile(change.twin);
            if (!first)
                first = ec;
        }
    }
    return first;
}

} // namespace sr
