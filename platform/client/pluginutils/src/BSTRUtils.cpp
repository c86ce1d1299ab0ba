#include "BSTRUtils.h"

#include <cstring>

namespace pluginutils {

std::u16string BSTRUtils::toWideString(BSTR text) {
    if (!text)
        return std::u16string();
    // The byte length sits in the 32 bits before the characters.
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return std::u16string(text, bytes / sizeof(WCHAR));
}

}  // namespace pluginutils
