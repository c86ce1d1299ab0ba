/*
 * Edits, reads and converts UTF-16 text, with no state kept between calls. The editing functions
 * change their argument in place; the reading ones build a WStrRange from pointers into the
 * argument, or return a pointer into it. Conversions take one of three routes: the system's ANSI
 * code page, kelvoutils, or the UTF-8 encoder here for secrets, which measures the text first and
 * then writes it into a string wiped beforehand. Null and empty input is mostly answered up front,
 * before any pointer is read.
 */
#include "StringHelper.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <vector>

#include "SecureString.h"
#include "kelvoutils/StringUtils.h"

namespace {

bool IsTrimmed(WCHAR c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; }

size_t Length(const WCHAR* text) { return std::char_traits<char16_t>::length(text); }

// Clips count to what is left after start, by subtraction so that a huge count can't overflow:
// "hello" from 3 with count 10 gives "lo". A start at or past the end gives the null range.
WStrRange Range(const std::u16string& text, size_t start, size_t count) {
    if (count == 0 || start >= text.size())
        return WStrRange(nullptr, nullptr);
    size_t n = text.size() - start < count ? text.size() - start : count;
    return WStrRange(text.data() + start, text.data() + start + n);
}

// Letters count up to 35 whatever the base; WcsToInt stops at the first value not below its base,
// so 'g' (16) ends a hexadecimal number and INT_MAX ends any.
int DigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return INT_MAX;
}

// The longest text FormatString grows to.
constexpr size_t kFormatLimit = 1000000;

}  // namespace

// ---- editing

void ReplaceAll(std::u16string& text, const WCHAR* from, const WCHAR* to) {
    if (!from || !*from || !to)
        return;
    const size_t fromLength = Length(from);
    const size_t toLength = Length(to);
    // The search resumes behind the inserted text; otherwise replacing "&" with "&amp;" would find
    // its own output again and never end.
    for (size_t pos = text.find(from, 0, fromLength); pos != std::u16string::npos;
         pos = text.find(from, pos + toLength, fromLength)) {
        text.replace(pos, fromLength, to, toLength);
    }
}

void XmlEscape(std::u16string& text) {
    // The ampersand goes first: done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    ReplaceAll(text, u"&", u"&amp;");
    ReplaceAll(text, u"\"", u"&quot;");
    ReplaceAll(text, u"'", u"&apos;");
    ReplaceAll(text, u"<", u"&lt;");
}

void XmlUnescape(std::u16string& text) {
    ReplaceAll(text, u"&lt;", u"<");
    ReplaceAll(text, u"&gt;", u">");
    ReplaceAll(text, u"&quot;", u"\"");
    ReplaceAll(text, u"&apos;", u"'");
    // The ampersand goes last, so "&amp;lt;" becomes the text "&lt;" and is not unescaped a second
    // time to "<".
    ReplaceAll(text, u"&amp;", u"&");
}

void WStrMakeLowerAscii(std::u16string& text) {
    for (auto& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<WCHAR>(c + (u'a' - u'A'));
    }
}

void WStrTrimRight(std::u16string& text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1]))
        --end;
    text.erase(end);
}

void WStrTrimLeft(std::u16string& text) {
    size_t begin = 0;
    while (begin < text.size() && IsTrimmed(text[begin]))
        ++begin;
    text.erase(0, begin);
}

void WStrAppend(std::u16string& text, const WCHAR* tail) {
    if (tail && *tail)
        text.append(tail);
}

// ---- reading

WStrRange WStrLeft(const std::u16string& text, size_t count) { return Range(text, 0, count); }

WStrRange WStrRight(const std::u16string& text, size_t count) {
    // Keeps the subtraction below from wrapping when more is asked for than there is.
    if (count >= text.size())
        return Range(text, 0, text.size());
    return Range(text, text.size() - count, count);
}

WStrRange WStrMid(const std::u16string& text, size_t start, size_t count) { return Range(text, start, count); }

int WStrCompareNoCase(const std::u16string& text, const WCHAR* other) {
    // Null and empty count as the same text, equal to each other and before any other text.
    const bool otherEmpty = !other || !*other;
    if (text.empty() || otherEmpty)
        return text.empty() == otherEmpty ? 0 : (text.empty() ? -1 : 1);
    int result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), -1, other, -1);
    // CompareStringW answers 1, 2 or 3 for less, equal or greater, hence the 2 taken off; its 0
    // for failure is reported as greater, never as equal.
    return result == 0 ? 1 : result - 2;
}

