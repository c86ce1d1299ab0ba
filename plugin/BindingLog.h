// Log lines of the framework binding (configuration, services, contacts), written through the host runtime; nothing
// is written while no runtime is set.
#pragma once

#include <string>

struct IPluginRuntime;

void SetBindingLogRuntime(IPluginRuntime* runtime);
IPluginRuntime* GetBindingLogRuntime();
bool BindingLogEnabled(int level);
void BindingLog(int level, const char* sourceFile, int line, const char* function, const std::u16string& text);
void BindingLog(int level, const char* sourceFile, int line, const char* function, const std::string& text);
