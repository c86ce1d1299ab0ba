// The client's protection of data at rest, scoped to the signed-in user: an authenticated cipher under a key that
// only this user can read. The context names what is protected and must match when the data is read back.
#pragma once

#include <string>
#include <vector>

#include "PLKCoreUtils/PLKCoreUtilsApi.h"
#include "SecureString.h"

namespace PLKCoreUtils {

class PLKCORE_API EncryptionUtils {
public:
    // True with the protected bytes in out (replacing what it held); false and out empty on failure.
    static bool encrypt(const std::string& context, rqf::SecureString plain, std::vector<unsigned char>& out);
    // The inverse: false when the bytes were not made by encrypt for this user and context.
    static bool decrypt(const std::string& context, const std::vector<unsigned char>& in, rqf::SecureString& out);

    // Stand-in control: the next encrypt call fails (and clears the switch).
    static void failNextCall();
};

}  // namespace PLKCoreUtils