const WCHAR* WStrCStrOrNull(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

const WCHAR* WcsStrNoCase(const WCHAR* haystack, const WCHAR* needle) {
    if (!haystack)
        return nullptr;
    if (!needle || !*needle)
        return haystack;
    const WCHAR first = towlower(needle[0]);
    for (const WCHAR* start = haystack; *start; ++start) {
        if (towlower(*start) != first)
            continue;
        size_t i = 1;
        while (needle[i] && start[i] && towlower(start[i]) == towlower(needle[i]))
            ++i;
        // Only a needle read to its end is a match; a haystack that ends first leaves needle[i]
        // non-zero.
        if (!needle[i])
            return start;
    }
    return nullptr;
}

// Returns the place behind the last digit, or text itself with out untouched when there are no
// digits. The prefix sets the base: "0x1F" gives 31, "017" gives 15.
const WCHAR* WcsToInt(const WCHAR* text, int& out) {
    if (!text)
        return nullptr;
    const WCHAR* p = text;
    while (IsTrimmed(*p))
        ++p;
    bool negative = false;
    if (*p == u'-') {
        negative = true;
        ++p;
    } else if (*p == u'+') {
        ++p;
    }
    uint32_t base = 10;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == u'0') {
        // The 0 isn't skipped: it counts as a digit, so a plain "0" is still a number.
        base = 8;
    }
    uint32_t value = 0;
    const WCHAR* digits = p;
    // Unsigned arithmetic wraps instead of overflowing: "4294967297" gives 1.
    for (int d; (d = DigitValue(*p)) < static_cast<int>(base); ++p)
        value = value * base + static_cast<uint32_t>(d);
    if (p == digits)
        return text;
    out = static_cast<int>(negative ? 0u - value : value);
    return p;
}

int WStrToInt(const std::u16string& text) {
    // This 0 is also the answer for text without a number.
    int value = 0;
    WcsToInt(text.c_str(), value);
    return value;
}

std::u16string RemoveSpaces(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (WCHAR c : text) {
        // Only U+0020 is dropped; tabs and line breaks stay, unlike in the trimming functions.
        if (c != u' ')
            out += c;
    }
    return out;
}

// ---- conversions

void AssignAnsiToWString(std::u16string& out, size_t offset, const char* text, int length) {
    // A length of -1 means up to the terminating zero. Null text, length 0 or anything below -1
    // leaves out as it was.
    if (!text || length == 0 || length < -1)
        return;
    size_t n = length == -1 ? std::strlen(text) : static_cast<size_t>(length);
    if (n == 0 || n > static_cast<size_t>(INT_MAX))
        return;
    // What stands before offset is kept and everything from there on is replaced; an offset past
    // the end appends.
    if (offset > out.size())
        offset = out.size();
    const int inLength = static_cast<int>(n);
    int needed = MultiByteToWideChar(CP_ACP, 0, text, inLength, nullptr, 0);
    int written = 0;
    if (needed > 0) {
        out.resize(offset + static_cast<size_t>(needed));
        written = MultiByteToWideChar(CP_ACP, 0, text, inLength, out.data() + offset, needed);
        // One converted zero at the end is dropped, so the four bytes "abc" plus a zero give three
        // units.
        if (written > 0 && out[offset + static_cast<size_t>(written) - 1] == u'\0')
            --written;
        if (written < 0)
            written = 0;
    }
    // Cuts to what was really written; after a failed conversion only the part before offset
    // remains.
    out.resize(offset + static_cast<size_t>(written));
}

std::u16string WStringFromAnsiString(const std::string& text) {
    std::u16string out;
    // Longer text can't be passed as an int length and gives an empty result.
    if (text.size() <= static_cast<size_t>(INT_MAX))
        AssignAnsiToWString(out, 0, text.data(), static_cast<int>(text.size()));
    return out;
}

std::u16string WStringFromAnsi(const char* text) {
    std::u16string out;
    AssignAnsiToWString(out, 0, text, -1);
    return out;
}

void AssignAnsiString(std::u16string& out, const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (text.size() <= static_cast<size_t>(INT_MAX))
        AssignAnsiToWString(out, 0, text.data(), static_cast<int>(text.size()));
}

void AssignWideToAnsi(std::string& out, const WCHAR* text, int length) {
    if (!text || length == 0 || length < -1)
        return;
    size_t n = length == -1 ? Length(text) : static_cast<size_t>(length);
    if (n == 0 || n > static_cast<size_t>(INT_MAX))
        return;
    const int inLength = static_cast<int>(n);
    // The two nulls leave characters the code page lacks to the system's default character, with
    // no report of it.
    int needed = WideCharToMultiByte(CP_ACP, 0, text, inLength, nullptr, 0, nullptr, nullptr);
    int written = 0;
    if (needed > 0) {
        out.resize(static_cast<size_t>(needed));
        written = WideCharToMultiByte(CP_ACP, 0, text, inLength, out.data(), needed, nullptr, nullptr);
        if (written > 0 && out[static_cast<size_t>(written) - 1] == '\0')
            --written;
        if (written < 0)
            written = 0;
    }
    out.resize(static_cast<size_t>(written));
}

std::u16string StringToWString(const std::string& utf8) { return kelvoutils::toWideString(utf8); }

