/*
 * Provides two text helpers: a bounded copy that terminates any non-empty buffer, and an
 * upper-casing copy that changes only a to z and leaves other units alone.
 */
#include "core_internal.h"

namespace w32core {

size_t CopyTruncated(std::u16string_view text, LPWSTR out, size_t size) {
    if (!out || size == 0) return 0;
    // One unit is kept for the NUL: size 4 takes at most 3 units of text.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(out, n);
    out[n] = 0;
    return n;
}

std::u16string UpperAscii(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

}  // namespace w32core
