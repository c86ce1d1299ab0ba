/*
 * Hands the comparison to kelvoutils, whose rules decide which strings are equal.
 */
#include "PLKCoreUtils/StringUtils.h"

#include "kelvoutils/StringUtils.h"

namespace PLKCoreUtils {

bool caseInsensitiveStringEquals(const std::u16string& a, const std::u16string& b) {
    return kelvoutils::caseInsensitiveStringEquals(a, b);
}

}  // namespace PLKCoreUtils