std::string WStringToString(const std::u16string& text) { return kelvoutils::toString(text); }

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Four units at a time: lists are mostly ASCII, and a block of four with no bit above 0x7F is four bytes.
constexpr uint64_t kNonAscii = 0xFF80FF80FF80FF80ULL;

uint64_t Block(const char16_t* s) {
    uint64_t v;
    // memcpy allows a read at any unit, aligned for 64 bits or not.
    std::memcpy(&v, s, sizeof v);
    return v;
}

// One byte per unit, one more from U+0080 and another from U+0800 on; a surrogate pair takes 4, not 3 + 3.
size_t Utf8Length(const char16_t* s, size_t n) {
    size_t length = n;
    bool surrogates = false;
    size_t i = 0;
    for (; i < n; ++i) {
        if (i + 4 <= n && (Block(s + i) & kNonAscii) == 0) {
            // With the loop's own step this passes four units, already counted one byte each in
            // length.
            i += 3;
            continue;
        }
        const char16_t c = s[i];
        // U+0061, U+00E9 and U+20AC start at 3 and gain 0, 1 and 2: 6 bytes.
        length += static_cast<size_t>(c >= 0x80) + static_cast<size_t>(c >= 0x800);
        surrogates |= (c & 0xF800) == 0xD800;
    }
    if (surrogates) {
        // Each half of a pair was counted as 3, so 2 come off to leave 4. An unpaired half keeps
        // 3, the size of the U+FFFD that WStringToSecretString writes for it.
        for (i = 0; i + 1 < n; ++i) {
            if (IsHighSurrogate(s[i]) && IsLowSurrogate(s[i + 1])) {
                length -= 2;
                ++i;
            }
        }
    }
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Eight bytes without a high bit are ASCII and are passed in one step.
        if (i + 8 <= n) {
            uint64_t v;
            std::memcpy(&v, s + i, sizeof v);
            if ((v & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length and the range of the second byte.
        size_t extra;
        // The second byte has a narrower range after four leads: E0 and F0 exclude overlong forms,
        // ED excludes surrogates, and F4 ends at U+10FFFF.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off by the end is refused before its
        // missing bytes are read.
        if (n - i <= extra || s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

void WStringToSecretString(std::u16string_view text, std::string& out) {
    // Wiped before any resizing, while the old characters are still in a block that out owns.
    SecureClearString(out);
    const char16_t* s = text.data();
    const size_t n = text.size();
    // The encoder writes through a bare pointer without bounds checks, so this count must match
    // its output byte for byte. Sizing once also means no regrowth leaves a partial copy behind.
    const size_t length = Utf8Length(s, n);
    if (length > out.capacity())
        std::string().swap(out);  // the old block is wiped already
    out.resize(length);
    char* to = out.data();
    for (size_t i = 0; i < n; ++i) {
        if (i + 4 <= n) {
            const uint64_t v = Block(s + i);
            if ((v & kNonAscii) == 0) {
                // Gathers the low byte of each unit: "abcd" is read as 0x0064006300620061 and
                // becomes 0x64636261.
                const uint32_t bytes = static_cast<uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00) |
                                                             ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000));
                std::memcpy(to, &bytes, sizeof bytes);  // the bytes in memory order on a little-endian machine
                to += 4;
                i += 3;
                continue;
            }
        }
        uint32_t cp = s[i];
        if (cp < 0x80) {
            *to++ = static_cast<char>(cp);
            continue;
        }
        if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        // Writes all but the last byte, which the shared line at the end adds: U+20AC gives E2 82
        // here, then AC.
        if (cp < 0x800) {
            *to++ = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (cp >> 12));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (cp >> 18));
            *to++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *to++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int FormatStringV(std::u16string& out, const WCHAR* format, va_list args) {
    size_t size = 512;
    out.resize(size);
    for (;;) {
        // Each attempt uses up its argument list, so every round formats from a fresh copy.
        va_list copy;
        va_copy(copy, args);
        int n = _vsnwprintf(out.data(), size, format, copy);
        va_end(copy);
        if (n >= 0) {
            out.resize(static_cast<size_t>(n));
            return n;
        }
        // A negative result is taken as too little room. The size doubles from 512 and the last
        // attempt is made at kFormatLimit; after that out is empty and 0 is returned, as for an
        // empty text.
        if (size >= kFormatLimit)
            break;
        size = size * 2 > kFormatLimit ? kFormatLimit : size * 2;
        out.resize(size);
    }
    out.clear();
    return 0;
}

int FormatString(std::u16string& out, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatStringV(out, format, args);
    va_end(args);
    return n;
}

// ---- host names

bool IsIMWindowToolbar(const WCHAR* toolbarName) {
    // The view compares characters rather than addresses, case included; null matches nothing.
    return toolbarName && std::u16string_view(toolbarName) == u"IMWindowToolbar";
}

bool IsPChatFilterToolbar(const WCHAR* toolbarName) {
    return toolbarName && std::u16string_view(toolbarName) == u"PChatFilterToolbar";
}
