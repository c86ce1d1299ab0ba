/*
 * Passes log lines to one shared runtime and drops them while none is set or their level is off;
 * narrow text is widened first.
 */
#include "BindingLog.h"

#include <atomic>

#include "IPluginRuntime.h"
#include "StringHelper.h"

namespace {
std::atomic<IPluginRuntime*> g_runtime{nullptr};
}

void SetBindingLogRuntime(IPluginRuntime* runtime) { g_runtime = runtime; }

IPluginRuntime* GetBindingLogRuntime() { return g_runtime; }

bool BindingLogEnabled(int level) {
    // One read into a local keeps the null test and the call on the same pointer if another thread
    // swaps the runtime.
    IPluginRuntime* runtime = g_runtime;
    return runtime && runtime->IsLevelEnabled(level);
}

void BindingLog(int level, const char* sourceFile, int line, const char* function, const std::u16string& text) {
    IPluginRuntime* runtime = g_runtime;
    if (!runtime || !runtime->IsLevelEnabled(level))
        return;
    runtime->Log(level, sourceFile, u"", line, function, text.c_str());
}

void BindingLog(int level, const char* sourceFile, int line, const char* function, const std::string& text) {
    if (!BindingLogEnabled(level))
        return;
    BindingLog(level, sourceFile, line, function, StringToWString(text));
}
