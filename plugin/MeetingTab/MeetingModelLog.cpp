/*
 * Forwards the model's log lines to a runtime held in an atomic pointer; a line is dropped, before
 * its text is converted, when no runtime is set or its level is off.
 */
#include "MeetingModelLog.h"

#include <atomic>

#include "IPluginRuntime.h"
#include "StringHelper.h"

namespace {
std::atomic<IPluginRuntime*> g_runtime{nullptr};
}

void SetMeetingModelLogRuntime(IPluginRuntime* runtime) { g_runtime = runtime; }

void MeetingModelLog(int level, const char* function, int line, const std::string& text) {
    IPluginRuntime* runtime = g_runtime;
    if (!runtime || !runtime->IsLevelEnabled(level))
        return;
    const std::u16string wide = StringToWString(text);
    runtime->Log(level, "MeetingTab\\MeetingMgr", u"", line, function, wide.c_str());
}
