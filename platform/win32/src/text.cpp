// Code pages, comparison and case folding of UTF-16 text.
#include "win32/text.h"

#include <climits>
#include <string>

#include "text_internal.h"
#include "win32/utf.h"

#if __has_include(<unicode/uchar.h>) && __has_include(<unicode/ustring.h>)
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#define W32_HAVE_ICU 1
#endif

namespace w32text {

// Appends to out and never fails: each pass consumes at least one byte and adds a character or a
// replacement.
void DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out) {
    size_t i = 0;
    while (i < n) {
        unsigned c = s[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // Lead byte: sequence length and the range the second byte must lie in (no overlongs, no surrogates).
        int extra;
        unsigned lo = 0x80, hi = 0xBF;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            // A stray continuation byte, 0xC0, 0xC1 or anything from 0xF5 up cannot start a
            // sequence, so it is replaced on its own.
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // Past the end a zero stands in for the byte, so a sequence cut short is never read
            // beyond n.
            unsigned b = j < n ? s[j] : 0;
            unsigned low = k == 0 ? lo : 0x80;
            unsigned high = k == 0 ? hi : 0xBF;
            if (j >= n || b < low || b > high) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            // The maximal valid prefix becomes one replacement character.
            out += kReplacement;
            // j stands on the byte that broke the sequence, which is decoded afresh: E2 82 41
            // gives one replacement and then "A".
            i = j;
            continue;
        }
        // Above the 16-bit range a surrogate pair is needed. U+1F600 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i = j;
    }
}

// Appends to out. The result is true only when defaultChar was used, so without a defaultChar it
// is false even if a lone surrogate was replaced.
bool EncodeUtf8(const char16_t* s, size_t n, std::string& out, const char* defaultChar) {
    bool usedDefault = false;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < 0x80) {
            // A run of ASCII is copied in one go.
            size_t end = i;
            while (end < n && s[end] < 0x80)
                ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            char* p = out.data() + at;
            for (size_t k = i; k < end; ++k)
                *p++ = static_cast<char>(s[k]);
            // The loop adds one, so this lands on the first unit after the run.
            i = end - 1;
            continue;
        }
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Reverses the split made in DecodeUtf8: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (defaultChar) {
                // defaultChar is inserted as a whole string, byte for byte.
                out += defaultChar;
                usedDefault = true;
                continue;
            }
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return usedDefault;
}

// Counts units, not characters, up to the terminator; text must not be null.
size_t Length(const char16_t* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// Folds one unit to one unit, so lengths do not change. With ICU this is not the same as lower
// case: the Greek final sigma folds to the ordinary sigma, while ToLowerUnit leaves it alone.
char16_t FoldUnit(char16_t c) {
#ifdef W32_HAVE_ICU
    // Half of a surrogate pair has no case of its own, so characters outside the 16-bit range are
    // left as they are.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A result that does not fit into one unit is dropped and the original kept.
    return folded <= 0xFFFF ? static_cast<char16_t>(folded) : c;
#else
    return ToLowerUnit(c);
#endif
}

char16_t ToLowerUnit(char16_t c) {
#ifdef W32_HAVE_ICU
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 lower = u_tolower(c);
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
#else
    // Covers ASCII and Latin-1. 0xD7 is the multiplication sign, which adding 0x20 would turn into
    // the division sign.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
#endif
}

char16_t ToUpperUnit(char16_t c) {
#ifdef W32_HAVE_ICU
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 upper = u_toupper(c);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
#else
    // 0xF7 is the division sign. 0xDF and 0xFF are left out because their capitals do not lie 0x20
    // below them.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
#endif
}

}  // namespace w32text

namespace win32 {

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes, so one reservation is enough.
    out.reserve(utf8.size());
    w32text::DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Only a starting size: a unit can take up to three bytes, and the string grows as needed.
    out.reserve(text.size());
    w32text::EncodeUtf8(text.data(), text.size(), out, nullptr);
    return out;
}

}  // namespace win32

using w32text::Length;

