// The partitions and unallocated areas of all physical disks, in disk order and
// by position within a disk, built from the platform's disk facts.
#pragma once

#include "drives/partition_item.h"
#include "platform/disks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sr {

class CDiskEnumerator {
  public:
    // Over the running system's disks.
    CDiskEnumerator();
    // Over `facts`, which must outlive the enumerator.
    explicit CDiskEnumerator(platform::DiskFacts& facts);

    // Rebuilds the list. False only when the system's volume list cannot be
    // opened; the list is then empty.
    bool Enumerate();
    // Copies the next entry into `item`: disks by ascending number, within a disk
    // by ascending position. False at the end.
    bool GetNextItem(PARTITION_ITEM& item);
    // True when physical disk `disk` can be read and holds removable media.
    bool IsRemovableDisk(std::uint32_t disk);

    // Bytes per sector of the last disk whose geometry was read (512 before any).
    std::uint32_t BytesPerSector() const { return m_bytesPerSector; }

  private:
    void AddVolumes(const std::vector<platform::VolumeFacts>& volumes);
    void SortDisks();
    void AddFreeAreas();
    void NumberEntriesWithoutRoot();

    std::unique_ptr<platform::DiskFacts> m_ownFacts;
    platform::DiskFacts& m_facts;
    std::uint32_t m_bytesPerSector = 512;
    std::uint32_t m_cursorDisk = 0;
    std::uint32_t m_cursorIndex = 0;
    std::map<std::uint32_t, std::vector<PARTITION_ITEM>> m_disks;
};

} // namespace sr
