#include "PluginLog.h"

#include <atomic>
#include <cstdarg>
#include <string>
#include <vector>

#include <windows.h>

#include "IPluginRuntime.h"
#include "StringHelper.h"

extern HINSTANCE g_hInstance;

namespace {
std::atomic<IPluginRuntime*> g_runtime{nullptr};

// A record's text fits the logger's line buffer with its terminating zero.
constexpr size_t kLineBuffer = 1024;

void AppendEscape(std::u16string& out, char16_t c) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    switch (c) {
        case u'\n': out += u"\\n"; return;
        case u'\r': out += u"\\r"; return;
        case u'\t': out += u"\\t"; return;
        default: break;
    }
    if (c <= 0xFF) {
        out += u"\\x";
    } else {
        out += u"\\u";
        out += kHex[(c >> 12) & 0xF];
        out += kHex[(c >> 8) & 0xF];
    }
    out += kHex[(c >> 4) & 0xF];
    out += kHex[c & 0xF];
}

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// Text from outside (a peer's address, a service's answer, a meeting's fields) keeps each record on one line: its
// control characters (line breaks included) are written as escapes, and the record ends where the line buffer
// does, never inside an escape or a surrogate pair.
std::u16string RecordText(const WCHAR* text) {
    std::u16string out;
    if (!text)
        return out;
    const size_t limit = kLineBuffer - 1;
    for (const WCHAR* p = text; *p; ++p) {
        const size_t before = out.size();
        if (IsControl(*p)) {
            AppendEscape(out, *p);
        } else if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            out += *p;
            out += *++p;
        } else {
            out += *p;
        }
        if (out.size() > limit) {
            out.resize(before);
            break;
        }
    }
    return out;
}

void Write(IPluginRuntime* runtime, int level, const char* sourceFile, int line, const char* function,
           const WCHAR* text) {
    // Taken for every line: the module may have been loaded under another name since the last one.
    WCHAR moduleName[MAX_PATH] = {0};
    GetModuleFileNameW(g_hInstance, moduleName, MAX_PATH);
    const std::string qualified = QualifiedFunctionName(function);
    const std::u16string record = RecordText(text);
    runtime->Log(level, sourceFile ? sourceFile : "", moduleName, line, qualified.c_str(), record.c_str());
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
    std::vector<WCHAR> buffer(kLineBuffer);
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
