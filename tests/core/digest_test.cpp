// Reference digests derived independently from the written rules by
// tests/fixtures/digest_reference.py, not by running the code under test.
#include "passwords/digest.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a password with its expected digest; the rows span the empty password, a change
// of case alone, separator characters, two long inputs, several non-Latin scripts and a code point
// above U+FFFF written as a surrogate pair.
const struct {
    const char16_t* password;
    // Narrow text is enough here, since every expected digest is ASCII.
    const char* digest;
} kDigestReference[] = {
    {u"", "xy1K8W21Z3pkHyEKLSfJWlkom5prb2"},
    {u"a", "NOViMhCBkDhJWzODS7Qy1Y34oyKh9e"},
    {u"password", "DLTqvBjiSOjDdOpTIZhP0L89icJn5c"},
    {u"Password", "CKYsZKgmBAqjwLoijqthQySTqqlIzA"},
    {u"correct horse battery staple", "P5CMJCkqFc7rtd4BJXrYhCBkDe04z5"},
    {u"  spaces  ", "2dHbOoQWbgeuyWz45mOtnPVaflNR0S"},
    {u"p;ss=w%rd\\", "F2exZoQWbgFx5z2018KpTihljunrPs"},
    {u"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijab"
     u"cdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd"
     u"efghijabcdefghij",
     "EMnuZkT9ba4vvv408FPM0X23nZu2y4"},
    {u"01234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901"
     u"23456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123"
     u"45678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345"
     u"67890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
     u"89012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     u"01234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901"
     u"23456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123"
     u"45678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345"
     u"67890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
     u"89012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     u"01234567890123456789012345678901234567890123456789012345678901234567890123456789",
     "K7L5aKgmBA4vvv4JRBBgpKJsLfHUzM"},
    {u"\u043F\u0430\u0440\u043E\u043B\u044C", "GCQ3XeZghAwYf9cJRBBg1Y34onPT2U"},
    {u"\u5BC6\u7801\u4FDD\u62A4", "BJXrYQfeigal9z1GOpwdOdcgevosQt"},
    {u"\u30D1\u30B9\u30EF\u30FC\u30C9", "vwBI6jLR8bnPT2UKLSfJkT9ba6qsc3"},
    {u"\u00DCn\u00EFc\u00F6d\u00E9", "XYBsWvQPyRcn2z3P5CMJUjimkiboDg"},
    {u"\uD55C\uAD6D\uC5B4\uBE44\uBC00\uBC88\uD638", "RSZmQvQPyROzzz3cHV8YUjimkkMZyR"},
    {u"\U0001F512lock", "tuqG4eZghAu0MzE129Lq1Y34orTa6Y"},
};

// Each unit is cast to char, keeping only its low byte; the comparison stays exact because digests
// hold only ASCII letters and digits, as the next test checks.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

// A failure names the password by its length in UTF-16 units rather than its text, so the
// surrogate-pair row counts its first character as two units.
TEST(PasswordDigest, MatchesIndependentReference) {
    for (const auto& row : kDigestReference)
        EXPECT_EQ(Narrow(sr::PasswordDigest(row.password)), row.digest)
            << "password of " << std::u16string_view(row.password).size() << " units";
}

// ASSERT_EQ ends the whole test at the first digest of another length, so the per-character check
// only ever sees 30-unit results.
TEST(PasswordDigest, IsThirtyAsciiAlphanumerics) {
    for (const auto& row : kDigestReference) {
        const auto digest = sr::PasswordDigest(row.password);
        ASSERT_EQ(digest.size(), 30u);
        for (char16_t c : digest)
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'a' && c <= u'z'));
    }
}
