// Files and folders of the signed-in user. Paths are in the client's form ("\" separators).
#pragma once

#include <string>

#include "PLKCoreUtils/PLKCoreUtilsApi.h"

namespace PLKCoreUtils {

class PLKCORE_API FileUtils {
public:
    // The user's local application-data folder, without a trailing separator.
    static std::string getUserLocalAppDir();
    static bool fileExists(const std::string& path);
    // Creates every missing folder above the file.
    static void createParentDirectory(const std::string& path);
};

}  // namespace PLKCoreUtils
