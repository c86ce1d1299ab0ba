// The client utility library's string helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kelvoutils/StringUtils.h"

namespace {

// Checks the string helpers one group at a time: UTF-8 and UTF-16 conversion, number and flag
// parsing, comparison, trimming and JID unescaping. The parsers differ in how they treat bad
// input: parseInt returns the caller's fallback, while toUnsignedLong takes no fallback and keeps
// the digits it could read. Most parsers are called with both wide and narrow text.
TEST(KelvoUtils, Utf8Utf16RoundTrip) {
    // One character of each UTF-8 length, 1 to 4 bytes. The last, U+1F600, lies beyond the 16-bit
    // range and becomes the surrogate pair D83D DE00.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = kelvoutils::toWideString(utf8);
    EXPECT_EQ(wide, (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(kelvoutils::toString(wide), utf8);
    EXPECT_EQ(kelvoutils::toWideString(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(kelvoutils::toWideString(""), u"");
    EXPECT_EQ(kelvoutils::toString(u""), "");
}

TEST(KelvoUtils, ParseIntTakesWholeNumbersOnly) {
    struct Case {
        std::u16string text;
        int expected;
    } cases[] = {
        {u"42", 42},          {u" -7 ", -7},         {u"+3", 3},           {u"12abc", -1},
        {u"", -1},            {u"abc", -1},          {u"-", -1},           {u"2147483647", INT_MAX},
        {u"-2147483648", INT_MIN}, {u"2147483648", -1}, {u"99999999999999999999", -1}, {u"1 2", -1},
    };
    // Both int limits parse exactly, but 2147483648, one past INT_MAX, gives the fallback and is
    // neither wrapped nor clamped.
    for (const auto& c : cases)
        EXPECT_EQ(kelvoutils::parseInt(c.text, -1), c.expected);
    EXPECT_EQ(kelvoutils::parseInt(std::string("15"), 0), 15);
}

TEST(KelvoUtils, ToBoolAndToUnsignedLong) {
    // The first four calls pass a default opposite to the expected result, so they pass only if
    // the text itself was recognized.
    EXPECT_TRUE(kelvoutils::toBool(u"TRUE", false));
    EXPECT_TRUE(kelvoutils::toBool(u" 1 ", false));
    EXPECT_FALSE(kelvoutils::toBool(u"False", true));
    EXPECT_FALSE(kelvoutils::toBool(u"0", true));
    EXPECT_TRUE(kelvoutils::toBool(u"", true));
    EXPECT_FALSE(kelvoutils::toBool(u"maybe", false));
    EXPECT_TRUE(kelvoutils::toBool(std::string("yes"), false));

    EXPECT_EQ(kelvoutils::toUnsignedLong(u"3600"), 3600ul);
    // Trailing characters are ignored here, unlike in parseInt: " 12x" gives 12, no digits give 0,
    // and overflow gives ULONG_MAX.
    EXPECT_EQ(kelvoutils::toUnsignedLong(u" 12x"), 12ul);
    EXPECT_EQ(kelvoutils::toUnsignedLong(u"x"), 0ul);
    EXPECT_EQ(kelvoutils::toUnsignedLong(u"999999999999999999999999"), ULONG_MAX);
    EXPECT_EQ(kelvoutils::toUnsignedLong(std::string("7")), 7ul);
}

TEST(KelvoUtils, CaseInsensitiveEquals) {
    EXPECT_TRUE(kelvoutils::caseInsensitiveStringEquals(u"True", u"tRUE"));
    // Case is ignored beyond ASCII too: U+00C9 matches U+00E9.
    EXPECT_TRUE(kelvoutils::caseInsensitiveStringEquals(u"\u00C9cole", u"\u00E9COLE"));
    EXPECT_TRUE(kelvoutils::caseInsensitiveStringEquals(u"", u""));
    EXPECT_FALSE(kelvoutils::caseInsensitiveStringEquals(u"true", u"true "));
    EXPECT_FALSE(kelvoutils::caseInsensitiveStringEquals(u"abc", u"abd"));
}

TEST(KelvoUtils, TrimInPlace) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  secret \t\r\n", "secret"}, {"\tsecret", "secret"}, {"secret", "secret"},
        {"   ", ""},                   {"", ""},               {" a b ", "a b"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        kelvoutils::trim(s);
        EXPECT_EQ(s, c.out);
    }
    // The characters moved or cut off do not stay behind in the buffer.
    std::string s = "  abcdefghijklmnopqrstuvwxyz0123456789  ";
    const char* data = s.data();
    kelvoutils::trim(s);
    // Trimming must work in the same buffer; otherwise data would point to a block the string no
    // longer owns and the next read would be invalid.
    ASSERT_EQ(s.data(), data);
    // The 36 kept characters move down by two, so without wiping, the old 8 and 9 would remain at
    // offsets 36 and 37.
    EXPECT_EQ(std::string(data + s.size(), 4), std::string(4, '\0'));
}

TEST(KelvoUtils, UnescapeJid) {
    EXPECT_EQ(kelvoutils::unescapeJid("john\\40example.com"), "john@example.com");
    // Here \20 becomes a space and \5c a backslash. The sequences below, cut short or not
    // hexadecimal, stay as they are.
    EXPECT_EQ(kelvoutils::unescapeJid("a\\20b\\5c"), "a b\\");
    EXPECT_EQ(kelvoutils::unescapeJid("plain"), "plain");
    EXPECT_EQ(kelvoutils::unescapeJid("bad\\4"), "bad\\4");
    EXPECT_EQ(kelvoutils::unescapeJid("bad\\zz"), "bad\\zz");
    EXPECT_EQ(kelvoutils::unescapeJid(""), "");
}

}  // namespace
