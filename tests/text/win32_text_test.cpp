// The Windows text functions the module relies on: code pages, comparison, folding, _wtol and wide printf.
#include <gtest/gtest.h>
#include <windows.h>
#include <win32/utf.h>

#include <climits>
#include <string>

namespace {

// Measures first, then converts. With length -1 the count includes the terminator, so the buffer
// has room for it and the final resize takes it off; "" gives a count of 1 and ends empty. The
// text must not be null, since one is subtracted from the count.
std::u16string Wide(const char* utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// A negative count, from a refused format or a text over 256 units, becomes a marker that no
// expected text equals. The string is built from the count, not up to a terminator, because a text
// that fills the buffer exactly has none.
std::u16string Format(const WCHAR* format, ...) {
    WCHAR buffer[256];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, 256, format, args);
    va_end(args);
    return n < 0 ? u"<failed>" : std::u16string(buffer, static_cast<size_t>(n));
}

TEST(CodePages, SizeQueryThenConvertCountsTheTerminatorForMinusOne) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, one emoji (a surrogate pair)
    // The six units are "a", e-acute, the euro sign, two surrogates and the terminator. A counted
    // length adds no terminator: the first three bytes give just two units.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 6);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, nullptr, 0), 2);
    WCHAR out[6];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, out, 6), 6);
    EXPECT_EQ(std::u16string(out, 5), (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(out[5], 0);

    char back[16];
    // Back in bytes that is 1 + 2 + 3 + 4 and the terminator, 11. The counted call below leaves
    // the terminator out and gives 10.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, out, -1, nullptr, 0, nullptr, nullptr), 11);
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, out, 5, back, sizeof back, nullptr, nullptr), 10);
    EXPECT_EQ(std::string(back, 10), text);
}

TEST(CodePages, ShortOutputFailsWithInsufficientBuffer) {
    WCHAR wide[2];
    // Cleared first, so the error read afterwards must come from the call under test.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    char narrow[2];
    SetLastError(0);
    // The array has two bytes, but the call is told of one. A character that doesn't fit whole
    // makes the call fail.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9", 1, narrow, 1, nullptr, nullptr), 0);  // needs two bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePages, RejectsBadArgumentsAndReplacesBadSequences) {
    WCHAR out[8];
    // A null source, a zero length and an unsupported code page all return 0, which is how these
    // functions report failure.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, out, 8), 0);
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);  // no default char in UTF-8

    // A truncated sequence, a stray continuation byte and an overlong form each become U+FFFD.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE2\x82x\x80\xC0\xAF", 6, out, 8), 5);
    // Six bytes give five units: the cut-off E2 82 counts as one bad sequence, "x" passes, and 80,
    // C0 and AF are each replaced on their own.
    EXPECT_EQ(std::u16string(out, 5), (std::u16string{0xFFFD, u'x', 0xFFFD, 0xFFFD, 0xFFFD}));
    // A lone surrogate becomes U+FFFD in UTF-8.
    char narrow[8];
    // The surrogate becomes three bytes, so the result is 1 + 3 + 1 = 5 bytes long.
    const WCHAR lone[] = {u'a', 0xD800, u'b'};
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, narrow, 8, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(narrow, 5), "a\xEF\xBF\xBD" "b");
}

// The stand-ins' own conversions give what the code page gives, for the whole view (NULs included).
TEST(CodePages, StandInConversionsMatchTheCodePage) {
    using namespace std::string_literals;
    // The s suffix keeps the length of each literal, so the embedded NUL doesn't end the text.
    const std::string narrow[] = {""s, "a\0b"s, "a\xC3\xA9\xF0\x9F\x98\x80"s, "\xE2\x82x\x80\xC0\xAF\xF0\x9F"s};
    for (const std::string& text : narrow) {
        // One unit per byte is always enough room: a valid sequence never has more units than
        // bytes, and a bad byte gives at most one replacement.
        std::u16string expected(text.size(), u'\0');
        // A zero length is an error for MultiByteToWideChar, so the empty text is expected to stay
        // empty without asking it.
        if (!text.empty()) {
            int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), expected.data(),
                                        static_cast<int>(expected.size()));
            expected.resize(static_cast<size_t>(n));
        }
        EXPECT_EQ(win32::Utf8ToUtf16(text), expected) << text;
    }
    EXPECT_EQ(win32::Utf16ToUtf8(u"a\0\u00E9\U0001F600"s), "a\0\xC3\xA9\xF0\x9F\x98\x80"s);
    // A low surrogate at the start and a high one at the end have no partner, and each is
    // replaced.
    EXPECT_EQ(win32::Utf16ToUtf8(std::u16string{0xDE00, u'b', 0xD83D}), "\xEF\xBF\xBD" "b" "\xEF\xBF\xBD");
}