namespace {

// The ANSI and OEM pages are treated as UTF-8 as well; the converters reject other pages.
bool IsUtf8Page(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8 || codePage == CP_OEMCP; }

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Copies a converted text into the caller's buffer with the Windows size rules.
template <typename Unit, typename Str>
int Deliver(const Str& converted, Unit* out, int outSize) {
    // The length is reported as an int, so a longer text cannot be described to the caller.
    if (converted.size() > static_cast<size_t>(INT_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    int needed = static_cast<int>(converted.size());
    // Size 0 asks for the required length and writes nothing.
    if (outSize == 0)
        return needed;
    // Too small a buffer is left untouched; the text is not truncated.
    if (needed > outSize)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    for (int i = 0; i < needed; ++i)
        out[i] = static_cast<Unit>(converted[static_cast<size_t>(i)]);
    return needed;
}

// Compares unit by unit by numeric value, without language rules. When one text is the start of
// the other, the shorter comes first: "ab" against "abc" gives -1.
int CompareUnits(const char16_t* a, size_t na, const char16_t* b, size_t nb, bool ignoreCase) {
    size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        char16_t x = ignoreCase ? w32text::FoldUnit(a[i]) : a[i];
        char16_t y = ignoreCase ? w32text::FoldUnit(b[i]) : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace

extern "C" {

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outSize) {
    if (!IsUtf8Page(codePage))
        return Fail(ERROR_INVALID_PARAMETER);
    // A length of -1 means that text is terminated; a length of 0 is an error, not an empty
    // conversion.
    if (!text || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    // With -1 the terminator is converted and counted too, so "ab" returns 3. With an explicit
    // length no terminator is added.
    size_t n = length == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(length);
    std::u16string converted;
    converted.reserve(n);
    w32text::DecodeUtf8(reinterpret_cast<const unsigned char*>(text), n, converted);
    return Deliver(converted, out, outSize);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outSize,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!IsUtf8Page(codePage))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!text || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 itself has no default character.
    if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t n = length == -1 ? Length(text) + 1 : static_cast<size_t>(length);
    std::string converted;
    converted.reserve(n);
    bool used = w32text::EncodeUtf8(text, n, converted, defaultChar);
    // Written before Deliver, so the caller gets the answer for a size query or a short buffer
    // too.
    if (usedDefaultChar)
        *usedDefaultChar = used ? TRUE : FALSE;
    return Deliver(converted, out, outSize);
}

int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB) {
    if (!a || !b || lengthA < -1 || lengthB < -1)
        return Fail(ERROR_INVALID_PARAMETER);
    // Ignoring case is the one option supported; other flags fail and do not silently change the
    // meaning.
    if (flags & ~static_cast<DWORD>(NORM_IGNORECASE))
        return Fail(ERROR_INVALID_FLAGS);
    // Unlike in the converters, the terminator is not counted here.
    size_t na = lengthA == -1 ? Length(a) : static_cast<size_t>(lengthA);
    size_t nb = lengthB == -1 ? Length(b) : static_cast<size_t>(lengthB);
    // Shifts -1, 0, 1 to 1, 2, 3, which leaves 0 free to mean failure.
    return CompareUnits(a, na, b, nb, (flags & NORM_IGNORECASE) != 0) + 2;
}

int lstrlenW(LPCWSTR text) { return text ? static_cast<int>(Length(text)) : 0; }

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    // Null sorts before a non-null text, and two nulls are equal.
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    // Taking off 2 undoes the shift made by CompareStringW.
    return CompareStringW(LOCALE_USER_DEFAULT, 0, a, -1, b, -1) - 2;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) - 2;
}

// The limit is never reached in practice: the comparison ends at a difference or at the shared
// terminator.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

// Lowers both sides where lstrcmpiW folds them, so with ICU the two can disagree, for example on
// the Greek final sigma.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int x = w32text::ToLowerUnit(a[i]);
        int y = w32text::ToLowerUnit(b[i]);
        // Equal units that are zero mean both texts ended here, and the difference returned is 0.
        if (x != y || x == 0)
            return x - y;
    }
    return 0;
}

WCHAR W32ToLower(WCHAR c) { return w32text::ToLowerUnit(c); }
WCHAR W32ToUpper(WCHAR c) { return w32text::ToUpperUnit(c); }

LONG _wtol(const WCHAR* text) {
    if (!text)
        return 0;
    const WCHAR* p = text;
    // The range from tab to carriage return covers codes 9 to 13.
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    bool negative = false;
    // One sign is consumed, whichever it is; a second sign ends the number with the value 0.
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    int64_t value = 0;
    // The negative side reaches one further, 2147483648 against 2147483647, so the smallest LONG
    // can be read exactly.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        // value never exceeds limit before this step, so ten times it plus a digit fits easily
        // into 64 bits.
        value = value * 10 + (*p - u'0');
        if (value > limit)
            value = limit;  // saturate, but keep reading the digits
    }
    return static_cast<LONG>(negative ? -value : value);
}

int _wtoi(const WCHAR* text) { return static_cast<int>(_wtol(text)); }

}  // extern "C"

// These stand outside extern "C", so they overload the C library's wchar_t functions by parameter
// type and do not clash with their symbols.
size_t wcslen(const WCHAR* text) { return Length(text); }

int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, SIZE_MAX); }

// Compares unit values exactly and stops at the shared terminator or after count units.
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

WCHAR towlower(WCHAR c) { return w32text::ToLowerUnit(c); }
WCHAR towupper(WCHAR c) { return w32text::ToUpperUnit(c); }
