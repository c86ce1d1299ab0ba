// Log lines of the framework binding (configuration, services, contacts), written through the plug-in's one
// logger; nothing is written while no runtime is set.
#pragma once

#include <string>

#include "PluginLog.h"

inline bool BindingLogEnabled(int level) { return PluginLogEnabled(level); }
inline void BindingLog(int level, const char* sourceFile, int line, const char* function, const std::u16string& text) {
    PluginLog(level, sourceFile, line, function, text);
}
inline void BindingLog(int level, const char* sourceFile, int line, const char* function, const std::string& text) {
    PluginLog(level, sourceFile, line, function, text);
}
