// Wide printf with the Windows C run-time's conventions (%s wide, %S narrow, %I64d, %ld 32-bit).
// Numbers are written by the narrow C formatter in the "C" locale's shape and widened; strings and
// characters are padded here, counting UTF-16 units.
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "text_internal.h"
#include "win32/text.h"

namespace {

// The argument size chosen by the prefix. It decides which type va_arg reads, so a wrong value
// here would also misread the arguments that follow.
enum class Size { Default, Char, Short, Long32, Long64, LongDouble, Wide };

// One parsed conversion. A width or precision of -1 means none was given, which differs from an
// explicit precision of 0. Left alignment is kept twice: as '-' in flags for the narrow formatter,
// and as leftAlign for Pad.
struct Field {
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    bool leftAlign = false;
};

// Each flag once, so a rebuilt narrow format stays short.
void AddFlag(Field& field, char flag) {
    if (field.flags.find(flag) == std::string::npos)
        field.flags += flag;
}

// Fills up to the width and never cuts: a width of 5 with "ab" adds three spaces, before the text
// or after it when left-aligned, while a longer body goes out whole.
void Pad(std::u16string& out, const std::u16string& body, const Field& field, bool zeroPad = false) {
    size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
    if (body.size() >= width) {
        out += body;
        return;
    }
    size_t fill = width - body.size();
    if (field.leftAlign) {
        out += body;
        out.append(fill, u' ');
    } else {
        out.append(fill, zeroPad ? u'0' : u' ');
        out += body;
    }
}

void AppendAscii(std::u16string& out, const char* s, size_t n) {
    // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended into a
    // 0xFFxx unit.
    for (size_t i = 0; i < n; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(s[i]));
}

// A number through the narrow formatter: rebuilds "%<flags><width>.<precision><conv>" for one value.
template <typename T>
bool AppendNumber(std::u16string& out, const Field& field, const char* lengthModifier, char conv, T value) {
    // Flags "-", width 8, precision 3 and 'd' rebuild "%-8.3d". With at most five distinct flags,
    // and width and precision capped at seven digits each, the result stays far below 64
    // characters. The length modifier must match T, because value is passed on as a variadic
    // argument.
    char f[64];
    int at = std::snprintf(f, sizeof f, "%%%s", field.flags.c_str());
    if (field.width >= 0)
        at += std::snprintf(f + at, sizeof f - static_cast<size_t>(at), "%d", field.width);
    if (field.precision >= 0)
        at += std::snprintf(f + at, sizeof f - static_cast<size_t>(at), ".%d", field.precision);
    std::snprintf(f + at, sizeof f - static_cast<size_t>(at), "%s%c", lengthModifier, conv);
    char small[128];
    // snprintf returns the full length even when it had to cut the output. A width of 200 returns
    // 200, so the text is formatted again into a string with room for 201 characters, and the NUL
    // is then trimmed off.
    int n = std::snprintf(small, sizeof small, f, value);
    if (n < 0)
        return false;
    std::string text;
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::snprintf(text.data(), text.size(), f, value);
        text.resize(static_cast<size_t>(n));
    }
    // Whatever the process locale, the decimal point is '.'.
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0 && *point) {
        // The separator may be longer than one byte, so it is searched for and replaced as a
        // string: "3,5" becomes "3.5".
        size_t at = text.find(point);
        if (at != std::string::npos)
            text.replace(at, std::strlen(point), ".");
    }
    AppendAscii(out, text.data(), text.size());
    return true;
}

