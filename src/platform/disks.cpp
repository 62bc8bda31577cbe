#include "platform/disks.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace sr::platform {

std::uint8_t MbrTypeOfGptType(std::string guid) {
    std::transform(guid.begin(), guid.end(), guid.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::map<std::string, std::uint8_t> codes = {
        {"ebd0a0a2-b9e5-4433-87c0-68b6b72699c7", 0x07}, // basic data
        {"de94bba4-06d1-4d40-a16a-bfd50179d6ac", 0x27}, // Windows recovery
        {"c12a7328-f81f-11d2-ba4b-00a0c93ec93b", 0xEF}, // EFI system
        {"0fc63daf-8483-4772-8e79-3d69d8477de4", 0x83}, // Linux file system
        {"0657fd6d-a4ab-43c4-84e5-0933c84b4f4f", 0x82}, // Linux swap
        {"e6d6d379-f507-44c2-a23c-238f2a3df928", 0x8E}, // Linux LVM
        {"a19d880f-05fc-4d3b-a006-743f0f84911e", 0xFD}, // Linux RAID
        {"48465300-0000-11aa-aa11-00306543ecac", 0xAF}, // Apple HFS+
    };
    const auto it = codes.find(guid);
    return it == codes.end() ? 0 : it->second;
}

} // namespace sr::platform
