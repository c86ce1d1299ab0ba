// The month calendar pop-up of the client's utility library: one process-wide object.
#pragma once

#include <functional>

#include "tkl/TklWindow.h"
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

    // Opens the month pop-up over the owner's top-level window: its top edge centred on anchor (the owner's client
    // coordinates), sized for dpi, showing the initial day's month with that day marked (today's without one).
    // A click on a day calls picked with that day (the initial day's time of day kept) and then closes the pop-up;
    // Esc, a click outside it (it loses activation) or the owner going close it without a pick. closed is called
    // once whenever the pop-up goes. A pop-up already open is closed first. Both run on the UI thread.
    void ShowCalendar(HWND owner, POINT* anchor, SYSTEMTIME* initialDay, QZ::TklDpi dpi,
                      std::function<void(SYSTEMTIME*)> picked, std::function<void()> closed);
    // Closes the pop-up opened for owner, without a pick (closed is called); nothing when none is open for it.
    void CloseCalendar(HWND owner);

    // What a test sees and does: the pop-up's window (null when none), the month it shows, the user moving a month
    // back or on with its arrows, clicking a day of the month shown or pressing Esc.
    HWND GetCalendarWindow() const { return m_hPopup; }
    void GetShownMonth(int& year, int& month) const;
    bool ClickArrow(bool next);
    bool ClickDay(int day);
    bool PressEscape();

private:
    CCalendarMgr() = default;
    friend struct CalendarPopup;
    void Close();

    IPluginRuntime* m_pRuntime = nullptr;
    int m_initializeCount = 0;
    HWND m_hPopup = nullptr;
    HWND m_hOwner = nullptr;
    SYSTEMTIME m_initial{};
    int m_year = 0, m_month = 0;
    int m_dpi = 96;
    bool m_closing = false;
    std::function<void(SYSTEMTIME*)> m_picked;
    std::function<void()> m_closed;
};
