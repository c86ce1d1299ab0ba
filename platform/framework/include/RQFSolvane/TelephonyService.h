#pragma once

#include <memory>

#include "RQFSolvane/SolvaneService.h"
#include "SecureString.h"

namespace RQFSolvane {

class RQF_API CallAvailability {
public:
    virtual ~CallAvailability();
    virtual bool isCallEnabled() = 0;
};

class RQF_API TelephonyService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(TelephonyService)
    virtual std::shared_ptr<CallAvailability> getCallAvailability() = 0;
    // The number stays protected all the way; kind 2 is a call to a meeting room.
    virtual bool dial(const rqf::SecureString& number, int kind) = 0;
};

}  // namespace RQFSolvane
