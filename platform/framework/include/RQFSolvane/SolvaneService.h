// The polymorphic bases of the framework: services, business objects and the events they report.
#pragma once

#include <string>

#define RQF_API __attribute__((visibility("default")))

// Each service type names itself the way the factory knows it: "class RQFSolvane::" and the class name.
// The name is spelled out rather than taken from the run-time type information, which is mangled on this system.
#define RQF_SERVICE_TYPE_NAME(Name) \
    static const char* typeName() { return "class RQFSolvane::" #Name; }

namespace RQFSolvane {

class RQF_API SolvaneService {
public:
    virtual ~SolvaneService();
};

// A framework object with an identity (conversations, meetings, contacts).
class RQF_API SolvaneBusinessObject {
public:
    virtual ~SolvaneBusinessObject();
    virtual std::string getId() = 0;
};

// What a service reports with a failure; the plug-in only passes it on.
class RQF_API ServiceEvent {
public:
    virtual ~ServiceEvent();
};

}  // namespace RQFSolvane
