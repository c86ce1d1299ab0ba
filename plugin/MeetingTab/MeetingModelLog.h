// Log lines of the meeting model and its cache, written through the host runtime's logger.
#pragma once

#include <string>

struct IPluginRuntime;

// The runtime the model logs through (not reference-counted); set by the plug-in object at initialisation, and
// cleared at unload. Without one nothing is logged.
void SetMeetingModelLogRuntime(IPluginRuntime* runtime);

void MeetingModelLog(int level, const char* function, int line, const std::string& text);

#define MODEL_LOG(level, text) MeetingModelLog((level), __FUNCTION__, __LINE__, (text))
