/*
 * Takes the length from the BSTR itself, after turning null away.
 */
#include "BSTRUtils.h"

#include <oleauto.h>

namespace pluginutils {

std::u16string BSTRUtils::toWideString(BSTR text) {
    if (!text)
        return std::u16string();
    return std::u16string(text, SysStringLen(text));
}

}  // namespace pluginutils