// Walks the format once and takes arguments in the order width, precision, value. False means a
// malformed or refused format; out may then hold partial text, which the callers discard.
bool Format(std::u16string& out, const WCHAR* format, va_list args) {
    const WCHAR* p = format;
    while (*p) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            ++p;
            continue;
        }
        Field field;
        // Flags may come in any order and may repeat. Since '0' is taken here, "%08d" gives the
        // flag '0' and a width of 8.
        for (;; ++p) {
            if (*p == u'-') {
                field.leftAlign = true;
                AddFlag(field, '-');
            } else if (*p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
                AddFlag(field, static_cast<char>(*p));
            } else {
                break;
            }
        }
        if (*p == u'*') {
            field.width = va_arg(args, int);
            // A negative width from the arguments means left alignment with its absolute value: -6
            // acts as "-" with width 6. INT_MIN has no positive counterpart, so it becomes INT_MAX
            // and fails the limit just below.
            if (field.width < 0) {
                field.leftAlign = true;
                AddFlag(field, '-');
                field.width = field.width == INT_MIN ? INT_MAX : -field.width;
            }
            if (field.width > 1000000)
                return false;
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                // The first digit replaces the -1 marker: "12" goes from 1 to 12. Checking the
                // limit after each digit stops the multiplication before an int can overflow.
                field.width = (field.width < 0 ? 0 : field.width) * 10 + (*p - u'0');
                if (field.width > 1000000)
                    return false;
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            // A dot without digits means precision 0, so "%.s" prints no characters.
            field.precision = 0;
            if (*p == u'*') {
                field.precision = va_arg(args, int);
                if (field.precision < 0)
                    field.precision = -1;  // a negative precision counts as none
                if (field.precision > 1000000)
                    return false;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    field.precision = field.precision * 10 + (*p - u'0');
                    if (field.precision > 1000000)
                        return false;
                    ++p;
                }
            }
        }
        // Size prefixes of the Windows run-time: h, hh, l (32-bit), ll, w, L, I, I32, I64, z, t, j.
        if (p[0] == u'h' && p[1] == u'h') {
            field.size = Size::Char;
            p += 2;
        } else if (*p == u'h') {
            field.size = Size::Short;
            ++p;
        } else if (p[0] == u'l' && p[1] == u'l') {
            field.size = Size::Long64;
            p += 2;
        } else if (*p == u'l' || *p == u'w') {
            // Both are read as 32-bit values by the integer conversions. They stay apart from
            // Default because either one turns %C and %S into wide conversions.
            field.size = *p == u'w' ? Size::Wide : Size::Long32;
            ++p;
        } else if (*p == u'L') {
            field.size = Size::LongDouble;
            ++p;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            field.size = Size::Long64;
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            field.size = Size::Long32;
            p += 3;
        } else if (*p == u'I' || *p == u'z' || *p == u't' || *p == u'j') {
            field.size = Size::Long64;
            ++p;
        }
        // A format that ends inside a conversion, such as "%5", is refused; stepping over the NUL
        // would run past the string.
        const WCHAR conv = *p;
        if (!conv)
            return false;
        ++p;
        switch (conv) {
            case u'd':
            case u'i': {
                if (field.size == Size::Long64) {
                    AppendNumber(out, field, "ll", 'd', va_arg(args, long long));
                } else {
                    // Everything but Long64 is read as an int, including %ld, so a caller must not
                    // pass a 64-bit long there. Short and char arguments arrive promoted to int
                    // and are cut back afterwards: %hd prints 65537 as 1, and %hhd prints 255 as
                    // -1.
                    int v = va_arg(args, int);
                    if (field.size == Size::Short)
                        v = static_cast<short>(v);
                    else if (field.size == Size::Char)
                        v = static_cast<signed char>(v);
                    AppendNumber(out, field, "", 'd', v);
                }
                break;
            }
            case u'u':
            case u'o':
            case u'x':
            case u'X': {
                const char c = static_cast<char>(conv);
                if (field.size == Size::Long64) {
                    AppendNumber(out, field, "ll", c, va_arg(args, unsigned long long));
                } else {
                    // The same narrowing without a sign: %hhx of -1 prints ff.
                    unsigned v = va_arg(args, unsigned);
                    if (field.size == Size::Short)
                        v = static_cast<unsigned short>(v);
                    else if (field.size == Size::Char)
                        v = static_cast<unsigned char>(v);
                    AppendNumber(out, field, "", c, v);
                }
                break;
            }
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
            case u'a':
            case u'A': {
                const char c = static_cast<char>(conv);
                // The L prefix must select long double exactly, as its size and passing differ
                // from double. A float argument has already been promoted to double.
                if (field.size == Size::LongDouble)
                    AppendNumber(out, field, "L", c, va_arg(args, long double));
                else
                    AppendNumber(out, field, "", c, va_arg(args, double));
                break;
            }
            case u'p': {
                // Windows writes a pointer as its hexadecimal digits, upper case, zero-filled.
                char digits[32];
                // The digit count follows the pointer size: with 8-byte pointers, 0x1F prints as
                // 000000000000001F. Of the parsed options only width and left alignment apply.
                int n = std::snprintf(digits, sizeof digits, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                                      static_cast<unsigned long long>(
                                          reinterpret_cast<uintptr_t>(va_arg(args, void*))));
                std::u16string body;
                AppendAscii(body, digits, static_cast<size_t>(n));
                Pad(out, body, field);
                break;
            }
            case u'c':
            case u'C': {
                // The prefix wins over the letter: h makes both letters narrow, l or w makes both
                // wide. Without one of these, %c is wide and %C narrow.
                bool narrow = field.size == Size::Short || (conv == u'C' && field.size != Size::Long32 &&
                                                           field.size != Size::Wide);
                // Both kinds of character arrive promoted to int and are cut to a byte or a UTF-16
                // unit below.
                int v = va_arg(args, int);
                std::u16string body;
                if (narrow) {
                    unsigned char byte = static_cast<unsigned char>(v);
                    w32text::DecodeUtf8(&byte, 1, body);
                } else {
                    body += static_cast<char16_t>(v);
                }
                Pad(out, body, field);
                break;
            }
            case u's':
            case u'S': {
                // The same choice as for characters: %hs is narrow, %ls and %ws are wide, and a
                // bare %S is narrow.
                bool narrow = field.size == Size::Short ||
                              (conv == u'S' && field.size != Size::Long32 && field.size != Size::Wide);
                std::u16string body;
                if (narrow) {
                    const char* s = va_arg(args, const char*);
                    if (!s)
                        s = "(null)";
                    // The precision is tested before s[n] is read, so a string without a NUL is
                    // fine if the precision stays within its buffer. It counts bytes here, before
                    // decoding, and UTF-16 units in the wide branch. It also cuts the null text:
                    // "%.3s" prints "(nu".
                    size_t n = 0;
                    while ((field.precision < 0 || n < static_cast<size_t>(field.precision)) && s[n])
                        ++n;
                    w32text::DecodeUtf8(reinterpret_cast<const unsigned char*>(s), n, body);
                } else {
                    const WCHAR* s = va_arg(args, const WCHAR*);
                    if (!s)
                        s = u"(null)";
                    size_t n = 0;
                    while ((field.precision < 0 || n < static_cast<size_t>(field.precision)) && s[n])
                        ++n;
                    body.assign(s, n);
                }
                // The width is applied after decoding, so it counts UTF-16 units for narrow
                // strings too.
                Pad(out, body, field);
                break;
            }
            default:
                // %n and unknown conversions are refused, as the checked run-time does.
                return false;
        }
    }
    return true;
}

