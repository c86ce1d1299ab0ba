// Wide text at the host's interfaces; conversions to and from UTF-8 are libwin32's.
#pragma once

#include <string>

#include "win32/utf.h"

namespace host::utf {

inline std::u16string fromWide(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace host::utf
