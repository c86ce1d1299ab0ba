// BSTR helpers of the plug-in utility library.
#pragma once

#include <string>

#include "win32/types.h"

#define PLUGINUTILS_BSTR_API __attribute__((visibility("default")))

namespace pluginutils {

class PLUGINUTILS_BSTR_API BSTRUtils {
public:
    // The BSTR's characters over its recorded length (embedded NULs kept); "" for null.
    static std::u16string toWideString(BSTR text);
};

}  // namespace pluginutils
