// The plug-in's one logger: every subsystem writes through the host runtime kept here by the plug-in object's
// initialisation. Without a runtime nothing is written. Each line asks the runtime whether its level is enabled,
// then carries the level, the source file, the plug-in module's file name, the line, the qualified function name
// and the text.
#pragma once

#include <string>

#include "win32/types.h"

struct IPluginRuntime;

// Not reference-counted; set by initPlugin, cleared at unload.
void SetPluginRuntime(IPluginRuntime* runtime);

bool PluginLogEnabled(int level);
// function: a plain or qualified name, or a full signature (__PRETTY_FUNCTION__), reduced to "Class::name".
void PluginLog(int level, const char* sourceFile, int line, const char* function, const std::u16string& text);
void PluginLog(int level, const char* sourceFile, int line, const char* function, const std::string& text);
// Wide printf-style text (%s a wide string, %d an int), formatted only when the level is enabled.
void PluginLogFormat(int level, const char* sourceFile, int line, const char* function, const WCHAR* format, ...);

// "CMeetingPlugin::initPlugin" from "HRESULT CMeetingPlugin::initPlugin(IPluginRuntime*, IServiceLocator*)".
std::string QualifiedFunctionName(const char* function);

#define PLUGIN_LOG(level, text) PluginLog((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, (text))
#define PLUGIN_LOGF(level, ...) PluginLogFormat((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
