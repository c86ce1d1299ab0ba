// Log lines of the meeting model and its cache, written through the host runtime's logger.
#pragma once

#include <string>

void MeetingModelLog(int level, const char* function, int line, const std::string& text);

#define MODEL_LOG(level, text) MeetingModelLog((level), __FUNCTION__, __LINE__, (text))
