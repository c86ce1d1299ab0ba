// UTF-8 <-> UTF-16 for the stand-ins' own text (paths, records, layout attributes), with the code page's
// rules: an invalid UTF-8 sequence or a lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

namespace win32 {

W32_API std::u16string Utf8ToUtf16(std::string_view utf8);
W32_API std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace win32
