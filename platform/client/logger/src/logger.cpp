/*
 * Keeps the named loggers and the lines they write in one process-wide state behind a single
 * mutex. The map owns the logger objects and nothing here erases them, so a handle stays valid for
 * the life of the process. RQFLog copies the logger's name into the line, and lines() returns a
 * copy made under the lock.
 */
#include "RQFLogger.h"

#include <map>
#include <memory>
#include <mutex>

struct RQFLoggerObject {
    std::string name;
};

namespace {
struct State {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<RQFLoggerObject>> loggers;
    std::vector<rqflogger::Line> lines;
};

State& state() {
    static State* s = new State();  // outlives every module that still logs while the process ends
    return *s;
}
}  // namespace

RQFLoggerHandle RQFLogger_getLogger(const char* name) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A null name shares the logger of the empty name. The reference is to the map's slot, so
    // filling it registers the logger.
    std::unique_ptr<RQFLoggerObject>& logger = s.loggers[name ? name : ""];
    if (!logger)
        logger = std::make_unique<RQFLoggerObject>(RQFLoggerObject{name ? name : ""});
    return logger.get();
}

void RQFLog(RQFLoggerHandle logger, int level, const char* sourceFile, int, const char* function,
            const std::string& message) {
    if (!logger)
        return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.push_back({logger->name, level, sourceFile ? sourceFile : "", function ? function : "", message});
}

namespace rqflogger {

std::vector<Line> lines() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lines;
}

void clearLines() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

}  // namespace rqflogger
