// Log lines of the meeting model and its cache, written through the plug-in's one logger.
#pragma once

#include <string>

#include "PluginLog.h"

#define MODEL_LOG(level, text) PluginLog((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, std::string(text))
