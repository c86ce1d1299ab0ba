// Client paths use "\" as separator; here they name files of the local file system.
#pragma once

#include <string>

namespace PLKCoreUtils {

std::string MapClientPath(const std::string& path);

}  // namespace PLKCoreUtils
