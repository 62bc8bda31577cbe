#include "support/foldercopy.h"

#include "platform/drivehandle.h"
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
bool IsUnchangedCopy(const fs::DriveHandle& drive, const std::filesystem::path& from,
                     const std::filesystem::path& to) {
    if (!drive.SameSizeAndRunnable(from, to))
        return false;
    if (drive.SameModificationTime(from, to))
        return true;
    std::string source, copy;
    if (fs::ReadFile(from, source, fs::kProgramFileLimit) ||
        drive.ReadFile(to, copy, fs::kProgramFileLimit) || source != copy)
        return false;
    drive.CopyModificationTime(from, to); // only spares the next comparison
    return true;
}

// Lists the files whose copy differs from the source, creating the folders on the
// way; keeps going past a failure and returns the first.
std::error_code ListChanges(const fs::DriveHandle& drive, const std::filesystem::path& source,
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
        // A link in the program folder is no file of the program's: it is not
        // followed, and nothing is written through one on the drive.
        switch (entry.kind) {
        case fs::EntryKind::File:
            if (!IsUnchangedCopy(drive, from, to)) {
                auto twin = to;
                twin += kCopyTwinSuffix;
                changes.push_back({from, to, twin});
            }
            break;
        case fs::EntryKind::Directory:
            if (entry.name == skip)
                break;
            ec = drive.CreateDirectories(to);
            if (!ec)
                ec = ListChanges(drive, from, to, {}, changes);
            break;
        case fs::EntryKind::Symlink:
        case fs::EntryKind::Other:
            break;
        }
        if (!first)
            first = ec;
    }
    return first;
}

} // namespace

std::error_code CopyFolder(const fs::DriveHandle& drive, const std::filesystem::path& source,
                           const std::filesystem::path& destination,
                           const std::filesystem::path& skip,
                           const std::function<void(std::uint64_t, std::uint64_t)>& copied) {
    std::vector<FileCopy> changes;
    if (auto ec = ListChanges(drive, source, destination, skip, changes))
        return ec; // a folder that cannot be read or made: nothing is replaced
    // Each file goes to a twin first; the twins are flushed together, once, and only
    // then replace the old copies, so a cut-off run leaves every file old or new. When
    // a twin cannot be written (a full drive) none replaces anything: the drive keeps
    // the copy it had, whole, and gets its room back.
    std::vector<std::filesystem::path> twins;
    const auto dropTwins = [&] {
        for (const auto& twin : twins)
            drive.DeleteFile(twin);
    };
    for (const auto& change : changes) {
        drive.DeleteFile(change.twin);
        twins.push_back(change.twin);
        if (auto ec = drive.CopyFile(change.from, change.twin, false)) {
            dropTwins();
            return ec;
        }
        if (copied)
            copied(twins.size(), changes.size());
    }
    if (auto ec = drive.FlushFiles(twins)) {
        dropTwins();
        return ec;
    }
    std::error_code first;
    for (const auto& change : changes) {
        if (drive.EntryExists(change.to))
            drive.MakeOwnerWritable(change.to); // Windows replaces no read-only file
        if (auto ec = drive.RenameReplace(change.twin, change.to)) {
            drive.DeleteFile(change.twin);
            if (!first)
                first = ec;
        }
    }
    return first;
}

} // namespace sr
