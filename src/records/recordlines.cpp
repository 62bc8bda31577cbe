#include "records/recordlines.h"

#include <vector>

namespace sr::recordlines {

namespace {

// Splits off `count` fields from the right; the rest is the first piece.
std::optional<std::vector<std::u16string>> SplitFromRight(std::u16string_view line, int count) {
    std::vector<std::u16string> fields(count + 1);
    for (int k = count; k >= 1; --k) {
        const auto at = line.rfind(u';');
        if (at == std::u16string_view::npos)
            return std::nullopt;
        fields[k] = std::u16string(line.substr(at + 1));
        line = line.substr(0, at);
    }
    fields[0] = std::u16string(line);
    return fields;
}

} // namespace

std::u16string FormatLockLine(const LockRecord& r) {
    return r.path + u";" + r.type + u";" + r.time;
}

std::u16string FormatDisguiseLine(const DisguiseRecord& r) {
    return r.path + u";" + r.disguisedPath + u";" + r.type + u";" + r.time + u";" +
           r.passwordDigest;
}

std::optional<LockRecord> ParseLockLine(std::u16string_view line) {
    auto fields = SplitFromRight(line, 2);
    if (!fields || (*fields)[0].empty())
        return std::nullopt;
    auto& f = *fields;
    return LockRecord{std::move(f[1]), std::move(f[0]), std::move(f[2])};
}

std::optional<DisguiseRecord> ParseDisguiseLine(std::u16string_view line) {
    auto fields = SplitFromRight(line, 3);
    if (!fields)
        return std::nullopt;
    // The rest is "path;disguisedPath", where the disguised path begins with the
    // path; that finds the right ";" even in a path that holds one.
    const std::u16string& rest = (*fields)[0];
    std::optional<std::size_t> split;
    for (auto at = rest.find(u';'); at != std::u16string::npos; at = rest.find(u';', at + 1)) {
        if (!split)
            split = at;
        if (std::u16string_view(rest).substr(at + 1).starts_with(
                std::u16string_view(rest).substr(0, at))) {
            split = at;
            break;
        }
    }
    if (!split || *split == 0)
        return std::nullopt;
    auto& f = *fields;
    return DisguiseRecord{std::move(f[1]), rest.substr(0, *split), rest.substr(*split + 1),
                          std::move(f[2]), std::move(f[3])};
}

} // namespace sr::recordlines
