// The volume table: which drive roots exist and what kind of drive each is.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sr::platform {

enum class DriveType { Unknown, Removable, Fixed, Remote, CdRom, RamDisk };

// Windows compares names without regard to case on every file system it mounts.
#ifdef _WIN32
inline constexpr bool kIgnoresCaseByDefault = true;
#else
inline constexpr bool kIgnoresCaseByDefault = false;
#endif

struct Volume {
    std::filesystem::path root;
    DriveType type;
    // The folder of the file system that appears at `root`: "/" where all of it
    // is mounted there, a folder of it for a bind mount (Linux).
    std::filesystem::path mountedFolder = "/";
    // Whether the file system takes names that differ in letter case only for one
    // name (FAT, exFAT, NTFS as Windows sees it) or for two (ext4 and the like).
    bool ignoresCase = kIgnoresCaseByDefault;
    // Names the file system: volumes that show the same one share it (Linux: its
    // device number); empty where unknown.
    std::string fileSystem = {};
    // Nothing can be written on it: mounted read-only, or a write-protected stick.
    bool readOnly = false;
};

class VolumeTable {
  public:
    virtual ~VolumeTable() = default;
    virtual std::vector<Volume> List() const = 0;
    // The drive root that holds `path`, or nothing when no listed volume holds it.
    virtual std::optional<std::filesystem::path>
    DriveRootOf(const std::filesystem::path& path) const;
    // The volume that holds `path`, as DriveRootOf finds it.
    std::optional<Volume> VolumeOf(const std::filesystem::path& path) const;
    // The same place seen from where its whole file system is mounted, when `path`
    // lies on a bind mount of one of its folders: the vault and the keys of a drive
    // belong to its real root, not to wherever a folder of it is shown. Otherwise
    // `path` as it is.
    std::filesystem::path OnWholeMount(const std::filesystem::path& path) const;
};

// Whether names on the volume that holds `path` ignore letter case; the system's
// default where no volume holds it.
bool NamesIgnoreCase(const VolumeTable& volumes, const std::filesystem::path& path);

// The volume among `volumes` that holds `path` (the longest matching root).
std::optional<std::size_t> HolderOf(const std::vector<Volume>& volumes,
                                    const std::filesystem::path& path);

// Where the user may not write the mount point of the file system that holds
// their home folder (the system's own, on Linux), the home folder serves as that
// file system's root for the user's items: vault and password file live there, as
// a Windows user's live at C:\. It is listed as a volume of the same type.
void AddHomeRoot(std::vector<Volume>& volumes, const std::filesystem::path& home,
                 bool mountPointWritable(const std::filesystem::path&));

// The running system's volume table.
std::unique_ptr<VolumeTable> SystemVolumeTable();

// True when `path` lies on the volume that holds the running system (Linux: that
// of "/"; Windows: that of the system folder).
bool IsOnSystemVolume(const std::filesystem::path& path);

} // namespace sr::platform