// The results are the CSTR_ constants, not a sign: equal is 2, and 0 is kept for failure, as the
// null argument at the end shows. When one text is a prefix of the other, the shorter is less, as
// with "ab" and "ABC".
TEST(CompareString, IgnoresCaseBeyondAscii) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Tele4", "TELE4", CSTR_EQUAL},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", CSTR_EQUAL},                  // Été / éTÉ
        {"\xCE\xA3\xCE\xB1", "\xCF\x83\xCE\x91", CSTR_EQUAL},                    // Σα / σΑ
        {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\x98\xD0\xA0", CSTR_EQUAL},  // Мир / мИР
        {"abc", "ABD", CSTR_LESS_THAN},
        {"abd", "ABC", CSTR_GREATER_THAN},
        {"ab", "ABC", CSTR_LESS_THAN},
        {"", "", CSTR_EQUAL},
    };
    for (const auto& c : cases) {
        std::u16string a = Wide(c.a), b = Wide(c.b);
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1), c.expected)
            << c.a << " / " << c.b;
    }
    // Without the flag, case alone makes the texts differ.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a", -1, u"A", -1), CSTR_GREATER_THAN);
    // With a count of 2 the differing third characters are not looked at.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"abX", 2, u"ABY", 2), CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, nullptr, -1, u"a", -1), 0);
}

