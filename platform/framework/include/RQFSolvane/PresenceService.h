#pragma once

#include <string>

#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API PresenceService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(PresenceService)
    virtual bool hasCapability(int capability, std::string address) = 0;
    // 0: the contact may be sent meeting commands.
    virtual int getContactPolicy(int policy, std::string address) = 0;
    virtual bool getContactPolicyFlag(std::string address) = 0;
};

}  // namespace RQFSolvane