// Formats from a copy of args, so that a caller may pass the same list again (measure, then write).
bool FormatFromCopy(std::u16string& out, const WCHAR* format, va_list args) {
    va_list copy;
    // Format uses up the list it is given, and reading a consumed va_list again is undefined.
    va_copy(copy, args);
    bool ok = Format(out, format, copy);
    va_end(copy);
    return ok;
}

}  // namespace

extern "C" {

// Returns the length without the NUL, or -1 if the text doesn't fit. With count 5, "hi" returns 2
// and is terminated, "hello" returns 5 with no NUL, and "hello!" stores its first five units and
// returns -1. A null buffer is accepted only with count 0.
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    if (!format || (!buffer && count > 0))
        return -1;
    std::u16string text;
    if (!FormatFromCopy(text, format, args))
        return -1;
    if (text.size() > count) {
        if (count > 0)
            std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
        return -1;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    if (text.size() < count)
        buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

// Measures without writing. The result leaves out the NUL, so a buffer for the text needs one unit
// more.
int _vscwprintf(const WCHAR* format, va_list args) {
    if (!format)
        return -1;
    std::u16string text;
    return FormatFromCopy(text, format, args) ? static_cast<int>(text.size()) : -1;
}

int _scwprintf(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vscwprintf(format, args);
    va_end(args);
    return n;
}

// Unlike _vsnwprintf, this leaves a terminated buffer on success and an empty string when
// formatting fails or the text doesn't fit. Null arguments or size 0 return -1 with nothing
// written.
int vswprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, va_list args) {
    if (!buffer || size == 0 || !format)
        return -1;
    int n = _vsnwprintf(buffer, size, format, args);
    // A length equal to size means the text fitted but its NUL did not, which counts as failure.
    // With size 5, "hell" returns 4 while "hello" empties the buffer and returns -1.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = 0;
        return -1;
    }
    return n;
}

int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
