// The disks both front ends list: in the order the system gives them, each with
// its partitions and free areas.
#pragma once

#include "drives/disk_enumerator.h"

#include <cstdint>
#include <vector>

namespace sr {

struct Disk {
    std::uint32_t number;
    bool removable;
    std::vector<PARTITION_ITEM> entries;
};

// Only removable disks unless `all`: protection is for drives a person carries.
std::vector<Disk> ListDisks(CDiskEnumerator& enumerator, bool all);

} // namespace sr
