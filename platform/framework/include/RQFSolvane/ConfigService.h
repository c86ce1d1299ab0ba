#pragma once

#include <memory>
#include <string>

#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API ConfigValue {
public:
    virtual ~ConfigValue();
    // May be empty: a key set to the empty text still has a value object.
    virtual std::u16string getValue() = 0;
};

class RQF_API ConfigService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(ConfigService)
    // Empty when the key is not set.
    virtual std::shared_ptr<ConfigValue> getConfig(std::u16string key) = 0;
    virtual bool setConfig(std::u16string key, std::u16string value) = 0;
};

}  // namespace RQFSolvane
