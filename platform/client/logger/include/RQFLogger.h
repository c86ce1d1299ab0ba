// The framework's logger library: named loggers and one write call. The stand-in keeps every line it is given so
// that a test can read what was written.
#pragma once

#include <string>
#include <vector>

#define RQFLOGGER_API __attribute__((visibility("default")))

struct RQFLoggerObject;
typedef RQFLoggerObject* RQFLoggerHandle;

// The same name gives the same logger.
RQFLOGGER_API RQFLoggerHandle RQFLogger_getLogger(const char* name);
// A null logger writes nothing.
RQFLOGGER_API void RQFLog(RQFLoggerHandle logger, int level, const char* sourceFile, int line, const char* function,
                          const std::string& message);

namespace rqflogger {

struct Line {
    std::string logger;
    int level = 0;
    std::string sourceFile;
    std::string function;
    std::string message;
};

// Every line written so far, oldest first.
RQFLOGGER_API std::vector<Line> lines();
RQFLOGGER_API void clearLines();

}  // namespace rqflogger
