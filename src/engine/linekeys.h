// The keys of password lines, which must find their entry wherever the drive is
// mounted or whatever letter it gets, on either system. An entry is matched by
// its path below the drive root:
// - a Windows key ("E:\photos\2019") has it after its first three characters;
// - a key written on Linux from now on holds the drive root, "//" and the path
//   below it ("/media/usb//photos/2019"; a root protected whole ends in "//"):
//   a resolved path never holds "//", so where the root ends is certain;
// - a Linux key written before ("/media/usb/photos/2019") says nothing of where its
//   root ended: it names its entry only while the drive is mounted where it was.
#pragma once

#include "engine/vault.h"

#include <string>
#include <vector>

namespace sr::vault {

// The key a new line gets for `path` (an item, or a root protected whole) on the
// drive whose root is `driveRoot`; nothing when the path cannot be stored.
std::optional<std::u16string> LineKey(const Path& driveRoot, const Path& path);

// How well `key` names `path` on the drive at `driveRoot` as it is mounted now.
// Names are compared as the drive's file system compares them (`ignoresCase`):
// where it keeps case, "Foo" and "foo" are two items and only the exact spelling
// names one; where it ignores case, another spelling names the same item, a
// weaker match than the exact one, which goes first.
enum class KeyMatch { None, IgnoringCase, Exact };
KeyMatch MatchKey(std::u16string_view key, const Path& driveRoot, const Path& path,
                  bool ignoresCase);
bool KeyNames(std::u16string_view key, const Path& driveRoot, const Path& path, bool ignoresCase);

// The path of the entry `key` stands for on the drive at `driveRoot`, spelled as
// the key spells it; nothing for a key that cannot name a path there.
std::optional<Path> KeyPath(std::u16string_view key, const Path& driveRoot);

// The keys of `map` that name `item` best (an exact match over one that ignores
// case), a key that knows its root first: it is the newer one where an item has
// lines of both kinds.
std::vector<std::u16string> KeysNaming(const PasswordMap& map, const Path& driveRoot,
                                       const Path& item, bool ignoresCase);

// True when a key of `map` names `path`: on a drive's password lines, it is locked.
bool AnyKeyNames(const PasswordMap& map, const Path& driveRoot, const Path& path, bool ignoresCase);

// True for a key that says where its drive root ends (every key but a Linux key
// written before).
bool KeyKnowsItsRoot(std::u16string_view key);

// The path below the drive root that a key which knows its root names, as
// components; nothing for a key that does not know its root.
std::optional<std::vector<std::u16string>> KeyBelowRoot(std::u16string_view key);

// The components of the path a key names: below its drive root where it knows
// where that ends, else the whole path.
std::vector<std::u16string> KeyComponents(std::u16string_view key);

} // namespace sr::vault
