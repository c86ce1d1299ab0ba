// The polymorphic base of every framework service.
#pragma once

#define RQF_API __attribute__((visibility("default")))

namespace RQFSolvane {

class RQF_API SolvaneService {
public:
    virtual ~SolvaneService();
};

}  // namespace RQFSolvane
