// `drives`: the disks with their partitions and free areas, as the drive tree shows them.
#include "application/disklist.h"
#include "cli/output.h"
#include "cli/tool.h"
#include "support/formats.h"
#include "support/language.h"
#include "support/text.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace sr::cli {

namespace {

// Replaces any UTF-16 that cannot be converted instead of failing, so the tree's cells always get
// a string.
std::string Utf8(const std::u16string& text) {
    return text::Utf16ToUtf8Lossy(text);
}

// An entry without a volume path counts as unpartitioned free space; every entry that has one
// counts as a volume.
bool IsFreeArea(const PARTITION_ITEM& item) {
    return item.volumePath.empty();
}

// Writes one JSON array of disks, each holding its entries in the order ListDisks returns them; a
// comma is written before every element except the first, so no array ends with one.
void PrintJson(std::ostream& out, const std::vector<Disk>& disks) {
    out << '[';
    for (std::size_t d = 0; d < disks.size(); ++d) {
        out << (d ? "," : "") << "{\"disk\":" << disks[d].number
            << ",\"removable\":" << (disks[d].removable ? "true" : "false") << ",\"entries\":[";
        for (std::size_t e = 0; e < disks[d].entries.size(); ++e) {
            const PARTITION_ITEM& item = disks[d].entries[e];
            const auto root = DriveRootOf(item);
            // Without a drive root, "root" is the JSON null literal rather than an empty string;
            // int{} makes partitionType print as a number.
            out << (e ? "," : "")
                << "{\"root\":" << (root ? JsonString(text::PathToUtf16Lossless(*root)) : "null")
                << ",\"letter\":" << JsonString(item.letter)
                << ",\"free\":" << (IsFreeArea(item) ? "true" : "false")
                << ",\"device\":" << JsonString(item.volumePath)
                << ",\"fileSystem\":" << JsonString(item.fileSystem)
                << ",\"label\":" << JsonString(item.volumeLabel)
                << ",\"partitionType\":" << int{item.partitionType}
                << ",\"partitionNumber\":" << item.partitionNumber
                << ",\"startSector\":" << item.startingOffset
                << ",\"sectors\":" << item.partitionLength << ",\"totalBytes\":" << item.totalBytes
                << ",\"usedBytes\":" << item.usedBytes << ",\"freeBytes\":" << item.freeBytes
                << '}';
        }
        out << "]}";
    }
    out << "]\n";
}

// Column heads come from the language file where it has a key; "Label" and the
// words for free areas and disk kinds have none.
void PrintTree(std::ostream& out, const std::vector<Disk>& disks, const std::string& decimalMark,
               const std::function<std::string(const char*)>& heading) {
    // An empty list prints nothing, not even the header row; Drives reaches this with no disks
    // only when `all` was given.
    if (disks.empty())
        return;
    using Row = std::vector<std::string>;
    // All rows, header first, are built before anything is printed, so the column widths can take
    // every cell into account.
    std::vector<Row> rows = {
        {heading("MainWnd/Name"), heading("MainWnd/Type"), heading("MainWnd/Size"), "Label"}};
    for (const Disk& disk : disks)
        for (const PARTITION_ITEM& item : disk.entries) {
            const auto root = DriveRootOf(item);
            // A drive root is shown as UTF-8, or as an empty name when it cannot be converted;
            // without a root, the device path is shown instead.
            const std::string name =
                root ? text::PathToUtf8(*root).value_or("") : Utf8(item.volumePath);
            rows.push_back({IsFreeArea(item) ? "(free space)" : name, Utf8(item.fileSystem),
                            FormatSize(item.totalBytes, decimalMark), Utf8(item.volumeLabel)});
        }
    // Each column is as wide as its longest cell, header included, counted in bytes.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    const auto print = [&](const Row& row) {
        std::string line = "  ";
        for (std::size_t c = 0; c < row.size(); ++c)
            line += row[c] + std::string(widths[c] - row[c].size() + 2, ' ');
        // Drops the padding after the last cell; the line keeps its two leading spaces, so "  X  "
        // becomes "  X".
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    };
    print(rows.front());
    // Rows are read back in the disk-then-entry order in which they were built, starting after the
    // header, so each disk line is followed by its own entries.
    std::size_t next = 1;
    for (const Disk& disk : disks) {
        out << heading("MainWnd/DiskName") << ' ' << disk.number << " ("
            << (disk.removable ? "removable" : "fixed") << ")\n";
        for (std::size_t e = 0; e < disk.entries.size(); ++e)
            print(rows[next++]);
    }
}

} // namespace

int Tool::Drives(bool all, const CommonOptions& options) {
    // Disk facts given to the Tool are used; without them the enumerator asks the system.
    auto enumerator = m_disks ? CDiskEnumerator(*m_disks) : CDiskEnumerator();
    if (!enumerator.Enumerate()) {
        PrintError("The list of disks cannot be read.");
        return kExitFailure;
    }
    const auto disks = ListDisks(enumerator, all);
    if (options.json)
        PrintJson(m_console.out, disks);
    else if (disks.empty() && !all)
        PrintError(Text("Messages/MSG0159")); // an empty list would look like a failure
    else
        PrintTree(m_console.out, disks, m_language.DecimalMark(),
                  [this](const char* key) { return Text(key); });
    return kExitSuccess;
}

} // namespace sr::cli
