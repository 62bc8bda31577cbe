/*
 * Reads the mount manager's list of mount points from raw bytes. MountPoints copies the fixed-size
 * entries that follow the header, and TextAt pulls each UTF-16 text out by its offset and byte
 * length. The public functions then filter those links, and DeviceQuery builds the request buffer
 * that names one device.
 */
#include "platform/mountpoints.h"

#include <cstring>

namespace sr::platform::mountmgr {

namespace {

// Link texts longer than MAX_PATH less one are cut there, as the drive-letter
// lookup reads them.
constexpr std::size_t kMaxLinkText = 259;

// An offset of 0 means there is no text, and a text that would run past the buffer also gives
// empty; an odd byte length drops its last byte.
std::u16string TextAt(const std::vector<std::uint8_t>& list, std::uint32_t offset,
                      std::uint16_t bytes) {
    if (offset == 0 || std::size_t{offset} + bytes > list.size())
        return {};
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), list.data() + offset, text.size() * sizeof(char16_t));
    return text;
}

std::vector<MountPoint> MountPoints(const std::vector<std::uint8_t>& list) {
    std::uint32_t count = 0;
    // The count sits at byte 4, after the total size; a buffer shorter than the header reads as
    // zero points.
    if (list.size() >= kFirstPointOffset)
        std::memcpy(&count, list.data() + 4, sizeof count);
    // A count needing more bytes than follow the header gives no points: a 32-byte buffer holds
    // (32 - 8) / 24 = 1 point, so a count of 2 is refused.
    if (count > (list.size() - std::min(list.size(), kFirstPointOffset)) / sizeof(MountPoint))
        return {};
    std::vector<MountPoint> points(count);
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(&points[i], list.data() + kFirstPointOffset + i * sizeof(MountPoint),
                    sizeof(MountPoint));
    return points;
}

// "\??\Volume{...}" names a volume by its GUID; "\DosDevices\E:" by its letter.
bool IsGuidLink(const std::u16string& link) {
    return (link.size() > 1 && link[1] == u'?') ||
           (link.size() > 2 && (link[2] == u'?' || link[2] == u'\\'));
}

} // namespace

std::vector<VolumeLink> HardDiskVolumes(const std::vector<std::uint8_t>& list) {
    std::vector<VolumeLink> volumes;
    std::u16string lastDevice;
    for (const MountPoint& point : MountPoints(list)) {
        std::u16string link = TextAt(list, point.linkOffset, point.linkLength);
        if (!IsGuidLink(link))
            continue;
        const std::u16string device = TextAt(list, point.deviceOffset, point.deviceLength);
        // Comparing with the last kept device drops only a repeat that directly follows, not one
        // further on.
        if (device.find(u"Harddisk") == std::u16string::npos || device == lastDevice)
            continue;
        lastDevice = device;
        link[1] = u'\\';
        volumes.push_back({link + u"\\", device});
    }
    return volumes;
}

std::u16string LinkAfter(const std::vector<std::uint8_t>& list, std::u16string_view prefix) {
    for (const MountPoint& point : MountPoints(list)) {
        std::u16string link = TextAt(list, point.linkOffset, point.linkLength);
        // The cut comes first, so a prefix that appears only past it is not found.
        link.resize(std::min(link.size(), kMaxLinkText));
        const auto at = link.find(prefix);
        if (at != std::u16string::npos)
            return link.substr(at + prefix.size());
    }
    return {};
}

std::vector<std::uint8_t> DeviceQuery(std::u16string_view device, std::size_t size) {
    const std::size_t nameBytes = device.size() * sizeof(char16_t);
    // A 10-character name takes 20 bytes, so it needs `size` of at least 24 + 20 = 44; the rest of
    // the buffer stays zero.
    if (sizeof(MountPoint) + nameBytes > size)
        return {};
    std::vector<std::uint8_t> input(size);
    MountPoint query;
    // The name follows the point directly, so its offset is the point's size; all other offsets
    // and lengths stay zero.
    query.deviceOffset = sizeof(MountPoint);
    query.deviceLength = static_cast<std::uint16_t>(nameBytes);
    std::memcpy(input.data(), &query, sizeof query);
    std::memcpy(input.data() + sizeof(MountPoint), device.data(), nameBytes);
    return input;
}

} // namespace sr::platform::mountmgr
