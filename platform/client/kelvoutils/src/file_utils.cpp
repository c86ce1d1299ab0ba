/*
 * Supplies one constant string, built afresh for the caller each time.
 */
#include "kelvoutils/FileUtils.h"

namespace kelvoutils {

std::string FileUtils::getMediumAvatar64Identifier() { return "avatar_medium_64"; }

}  // namespace kelvoutils
