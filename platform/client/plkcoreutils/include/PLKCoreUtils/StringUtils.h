/*
 * Declares a comparison of UTF-16 text that disregards case.
 */
#pragma once

#include <string>

#include "PLKCoreUtils/PLKCoreUtilsApi.h"

namespace PLKCoreUtils {

PLKCORE_API bool caseInsensitiveStringEquals(const std::u16string& a, const std::u16string& b);

}  // namespace PLKCoreUtils
