// The password verifier stored in new password lines and disguise records: a
// salted Argon2id hash in the self-describing form
//   $argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>
// (unpadded base64), which holds no ";" or line break and cannot be mistaken for
// the 30-character digest of the old form. Its parameters travel with it, so they
// can be raised later without touching what was stored before.
#pragma once

#include <string>
#include <string_view>

namespace sr {

struct VerifierCost {
    unsigned passes;
    unsigned memoryKiB;
};
// The cost of every verifier the program writes: about 0.17 s per check on the
// build machine (2 cores, x86-64). Fixed here; nothing at run time changes it.
inline constexpr VerifierCost kReleaseVerifierCost{3, 64 * 1024};
// The cost this program writes verifiers with, defined once per executable: the
// release cost (release_cost.cpp) for the window and the tool; only the tool the
// reliability sweeps run thousands of times is built with a lower one.
VerifierCost ProgramVerifierCost();

// A new verifier of `password`, with a fresh random salt; empty if the hash
// library fails (the caller then refuses to store anything).
std::u16string MakeVerifier(std::u16string_view password, VerifierCost cost);

// True for a stored value in the verifier form.
bool IsVerifier(std::u16string_view stored);

// How a stored 30-character digest of the old form is compared: an item's line
// begins with the digest of the password, a root's line equals it, a disguise
// record equals it without regard to case.
enum class OldDigest { Prefix, Exact, IgnoringCase };

// False when no password can open `stored` by `rule`: a verifier that does not
// parse, or an old-form digest of the wrong length or alphabet (a damaged line).
bool CanBeOpened(std::u16string_view stored, OldDigest rule);

// True when `password` opens `stored`: a verifier is checked with its own
// parameters (within bounds that keep a hostile drive from exhausting memory);
// anything else is an old-form digest, compared as it always was.
bool PasswordOpens(std::u16string_view stored, std::u16string_view password, OldDigest rule);

} // namespace sr