TEST(CaseMapping, FoldsUtf16Units) {
    EXPECT_EQ(towlower(u'A'), u'a');
    EXPECT_EQ(towlower(static_cast<WCHAR>(0xC9)), static_cast<WCHAR>(0xE9));
    EXPECT_EQ(towlower(static_cast<WCHAR>(0x0411)), static_cast<WCHAR>(0x0431));
    EXPECT_EQ(towlower(u'1'), u'1');
    EXPECT_EQ(towlower(static_cast<WCHAR>(0xD83D)), static_cast<WCHAR>(0xD83D));  // surrogates stay
    EXPECT_EQ(towupper(u'z'), u'Z');
    // The sharp s is the same unit on both sides and only the letters around it differ in case, so
    // no folding to "SS" is needed for equality.
    EXPECT_EQ(lstrcmpiW(u"Stra\u00DFE", u"STRA\u00DFe"), 0);
    EXPECT_EQ(_wcsicmp(u"Hello", u"hELLO"), 0);
    EXPECT_LT(_wcsicmp(u"abc", u"abd"), 0);
    EXPECT_EQ(lstrlenW(u"four"), 4);
    // A null string has length 0 here instead of being an error.
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

// Base ten only: "0x1A" stops at the "x" and gives 0, and "007" is 7. Just one sign is accepted,
// so "--1" has no digits where they are expected. Values out of range stick at the nearest limit:
// 2147483648 becomes 2147483647.
TEST(Wtol, BlanksOneSignDigitsAndSaturation) {
    struct Case {
        const WCHAR* text;
        LONG expected;
    } cases[] = {
        {u"42", 42},
        {u"  \t\n-17x", -17},
        {u"+8", 8},
        {u"--1", 0},
        {u"+-1", 0},
        {u"abc", 0},
        {u"", 0},
        {u"0x1A", 0},
        {u"007", 7},
        {u"2147483647", INT32_MAX},
        {u"2147483648", INT32_MAX},
        {u"99999999999999999999", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-2147483649", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_wtol(c.text), c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(_wtol(nullptr), 0);
    EXPECT_EQ(_wtoi(u" 12 "), 12);
}

// In wide formats %s takes a wide argument and %S a narrow one. %hd keeps the low 16 bits, so
// 70000 prints as 70000 - 65536 = 4464. A negative width from the arguments means left alignment,
// a negative precision counts as not given, and a null string prints "(null)".
TEST(WidePrintf, ConversionsFollowTheWindowsRunTime) {
    const WCHAR* wide = u"w\u00E9";
    const char* narrow = "n\xC3\xA9";
    // Formatting happens while the table is built; the loop below only compares.
    struct Case {
        std::u16string got;
        std::u16string expected;
    } cases[] = {
        {Format(u"%s|%ls|%S|%hs", wide, wide, narrow, narrow), u"w\u00E9|w\u00E9|n\u00E9|n\u00E9"},
        {Format(u"[%5s][%-5s][%.1s]", u"ab", u"ab", u"ab"), u"[   ab][ab   ][a]"},
        {Format(u"%d %i %u %x %X", -5, 7, 4000000000u, 255, 255), u"-5 7 4000000000 ff FF"},
        {Format(u"%02d:%02d %5d|%-4d|%+d|% d|%05d", 9, 5, 42, 3, 3, 3, -42), u"09:05    42|3   |+3| 3|-0042"},
        {Format(u"%I64d %lld %I64u %llx", -9000000000LL, 9000000000LL, 18000000000ULL, 0x1234567890ULL),
         u"-9000000000 9000000000 18000000000 1234567890"},
        {Format(u"%ld %hd %hu", 123456, 70000, 70000), u"123456 4464 4464"},
        {Format(u"%c%c%C", u'x', 0xE9, 'y'), u"x\u00E9y"},
        {Format(u"%f %.2f %e %g", 1.5, 2.346, 1000.0, 0.25), u"1.500000 2.35 1.000000e+03 0.25"},
        {Format(u"%*d|%-*d|%.*s", 4, 7, 3, 8, 2, u"xyz"), u"   7|8  |xy"},
        {Format(u"%#x %#o", 255, 8), u"0xff 010"},
        {Format(u"%.*s|%--++--++5d|%*d", -1, u"xyz", 3, -3, 1), u"xyz|+3   |1  "},
        {Format(u"100%% %s", static_cast<const WCHAR*>(nullptr)), u"100% (null)"},
        {Format(u"%hs", static_cast<const char*>(nullptr)), u"(null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(WidePrintf, CountedBufferSemantics) {
    WCHAR buf[8];
    // The filler shows which units a call wrote and which it left alone.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(_snwprintf(buf, 8, u"%s", u"abc"), 3);
    EXPECT_EQ(std::u16string(buf), u"abc");

    // Exactly count characters: written in full without a terminator.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(_snwprintf(buf, 4, u"%d", 1234), 4);
    // The "#" behind the four digits proves that no terminator was written, which is why the
    // string is read by count here.
    EXPECT_EQ(std::u16string(buf, 5), u"1234#");

    // Longer than count: negative, count characters written.
    EXPECT_LT(_snwprintf(buf, 4, u"%d", 12345), 0);
    EXPECT_EQ(std::u16string(buf, 4), u"1234");

    // Counts without writing: 3 + 1 + 5 characters.
    EXPECT_EQ(_scwprintf(u"%s-%d", u"abc", 12345), 9);
    // swprintf_s needs a place for the terminator: seven digits fit in 8 units, eight don't. It
    // then empties the buffer, where _snwprintf keeps the part that fitted.
    EXPECT_EQ(swprintf_s(buf, 8, u"%d", 1234567), 7);
    EXPECT_EQ(swprintf_s(buf, 8, u"%d", 12345678), -1);
    EXPECT_EQ(buf[0], 0);

    // %n and unknown conversions are refused.
    int n = 0;
    EXPECT_LT(_snwprintf(buf, 8, u"a%n", &n), 0);
    EXPECT_LT(_snwprintf(buf, 8, u"%k", 1), 0);
    // The width comes from the arguments; one of two billion is refused rather than padded.
    EXPECT_LT(_snwprintf(buf, 8, u"%*d", 2000000000, 1), 0);
}

// As on Windows, the v-functions leave the caller's list where it was: measure, then write, with one list.
std::u16string MeasureThenWrite(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vscwprintf(format, args);
    // One unit more than measured, as room for the terminator; the last resize removes it again.
    std::u16string out(n < 0 ? 0 : static_cast<size_t>(n) + 1, u'\0');
    int written = n < 0 ? -1 : _vsnwprintf(out.data(), out.size(), format, args);
    va_end(args);
    if (written < 0) return u"<failed>";
    out.resize(static_cast<size_t>(written));
    return out;
}

TEST(WidePrintf, TheCallersListCanBeUsedAgain) {
    // The arguments mix pointers and integers, so a second pass that started where the first ended
    // would read the wrong ones and couldn't reproduce the text.
    EXPECT_EQ(MeasureThenWrite(u"%s %d %hs %d %d %d %d %d", u"wide", 1, "narrow", 2, 3, 4, 5, 6),
              u"wide 1 narrow 2 3 4 5 6");
}

}  // namespace
