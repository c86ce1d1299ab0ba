// The month calendar pop-up of the client's utility library: one process-wide object.
#pragma once

#include "win32/types.h"

#ifndef PLUGINUTILS_API
#define PLUGINUTILS_API __attribute__((visibility("default")))
#endif

struct IPluginRuntime;

class PLUGINUTILS_API CCalendarMgr {
public:
    static CCalendarMgr* GetInstance();

    // The runtime the pop-up logs through and takes its host objects from; null is accepted.
    void Initialize(IPluginRuntime* runtime);
    IPluginRuntime* GetRuntime() const { return m_pRuntime; }
    int InitializeCount() const { return m_initializeCount; }

    // One day back or on; the time of day is kept.
    void GetPrevDay(SYSTEMTIME& day);
    void GetNextDay(SYSTEMTIME& day);

private:
    CCalendarMgr() = default;
    IPluginRuntime* m_pRuntime = nullptr;
    int m_initializeCount = 0;
};
