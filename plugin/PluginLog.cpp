#include "PluginLog.h"

#include <atomic>
#include <cstdarg>
#include <vector>

#include <windows.h>

#include "IPluginRuntime.h"
#include "StringHelper.h"

extern HINSTANCE g_hInstance;

namespace {
std::atomic<IPluginRuntime*> g_runtime{nullptr};

void Write(IPluginRuntime* runtime, int level, const char* sourceFile, int line, const char* function,
           const WCHAR* text) {
    // Taken for every line: the module may have been loaded under another name since the last one.
    WCHAR moduleName[MAX_PATH] = {0};
    GetModuleFileNameW(g_hInstance, moduleName, MAX_PATH);
    const std::string qualified = QualifiedFunctionName(function);
    runtime->Log(level, sourceFile ? sourceFile : "", moduleName, line, qualified.c_str(), text);
}
}  // namespace

void SetPluginRuntime(IPluginRuntime* runtime) { g_runtime = runtime; }

bool PluginLogEnabled(int level) {
    IPluginRuntime* runtime = g_runtime;
    return runtime && runtime->IsLevelEnabled(level);
}

void PluginLog(int level, const char* sourceFile, int line, const char* function, const std::u16string& text) {
    IPluginRuntime* runtime = g_runtime;
    if (!runtime || !runtime->IsLevelEnabled(level))
        return;
    Write(runtime, level, sourceFile, line, function, text.c_str());
}

void PluginLog(int level, const char* sourceFile, int line, const char* function, const std::string& text) {
    IPluginRuntime* runtime = g_runtime;
    if (!runtime || !runtime->IsLevelEnabled(level))
        return;
    const std::u16string wide = StringToWString(text);
    Write(runtime, level, sourceFile, line, function, wide.c_str());
}

void PluginLogFormat(int level, const char* sourceFile, int line, const char* function, const WCHAR* format, ...) {
    IPluginRuntime* runtime = g_runtime;
    if (!runtime || !format || !runtime->IsLevelEnabled(level))
        return;
    std::vector<WCHAR> buffer(1024);
    va_list args;
    va_start(args, format);
    int written = _vsnwprintf(buffer.data(), buffer.size() - 1, format, args);
    va_end(args);
    // -1: the text did not fit and the buffer holds as much of it as fits; the line is cut there.
    if (written < 0)
        written = static_cast<int>(buffer.size() - 1);
    buffer[std::min<size_t>(static_cast<size_t>(written), buffer.size() - 1)] = 0;
    Write(runtime, level, sourceFile, line, function, buffer.data());
}

std::string QualifiedFunctionName(const char* function) {
    if (!function)
        return {};
    std::string s = function;
    // Drop the parameter list (the first '(' outside template brackets) and anything after it.
    int depth = 0;
    size_t end = s.size();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (s[i] == '(' && depth == 0) {
            end = i;
            break;
        }
    }
    s.erase(end);
    // Drop the return type: what comes before the last space outside template brackets.
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (s[i] == ' ' && depth == 0)
            start = i + 1;
    }
    return s.substr(start);
}
