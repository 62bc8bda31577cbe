/*
 * Makes and checks password verifiers with libgcrypt's Argon2id. MakeVerifier hashes the
 * password's UTF-16LE bytes under a fresh random salt and writes the parameters, salt and hash as
 * one ASCII string. PasswordOpens parses such a string with Parse, which bounds every parameter
 * before any hashing, then rehashes with the stored parameters and compares every byte. Strings
 * not in the verifier form fall back to the old 30-character digest.
 */
#include "passwords/verifier.h"

#include "passwords/digest.h"
#include "support/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <gcrypt.h>
#include <optional>
#include <vector>

namespace sr {

namespace {

using Bytes = std::vector<unsigned char>;

// Parse demands this whole prefix, version included; IsVerifier looks only at "$argon2id$".
constexpr std::string_view kPrefix = "$argon2id$v=19$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// What a stored verifier may ask for: room to raise the cost (four times the
// memory, five times the passes), not enough for a hostile drive to keep the
// program busy for more than a few seconds or exhaust the machine's memory.
constexpr unsigned long kMaxMemoryKiB = 256 * 1024;
constexpr unsigned long kMaxPasses = 16;
constexpr unsigned long kMaxLanes = 4;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Unpadded base64: each three bytes give four characters, and a last one or two bytes give two or
// three, so a 16-byte salt gives 22 characters and a 32-byte hash gives 43.
std::string Base64(const Bytes& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned long chunk = (bytes[i] << 16) |
                                    (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        const std::size_t chars = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
        for (std::size_t c = 0; c < chars; ++c)
            out += kBase64[(chunk >> (18 - 6 * c)) & 0x3F];
    }
    return out;
}

// Six bits per character are gathered, and a byte is emitted whenever eight are held; fewer than
// eight left over are dropped, so 22 characters (132 bits) give 16 bytes. Any character outside
// the alphabet, '=' included, rejects the text.
std::optional<Bytes> FromBase64(std::string_view text) {
    Bytes out;
    unsigned long bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* at = std::char_traits<char>::find(kBase64, 64, c);
        if (!at)
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned long>(at - kBase64);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

void InitialiseLibrary() {
    // A function-local static runs the setup once, with the version check first as libgcrypt
    // requires, and turns secure memory off.
    static const bool done = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

// The password as the hash sees it: its UTF-16LE bytes, the same on every system
// and for every password, unpaired surrogates included.
std::optional<Bytes> Hash(std::u16string_view password, const Bytes& salt, unsigned long passes,
                          unsigned long memoryKiB, unsigned long lanes, std::size_t length) {
    InitialiseLibrary();
    const std::string input = text::EncodeUtf16Le(password);
    // Output length, passes, memory and lanes, in the order libgcrypt's Argon2 takes them.
    const unsigned long params[4] = {static_cast<unsigned long>(length), passes, memoryKiB, lanes};
    gcry_kdf_hd_t handle;
    if (gcry_kdf_open(&handle, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, params, 4, input.data(),
                      input.size(), salt.data(), salt.size(), nullptr, 0, nullptr, 0))
        return std::nullopt;
    Bytes out(length);
    const bool ok =
        !gcry_kdf_compute(handle, nullptr) && !gcry_kdf_final(handle, out.size(), out.data());
    gcry_kdf_close(handle);
    return ok ? std::optional(out) : std::nullopt;
}

struct Parsed {
    unsigned long memoryKiB = 0, passes = 0, lanes = 0;
    Bytes salt, hash;
};

// Needs the literal name followed by at least one digit; on success `text` is moved past both, so
// "m=65536,t=3" leaves ",t=3".
bool ReadNumber(std::string_view& text, std::string_view name, unsigned long& value) {
    if (!text.starts_with(name))
        return false;
    text.remove_prefix(name.size());
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::optional<Parsed> Parse(std::u16string_view stored) {
    if (stored.size() > 512)
        return std::nullopt;
    const std::string text(stored.begin(), stored.end()); // ASCII when well formed
    // Narrowing to char and widening back must give the same text, which turns away units that do
    // not survive as char.
    if (std::u16string(text.begin(), text.end()) != stored)
        return std::nullopt;
    std::string_view rest = text;
    if (!rest.starts_with(kPrefix))
        return std::nullopt;
    rest.remove_prefix(kPrefix.size());
    Parsed p;
    if (!ReadNumber(rest, "m=", p.memoryKiB) || !ReadNumber(rest, ",t=", p.passes) ||
        !ReadNumber(rest, ",p=", p.lanes) || !rest.starts_with('$'))
        return std::nullopt;
    rest.remove_prefix(1);
    const auto split = rest.find('$');
    if (split == std::string_view::npos)
        return std::nullopt;
    auto salt = FromBase64(rest.substr(0, split));
    auto hash = FromBase64(rest.substr(split + 1));
    // Bounds: salt 8 to 64 bytes, hash 16 to 64, passes 1 to 16, lanes 1 to 4, and memory at least
    // 8 KiB per lane and at most 256 MiB, so four lanes need m=32 or more.
    if (!salt || !hash || salt->size() < 8 || salt->size() > 64 || hash->size() < 16 ||
        hash->size() > 64 || p.passes < 1 || p.passes > kMaxPasses || p.lanes < 1 ||
        p.lanes > kMaxLanes || p.memoryKiB < 8 * p.lanes || p.memoryKiB > kMaxMemoryKiB)
        return std::nullopt;
    p.salt = std::move(*salt);
    p.hash = std::move(*hash);
    return p;
}

// Compares without stopping at the first difference.
bool SameBytes(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

} // namespace

std::u16string MakeVerifier(std::u16string_view password, VerifierCost cost) {
    InitialiseLibrary();
    Bytes salt(kSaltBytes);
    gcry_create_nonce(salt.data(), salt.size());
    // Lanes are always 1 here, as the written p=1 says.
    const auto hash = Hash(password, salt, cost.passes, cost.memoryKiB, 1, kHashBytes);
    if (!hash)
        return {};
    const std::string text = std::string(kPrefix) + "m=" + std::to_string(cost.memoryKiB) +
                             ",t=" + std::to_string(cost.passes) + ",p=1$" + Base64(salt) + "$" +
                             Base64(*hash);
    return {text.begin(), text.end()};
}

bool IsVerifier(std::u16string_view stored) {
    return stored.starts_with(u"$argon2id$");
}

// Prefix accepts a line longer than 30 and checks only its first 30 characters; Exact and
// IgnoringCase need exactly 30.
bool CanBeOpened(std::u16string_view stored, OldDigest rule) {
    if (IsVerifier(stored))
        return Parse(stored).has_value();
    if (stored.size() < kDigestLength ||
        (rule != OldDigest::Prefix && stored.size() != kDigestLength))
        return false;
    return std::all_of(stored.begin(), stored.begin() + kDigestLength, IsDigestCharacter);
}

bool PasswordOpens(std::u16string_view stored, std::u16string_view password, OldDigest rule) {
    if (IsVerifier(stored)) {
        const auto parsed = Parse(stored);
        if (!parsed)
            return false;
        // The stored hash's own length is requested, so a 16-byte stored hash is checked at 16
        // bytes.
        const auto hash = Hash(password, parsed->salt, parsed->passes, parsed->memoryKiB,
                               parsed->lanes, parsed->hash.size());
        return hash && SameBytes(*hash, parsed->hash);
    }
    const std::u16string digest = PasswordDigest(password);
    switch (rule) {
    case OldDigest::Exact:
        return stored == digest;
    case OldDigest::IgnoringCase:
        return text::EqualsIgnoreCase(stored, digest);
    case OldDigest::Prefix:
        break;
    }
    // compare reads at most 30 characters of stored, so a shorter line never matches and anything
    // after the digest is ignored.
    return stored.compare(0, digest.size(), digest) == 0;
}

} // namespace sr
