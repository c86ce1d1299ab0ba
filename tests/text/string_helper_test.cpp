// The module's wide-string, conversion and formatting helpers.
#include <gtest/gtest.h>

#include <string>

#include "StringHelper.h"

namespace {

// Makes a range comparable and printable for EXPECT_EQ. Cuts that yield nothing are checked by
// their pointers instead, so this only sees ranges with text in them.
std::u16string Str(WStrRange r) { return std::u16string(r.first, r.second); }

TEST(StringHelper, ReplaceAllGoesOnAfterTheInsertedText) {
    // The replacement contains the search text itself. If the scan resumed at the start of the
    // inserted "&amp;" it would match that "&" again and never finish, so it has to resume behind
    // the insertion.
    std::u16string s = u"a&b&";
    ReplaceAll(s, u"&", u"&amp;");
    EXPECT_EQ(s, u"a&amp;b&amp;");

    // An empty replacement deletes each match, including matches that stand side by side.
    std::u16string t = u"aaa";
    ReplaceAll(t, u"a", u"");
    EXPECT_EQ(t, u"");

    // An empty search text would match at every position, so an empty or null one changes nothing.
    // A null replacement also changes nothing, unlike the empty one above, which deletes.
    std::u16string u = u"keep";
    ReplaceAll(u, u"", u"x");
    ReplaceAll(u, nullptr, u"x");
    ReplaceAll(u, u"e", nullptr);
    EXPECT_EQ(u, u"keep");
}

// The fifth entity is "&gt;": it is decoded, but ">" is left as it stands when escaping. The
// "&lt;" row needs the ampersand to be escaped apart from the other characters: it must become
// "&amp;lt;" and come back as "&lt;", not as "<".
TEST(StringHelper, XmlEscapeFourCharactersAndUnescapeFive) {
    struct Case {
        std::u16string in, escaped;
    } cases[] = {
        {u"<a href='x'>", u"&lt;a href=&apos;x&apos;>"},
        {u"\"R&D\"", u"&quot;R&amp;D&quot;"},
        {u"&lt;", u"&amp;lt;"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string s = c.in;
        XmlEscape(s);
        EXPECT_EQ(s, c.escaped);
        XmlUnescape(s);
        EXPECT_EQ(s, c.in);
    }
    // Only one level is decoded. "&amp;lt;" ends as "&lt;", which would turn into "<" if the
    // ampersand were decoded before the other entities.
    std::u16string s = u"&amp;lt; &gt; &apos;&quot;";
    XmlUnescape(s);
    EXPECT_EQ(s, u"&lt; > '\"");
}

TEST(StringHelper, TrimsCaseAndAppend) {
    // With blanks only there is no character for the trim to stop at, and the result must still be
    // empty.
    std::u16string blanks = u"  \t ";
    WStrTrimRight(blanks);
    EXPECT_EQ(blanks, u"");
    std::u16string left = u"\t\r\n x";
    WStrTrimLeft(left);
    EXPECT_EQ(left, u"x");
    std::u16string right = u"x \r\n\t";
    WStrTrimRight(right);
    EXPECT_EQ(right, u"x");

    // Only A to Z are folded, so U+00C9 keeps its case here, although WStrCompareNoCase treats it
    // as equal to U+00E9.
    std::u16string mixed = u"AbZ\u00C9";
    WStrMakeLowerAscii(mixed);
    EXPECT_EQ(mixed, u"abz\u00C9");

    // Null and empty text both append nothing.
    std::u16string a = u"ab";
    WStrAppend(a, u"cd");
    WStrAppend(a, nullptr);
    WStrAppend(a, u"");
    EXPECT_EQ(a, u"abcd");
    EXPECT_EQ(RemoveSpaces(u" a b\tc "), u"ab\tc");
}

TEST(StringHelper, RangesCutAtTheEnds) {
    // A count beyond the text is cut to what is there: the middle of "abc" from 1 with count 5 has
    // just two characters left and gives "bc".
    const std::u16string ab = u"ab", abc = u"abc", empty;
    EXPECT_EQ(Str(WStrRight(ab, 3)), u"ab");
    EXPECT_EQ(Str(WStrRight(abc, 2)), u"bc");
    EXPECT_EQ(Str(WStrLeft(abc, 2)), u"ab");
    EXPECT_EQ(Str(WStrLeft(abc, 9)), u"abc");
    EXPECT_EQ(Str(WStrMid(abc, 1, 5)), u"bc");
    EXPECT_EQ(Str(WStrMid(abc, 1, 1)), u"b");
    // A cut without characters is a pair of null pointers, whether the count is 0, the start lies
    // at the end of the text (2 in "ab") or the source is empty. Callers therefore can't use such
    // a range as a position in the source.
    for (WStrRange r : {WStrLeft(abc, 0), WStrMid(ab, 2, 5), WStrRight(empty, 2), WStrLeft(empty, 1),
                        WStrRight(abc, 0), WStrMid(abc, 0, 0)}) {
        EXPECT_EQ(r.first, nullptr);
        EXPECT_EQ(r.second, nullptr);
    }
    // For text that isn't empty the result is the string's own buffer, so it lasts only as long as
    // the string stays unchanged.
    EXPECT_EQ(WStrCStrOrNull(empty), nullptr);
    EXPECT_EQ(WStrCStrOrNull(ab), ab.c_str());
}

TEST(StringHelper, CompareNoCase) {
    // Null counts as the empty string. The order is reported as exactly -1 or 1, not just by sign,
    // and case is ignored for accented letters too.
    EXPECT_EQ(WStrCompareNoCase(u"Tele4", u"TELE4"), 0);
    EXPECT_EQ(WStrCompareNoCase(u"", u""), 0);
    EXPECT_EQ(WStrCompareNoCase(u"", nullptr), 0);
    EXPECT_NE(WStrCompareNoCase(u"a", u""), 0);
    EXPECT_NE(WStrCompareNoCase(u"a", nullptr), 0);
    EXPECT_NE(WStrCompareNoCase(u"", u"a"), 0);
    EXPECT_EQ(WStrCompareNoCase(u"abc", u"ABD"), -1);
    EXPECT_EQ(WStrCompareNoCase(u"abd", u"ABC"), 1);
    EXPECT_EQ(WStrCompareNoCase(u"\u00E9t\u00E9", u"\u00C9T\u00C9"), 0);
}

TEST(StringHelper, FindNoCase) {
    const WCHAR* hay = u"Join the MEETING now";
    // "Join the " is nine characters long, so the match starts at offset 9. The result points into
    // the searched text, and an empty search text matches at its start.
    EXPECT_EQ(WcsStrNoCase(hay, u"meeting"), hay + 9);
    EXPECT_EQ(WcsStrNoCase(hay, u"mee ting"), nullptr);
    EXPECT_EQ(WcsStrNoCase(hay, u""), hay);
    EXPECT_EQ(WcsStrNoCase(u"aab", u"ab"), static_cast<const WCHAR*>(u"aab") + 1);  // restart after a mismatch
    EXPECT_EQ(WcsStrNoCase(u"ab", u"abc"), nullptr);
    EXPECT_EQ(WcsStrNoCase(nullptr, u"a"), nullptr);
}

// The prefix picks the base: "0x" means 16, a leading 0 means 8. So "017" is 1 * 8 + 7 = 15, while
// "09" stops at the 9, which is no octal digit, and yields 0 with one character consumed. "0x"
// without a digit after it does not parse at all, and then nothing is consumed, not even blanks or
// a sign.
TEST(StringHelper, WcsToIntFollowsCIntegerRules) {
    struct Case {
        const WCHAR* text;
        int expected;  // the value stored; kUnchanged when nothing parses
        size_t consumed;
    };
    // No row that parses expects this value, so an untouched output can be told from a stored 0.
    constexpr int kUnchanged = 777;
    const Case cases[] = {
        {u" -0x1A", -26, 6},
        {u"017", 15, 3},
        {u"09", 0, 1},
        {u"0x", kUnchanged, 0},
        {u"+12abc", 12, 3},
        {u"\t\r\n42", 42, 5},
        {u"0xfFz", 255, 4},
        {u"0", 0, 1},
        {u"abc", kUnchanged, 0},
        {u"", kUnchanged, 0},
        {u"-", kUnchanged, 0},
        {u"--5", kUnchanged, 0},
        {u"4294967295", -1, 10},   // wraps in 32 bits
        {u"4294967297", 1, 10},
        {u"-2147483648", INT32_MIN, 11},
    };
    for (const auto& c : cases) {
        int out = kUnchanged;
        const WCHAR* end = WcsToInt(c.text, out);
        // Narrows unit by unit, which is enough because the texts in the table are ASCII.
        std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(out, c.expected) << label;
        EXPECT_EQ(end, c.text + c.consumed) << label;
    }
    // A null text returns null and leaves the output alone. WStrToInt has no such channel and
    // gives 0 when nothing parses.
    int out = 5;
    EXPECT_EQ(WcsToInt(nullptr, out), nullptr);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(WStrToInt(u"0x10"), 16);
    EXPECT_EQ(WStrToInt(u"x"), 0);
}

TEST(StringHelper, AnsiConversionsSizeForUtf8) {
    // Three bytes per unit: a target sized at two bytes per unit would cut this text.
    const std::u16string euros = u"\u20AC\u20AC\u20AC";
    std::string narrow = "old";
    AssignWideToAnsi(narrow, euros.c_str(), -1);
    EXPECT_EQ(narrow, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    // A length of 0 or a null source leaves the target as it was, so the nine bytes of the three
    // euro signs are still there.
    AssignWideToAnsi(narrow, u"ignored", 0);
    AssignWideToAnsi(narrow, nullptr, -1);
    EXPECT_EQ(narrow.size(), 9u);
    // A counted length that carries the terminator does not keep it.
    AssignWideToAnsi(narrow, u"ab", 3);
    EXPECT_EQ(narrow, "ab");

    // The number is the offset where the converted text goes: what stands before it is kept, what
    // follows is dropped. Offset 2 keeps "ke" of the longer text and gives "kexy".
    std::u16string wide = u"keep-";
    AssignAnsiToWString(wide, 5, "\xC3\xA9t\xC3\xA9", -1);
    EXPECT_EQ(wide, u"keep-\u00E9t\u00E9");
    AssignAnsiToWString(wide, 2, "xy", 2);
    EXPECT_EQ(wide, u"kexy");
    AssignAnsiToWString(wide, 0, "z", 2);  // "z" and its NUL
    EXPECT_EQ(wide, u"z");
    // Without input the target isn't cut at the offset either, so "z" survives offset 0.
    AssignAnsiToWString(wide, 0, "unused", 0);
    AssignAnsiToWString(wide, 0, nullptr, -1);
    EXPECT_EQ(wide, u"z");

    EXPECT_EQ(WStringFromAnsi("a\xC3\xA9"), u"a\u00E9");
    // The std::string overload goes by size, not by terminator, so the NUL in the middle and the
    // "b" after it are kept.
    EXPECT_EQ(WStringFromAnsiString(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    std::u16string assigned = u"old";
    AssignAnsiString(assigned, "new");
    EXPECT_EQ(assigned, u"new");
}

TEST(StringHelper, Utf8RoundTrip) {
    // The literal is split before the "e" because a hex escape would take that letter as one more
    // digit.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80";
    const std::u16string wide = StringToWString(utf8);
    EXPECT_EQ(wide, u"Gr\u00FC\u00DFe \U0001F600");
    EXPECT_EQ(WStringToString(wide), utf8);
    EXPECT_EQ(StringToWString(""), u"");
    EXPECT_EQ(WStringToString(u""), "");
}

// The conversion for secrets gives the converter's bytes for every kind of unit, and replaces what out held.
TEST(StringHelper, SecretConversionMatchesTheConverter) {
    // The last row sits on the edges of the UTF-8 lengths: 2, 3, 3, 2 and 1 bytes, 11 in all. In
    // the row before it the first high surrogate stands alone and the second pairs with the low
    // one.
    const std::u16string texts[] = {
        u"",
        u"plain ascii <MeetPwd>pw</MeetPwd>",
        u"Gr\u00FC\u00DFe \u4F1A\u8BAE \U0001F600",
        std::u16string(u"lone high \xD83D end"),
        std::u16string(u"lone low \xDE00 and high at the end \xD83D"),
        std::u16string(u"\xD83D\xD83D\xDE00 two highs before a low"),
        std::u16string(u"\u07FF\u0800\uFFFF\u0080\u007F"),
    };
    for (const std::u16string& text : texts) {
        // Starts with long text so that leftovers behind a shorter result would show.
        std::string out = "what was there before, longer than some texts";
        WStringToSecretString(text, out);
        EXPECT_EQ(out, WStringToString(text)) << WStringToString(text);
    }
}

TEST(StringHelper, FormatStringGrowsFromFreshArguments) {
    std::u16string out;
    EXPECT_EQ(FormatString(out, u"%02d:%02d %s", 9, 5, u"am"), 8);
    EXPECT_EQ(out, u"09:05 am");

    // 600 characters: the first pass does not fit, the second reads the same arguments again.
    const std::u16string filler(590, u'x');
    // The parts add up to 590 + 1 + 3 + 1 + 5 = 600. %S takes the narrow argument.
    EXPECT_EQ(FormatString(out, u"%s|%S|%d", filler.c_str(), "abc", 12345), 600);
    EXPECT_EQ(out, filler + u"|abc|12345");

    EXPECT_EQ(FormatString(out, u"%s", std::u16string(2000, u'y').c_str()), 2000);
    EXPECT_EQ(out.size(), 2000u);

    // An empty result returns 0, the same value as a failure, so the return value alone doesn't
    // tell them apart.
    EXPECT_EQ(FormatString(out, u""), 0);
    EXPECT_EQ(out, u"");
}

TEST(StringHelper, FormatStringGivesUpPastOneMillionCharacters) {
    // One character over the limit clears the output instead of cutting the text or keeping the
    // old one; exactly 1000000 still passes.
    const std::u16string huge(1000001, u'z');
    std::u16string out = u"previous";
    EXPECT_EQ(FormatString(out, u"%s", huge.c_str()), 0);
    EXPECT_TRUE(out.empty());

    const std::u16string limit(1000000, u'z');
    EXPECT_EQ(FormatString(out, u"%s", limit.c_str()), 1000000);

    // A format the formatter refuses ends the same way.
    EXPECT_EQ(FormatString(out, u"%k"), 0);
    // The output held a million characters before this call, so being empty shows that the refusal
    // cleared it.
    EXPECT_TRUE(out.empty());
}

TEST(StringHelper, ToolbarNamesAreCaseSensitive) {
    // The whole name must match: other case, a trailing blank or null gives false.
    EXPECT_TRUE(IsIMWindowToolbar(u"IMWindowToolbar"));
    EXPECT_FALSE(IsIMWindowToolbar(u"imwindowtoolbar"));
    EXPECT_FALSE(IsIMWindowToolbar(nullptr));
    EXPECT_TRUE(IsPChatFilterToolbar(u"PChatFilterToolbar"));
    EXPECT_FALSE(IsPChatFilterToolbar(u"PChatFilterToolbar "));
    EXPECT_FALSE(IsPChatFilterToolbar(u"IMWindowToolbar"));
}

}  // namespace
