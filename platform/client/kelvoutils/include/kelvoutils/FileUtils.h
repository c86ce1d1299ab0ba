// File and picture names of the client's utility library.
#pragma once

#include <string>

#include "kelvoutils/StringUtils.h"

namespace kelvoutils {

class KELVOUTILS_API FileUtils {
public:
    // The identifier under which the contact service hands out a contact's 64-pixel avatar.
    static std::string getMediumAvatar64Identifier();
};

}  // namespace kelvoutils
