/*
 * Converts, parses and cleans up text for the client. The narrow overloads of the parsers widen
 * their input and share the wide versions, so the rules live in one place. Parsers report bad
 * input through the returned value, a default or a limit. secureEraseString and trim zero the
 * bytes they drop, which suits strings that hold secrets.
 */
#include "kelvoutils/StringUtils.h"

#include <climits>
#include <cstring>

#include <windows.h>

#include "win32/utf.h"

namespace kelvoutils {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The result is a half-open range; text of nothing but blanks gives begin == end == size().
template <typename Str>
void TrimBounds(const Str& text, size_t& begin, size_t& end) {
    begin = 0;
    end = text.size();
    while (begin < end && IsBlank(static_cast<char16_t>(static_cast<unsigned char>(text[begin]))))
        ++begin;
    while (end > begin && IsBlank(static_cast<char16_t>(static_cast<unsigned char>(text[end - 1]))))
        --end;
}

// Maps bytes one to one instead of decoding UTF-8. That is enough for the parsers, whose digits
// and words are ASCII.
std::u16string Widen(const std::string& s) {
    std::u16string out;
    for (unsigned char c : s)
        out += static_cast<char16_t>(c);
    return out;
}

}  // namespace

// One pass through the code page's converter (the rules of MultiByteToWideChar with CP_UTF8).
std::u16string toWideString(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX))
        return std::u16string();
    return win32::Utf8ToUtf16(utf8);
}

std::string toString(const std::u16string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::string();
    return win32::Utf16ToUtf8(text);
}

int parseInt(const std::u16string& text, int defaultValue) {
    size_t begin, end;
    TrimBounds(text, begin, end);
    size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == end)
        return defaultValue;
    long long value = 0;
    for (; i < end; ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return defaultValue;
        value = value * 10 + (c - u'0');
        // Checked per digit so value cannot overflow. One above INT_MAX passes here because
        // "-2147483648" is valid; without the minus, the range check below rejects it.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return defaultValue;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

int parseInt(const std::string& text, int defaultValue) { return parseInt(Widen(text), defaultValue); }

bool toBool(const std::u16string& text, bool defaultValue) {
    size_t begin, end;
    TrimBounds(text, begin, end);
    std::u16string word = text.substr(begin, end - begin);
    for (auto& c : word) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    }
    if (word == u"true" || word == u"1" || word == u"yes")
        return true;
    if (word == u"false" || word == u"0" || word == u"no")
        return false;
    return defaultValue;
}

bool toBool(const std::string& text, bool defaultValue) { return toBool(Widen(text), defaultValue); }

// Stops at the first character that is not a digit: " 42px" gives 42, "-5" gives 0.
unsigned long toUnsignedLong(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == u'+')
        ++i;
    unsigned long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        unsigned digit = text[i] - u'0';
        // Tests before multiplying. With a 32-bit limit of 4294967295, value 429496729 accepts
        // digit 5 and saturates on 6.
        if (value > (ULONG_MAX - digit) / 10)
            return ULONG_MAX;
        value = value * 10 + digit;
    }
    return value;
}

unsigned long toUnsignedLong(const std::string& text) { return toUnsignedLong(Widen(text)); }

bool caseInsensitiveStringEquals(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

void secureEraseString(std::string& text) {
    // Wiped while the length still covers the text; clear() first would leave the characters in
    // the buffer.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

void trim(std::string& text) {
    size_t begin, end;
    TrimBounds(text, begin, end);
    // The tail goes first, while end still indexes the unmoved text. For "  ab ", begin is 2 and
    // end 4: one byte is wiped, "ab" moves to the front and the two bytes after it are wiped.
    if (end < text.size()) {
        explicit_bzero(text.data() + end, text.size() - end);
        text.resize(end);
    }
    if (begin > 0) {
        std::memmove(text.data(), text.data() + begin, end - begin);
        explicit_bzero(text.data() + (end - begin), begin);
        text.resize(end - begin);
    }
}

std::string unescapeJid(const std::string& jid) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(jid.size());
    for (size_t i = 0; i < jid.size(); ++i) {
        // "\40" gives 4 * 16 + 0 = 64, which is '@'. The output is not scanned again, so "\5c40"
        // becomes "\40" and stays so.
        if (jid[i] == '\\' && i + 2 < jid.size() && hex(jid[i + 1]) >= 0 && hex(jid[i + 2]) >= 0) {
            out += static_cast<char>(hex(jid[i + 1]) * 16 + hex(jid[i + 2]));
            i += 2;
        } else {
            out += jid[i];
        }
    }
    return out;
}

}  // namespace kelvoutils
