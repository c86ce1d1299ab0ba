#include "MeetingModelLog.h"

void MeetingModelLog(int level, const char* function, int line, const std::string& text) {
    (void)level;
    (void)function;
    (void)line;
    (void)text;
}
