/*
 * Groups the enumerator's items into disks by disk number, in the order given, and drops
 * non-removable disks unless `all`.
 */
#include "application/disklist.h"

namespace sr {

std::vector<Disk> ListDisks(CDiskEnumerator& enumerator, bool all) {
    std::vector<Disk> disks;
    for (PARTITION_ITEM item; enumerator.GetNextItem(item);) {
        // A new Disk starts only when the number changes, so items with numbers 1, 1, 2, 1 make
        // three Disks.
        if (disks.empty() || disks.back().number != item.diskNumber)
            disks.push_back({item.diskNumber, enumerator.IsRemovableDisk(item.diskNumber), {}});
        disks.back().entries.push_back(item);
    }
    if (!all)
        std::erase_if(disks, [](const Disk& disk) { return !disk.removable; });
    return disks;
}

} // namespace sr
