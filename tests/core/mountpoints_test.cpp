// Reading the Windows mount manager's point list: which links name the volumes.
#include "platform/mountpoints.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace sr::platform::mountmgr;

namespace {

// One entry of test input; an empty string leaves that field's offset and length at zero.
struct Point {
    std::u16string link; // empty: no link (offset 0)
    std::u16string device;
};

// A MOUNTMGR_MOUNT_POINTS buffer as the mount manager fills it.
std::vector<std::uint8_t> PointList(const std::vector<Point>& points) {
    // The header and the fixed-size entries come first, and every string is appended after them.
    // For two points the strings start at kFirstPointOffset + 2 * sizeof(MountPoint).
    std::vector<std::uint8_t> list(kFirstPointOffset + points.size() * sizeof(MountPoint));
    const auto append = [&list](const std::u16string& text, std::uint32_t& offset,
                                std::uint16_t& length) {
        // Skipping empty text keeps the value-initialized zero offset and length, which is how a
        // point without a link is expressed.
        if (text.empty())
            return;
        // Each string lands at the current end, right after the previous one.
        offset = static_cast<std::uint32_t>(list.size());
        // Lengths are in bytes with no terminator, so u"\\DosDevices\\F:" (14 characters) gives
        // 28.
        length = static_cast<std::uint16_t>(text.size() * sizeof(char16_t));
        list.resize(list.size() + length);
        std::memcpy(list.data() + offset, text.data(), length);
    };
    std::vector<MountPoint> entries(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        append(points[i].link, entries[i].linkOffset, entries[i].linkLength);
        append(points[i].device, entries[i].deviceOffset, entries[i].deviceLength);
    }
    // The total size is taken only after every string has been appended, so it covers the whole
    // buffer. It goes in bytes 0–3 and the count in bytes 4–7.
    const auto size = static_cast<std::uint32_t>(list.size());
    const auto count = static_cast<std::uint32_t>(points.size());
    std::memcpy(list.data(), &size, 4);
    std::memcpy(list.data() + 4, &count, 4);
    std::memcpy(list.data() + kFirstPointOffset, entries.data(),
                entries.size() * sizeof(MountPoint));
    return list;
}

} // namespace

// Only HarddiskVolume devices count, each one once, taking its first Volume link. The CdRom0 entry
// and the link-less entry are passed over, and the result is rewritten as \\?\Volume{...}\.
TEST(MountPointList, TakesTheGuidLinkOfEachHardDiskVolumeOnce) {
    const auto list = PointList({
        {u"\\DosDevices\\F:", u"\\Device\\HarddiskVolume5"},
        {u"\\??\\Volume{aaaa}", u"\\Device\\HarddiskVolume5"},
        {u"\\??\\Volume{aaab}", u"\\Device\\HarddiskVolume5"},
        {u"\\??\\Volume{cdcd}", u"\\Device\\CdRom0"},
        {u"", u"\\Device\\HarddiskVolume6"},
        {u"\\??\\Volume{bbbb}", u"\\Device\\HarddiskVolume6"},
    });
    const auto volumes = HardDiskVolumes(list);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].volumePath, u"\\\\?\\Volume{aaaa}\\");
    EXPECT_EQ(volumes[0].device, u"\\Device\\HarddiskVolume5");
    EXPECT_EQ(volumes[1].volumePath, u"\\\\?\\Volume{bbbb}\\");
}

TEST(MountPointList, DriveLetterIsTheTextAfterThePrefix) {
    const std::u16string prefix = u"\\DosDevices\\";
    EXPECT_EQ(LinkAfter(PointList({{u"\\??\\Volume{aaaa}", u"\\Device\\HarddiskVolume5"},
                                   {u"\\DosDevices\\F:", u"\\Device\\HarddiskVolume5"}}),
                        prefix),
              u"F:");
    EXPECT_EQ(LinkAfter(PointList({{u"\\??\\Volume{aaaa}", u"\\Device\\HarddiskVolume5"}}), prefix),
              u"");
}

TEST(MountPointList, CountBeyondTheBufferGivesNothing) {
    auto list = PointList({{u"\\??\\Volume{aaaa}", u"\\Device\\HarddiskVolume5"}});
    const std::uint32_t count = 1000;
    // A count of 1000 entries would reach far past the buffer, and an empty buffer must fail the
    // same way.
    std::memcpy(list.data() + 4, &count, 4);
    EXPECT_TRUE(HardDiskVolumes(list).empty());
    EXPECT_TRUE(HardDiskVolumes({}).empty());
}

TEST(MountPointList, DeviceQueryNamesOnlyTheDevice) {
    const std::u16string device = u"\\Device\\HarddiskVolume5";
    // The device name sits directly after one MountPoint inside a 1048-byte query. 600 characters
    // need 1200 bytes and cannot fit, so that query comes back empty.
    const auto query = DeviceQuery(device, 1048);
    ASSERT_EQ(query.size(), 1048u);
    MountPoint point;
    std::memcpy(&point, query.data(), sizeof point);
    EXPECT_EQ(point.linkOffset, 0u);
    EXPECT_EQ(point.uniqueIdOffset, 0u);
    EXPECT_EQ(point.deviceOffset, sizeof(MountPoint));
    EXPECT_EQ(point.deviceLength, device.size() * 2);
    EXPECT_EQ(std::memcmp(query.data() + sizeof(MountPoint), device.data(), device.size() * 2), 0);
    EXPECT_TRUE(DeviceQuery(std::u16string(600, u'x'), 1048).empty());
}
