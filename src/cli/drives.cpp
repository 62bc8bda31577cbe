// `drives`: the disks with their partitions and free areas, as the drive tree shows them.
#include "cli/commands.h"
#include "cli/output.h"
#include "drives/disk_enumerator.h"
#include "support/formats.h"
#include "support/language.h"
#include "support/text.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace sr::cli {

namespace {

struct Disk {
    std::uint32_t number;
    bool removable;
    std::vector<PARTITION_ITEM> entries;
};

std::string Utf8(const std::u16string& text) {
    return text::Utf16ToUtf8Lossy(text);
}

bool IsFreeArea(const PARTITION_ITEM& item) {
    return item.volumePath.empty();
}

std::vector<Disk> ReadDisks(CDiskEnumerator& enumerator, bool all) {
    std::vector<Disk> disks;
    for (PARTITION_ITEM item; enumerator.GetNextItem(item);) {
        if (disks.empty() || disks.back().number != item.diskNumber)
            disks.push_back({item.diskNumber, enumerator.IsRemovableDisk(item.diskNumber), {}});
        disks.back().entries.push_back(item);
    }
    if (!all)
        std::erase_if(disks, [](const Disk& disk) { return !disk.removable; });
    return disks;
}

void PrintJson(const std::vector<Disk>& disks) {
    std::cout << '[';
    for (std::size_t d = 0; d < disks.size(); ++d) {
        std::cout << (d ? "," : "") << "{\"disk\":" << disks[d].number
                  << ",\"removable\":" << (disks[d].removable ? "true" : "false")
                  << ",\"entries\":[";
        for (std::size_t e = 0; e < disks[d].entries.size(); ++e) {
            const PARTITION_ITEM& item = disks[d].entries[e];
            const auto root = DriveRootOf(item);
            std::cout << (e ? "," : "") << "{\"root\":"
                      << (root ? JsonString(text::PathToUtf8(*root).value_or("")) : "null")
                      << ",\"letter\":" << JsonString(Utf8(item.letter))
                      << ",\"free\":" << (IsFreeArea(item) ? "true" : "false")
                      << ",\"device\":" << JsonString(Utf8(item.volumePath))
                      << ",\"fileSystem\":" << JsonString(Utf8(item.fileSystem))
                      << ",\"label\":" << JsonString(Utf8(item.volumeLabel))
                      << ",\"partitionType\":" << int{item.partitionType}
                      << ",\"partitionNumber\":" << item.partitionNumber
                      << ",\"startSector\":" << item.startingOffset
                      << ",\"sectors\":" << item.partitionLength
                      << ",\"totalBytes\":" << item.totalBytes
                      << ",\"usedBytes\":" << item.usedBytes << ",\"freeBytes\":" << item.freeBytes
                      << '}';
        }
        std::cout << "]}";
    }
    std::cout << "]\n";
}

// Column heads come from the language file where it has a key; "Label" and the
// words for free areas and disk kinds have none.
void PrintTree(const std::vector<Disk>& disks) {
    if (disks.empty())
        return;
    using Row = std::vector<std::string>;
    const std::string mark = CLanguageManager::GetInstance()->DecimalMark();
    std::vector<Row> rows = {
        {Text("MainWnd/Name"), Text("MainWnd/Type"), Text("MainWnd/Size"), "Label"}};
    for (const Disk& disk : disks)
        for (const PARTITION_ITEM& item : disk.entries) {
            const auto root = DriveRootOf(item);
            const std::string name =
                root ? text::PathToUtf8(*root).value_or("") : Utf8(item.volumePath);
            rows.push_back({IsFreeArea(item) ? "(free space)" : name, Utf8(item.fileSystem),
                            FormatSize(item.totalBytes, mark), Utf8(item.volumeLabel)});
        }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    const auto print = [&](const Row& row) {
        std::string line = "  ";
        for (std::size_t c = 0; c < row.size(); ++c)
            line += row[c] + std::string(widths[c] - row[c].size() + 2, ' ');
        line.erase(line.find_last_not_of(' ') + 1);
        std::cout << line << '\n';
    };
    print(rows.front());
    std::size_t next = 1;
    for (const Disk& disk : disks) {
        std::cout << Text("MainWnd/DiskName") << ' ' << disk.number << " ("
                  << (disk.removable ? "removable" : "fixed") << ")\n";
        for (std::size_t e = 0; e < disk.entries.size(); ++e)
            print(rows[next++]);
    }
}

} // namespace

int Drives(bool all, const CommonOptions& options) {
    CDiskEnumerator enumerator;
    if (!enumerator.Enumerate()) {
        PrintError("The list of disks cannot be read.");
        return kExitFailure;
    }
    const auto disks = ReadDisks(enumerator, all);
    if (options.json)
        PrintJson(disks);
    else
        PrintTree(disks);
    return kExitSuccess;
}

} // namespace sr::cli
