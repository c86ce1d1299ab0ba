/*
 * Carries named events with typed key/value data: createRecord supplies an empty-handed caller
 * with a record, the add methods fill it, and sendRecord takes it with the event's name.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API TelemetryRecord {
public:
    virtual ~TelemetryRecord();
    virtual void addNumber(std::string key, int32_t value) = 0;
    virtual void addString(std::string key, std::string value) = 0;
    // value: "true" or "false".
    virtual void addBoolean(std::string key, std::string value) = 0;
};

class RQF_API TelemetryService : public SolvaneService {
public:
    // typeName() gives "class RQFSolvane::TelemetryService", the exact string the factory needs to
    // find this service.
    RQF_SERVICE_TYPE_NAME(TelemetryService)
    virtual std::shared_ptr<TelemetryRecord> createRecord() = 0;
    virtual void sendRecord(std::shared_ptr<TelemetryRecord> record, std::string eventName) = 0;
};

}  // namespace RQFSolvane
