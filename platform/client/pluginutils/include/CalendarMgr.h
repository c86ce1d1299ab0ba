// The month calendar pop-up of the client's utility library: one process-wide object.
#pragma once

#include <functional>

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

    // The month pop-up: shown beside owner at anchor (owner's client coordinates) on the initial day. picked is
    // called with the day the user chooses, closed when the pop-up goes away; both on the UI thread. A pop-up
    // still open is closed first.
    void ShowCalendar(HWND owner, POINT* anchor, SYSTEMTIME* initialDay, int dpi,
                      std::function<void(SYSTEMTIME*)> picked, std::function<void()> closed);

    // The pop-up as the user sees it, and the user's actions on it.
    struct Popup {
        bool open = false;
        HWND owner = nullptr;
        POINT anchor{};
        SYSTEMTIME initialDay{};
        int dpi = 96;
    };
    const Popup& GetPopup() const { return m_popup; }
    int ShowCount() const { return m_showCount; }
    // Picks the day: the pop-up reports it, then goes away.
    void PickDay(const SYSTEMTIME& day);
    // Goes away without a pick.
    void ClosePopup();

private:
    CCalendarMgr() = default;
    Popup m_popup;
    int m_showCount = 0;
    std::function<void(SYSTEMTIME*)> m_picked;
    std::function<void()> m_closed;
    IPluginRuntime* m_pRuntime = nullptr;
    int m_initializeCount = 0;
};
