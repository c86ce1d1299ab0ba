// The scheduler and the toast manager on the manual clock (UTC, Monday 2026-12-28), with the stand-in framework
// behind them and the stand-in host's notification interface receiving the toasts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "KelvoServiceProvider.h"
#include "MIReminderNotification.h"
#include "MINotificationManager.h"
#include "MeetingMgr.h"
#include "MeetingServiceHolder.h"
#include "PluginLog.h"
#include "fw/StandIns.h"
#include "ReminderMgr.h"
#include "StringHelper.h"
#include "StringTableSupport.h"
#include "SystemTime.h"
#include "fw/World.h"
#include "host/HostObjects.h"
#include "host/Runtime.h"
#include "win32/testing.h"

namespace reminders_test {

using testsupport::Time;

struct UtcZone {
    UtcZone() { win32::SetTimeZone("UTC"); }
};

// A meeting of the test day.
inline MeetingInfo Meeting(const std::u16string& id, int startHour, int startMinute, int endHour, int endMinute,
                           int type = 1) {
    MeetingInfo m;
    m.EventID = id;
    m.EventTitle = u"Title of " + id;
    m.HostEmail = u"bo@corp.example";
    m.EventType = type;
    // The date is fixed to the day on which the fixture's clock starts; a meeting on another day
    // would never come due within a TickUntil.
    m.StartTime = Time(2026, 12, 28, startHour, startMinute);
    m.EndTime = Time(2026, 12, 28, endHour, endMinute);
    // Derived from the id, so "m1" gives "key-m1", the text the tests pass to the scheduler's
    // start and end calls.
    m.MeetingKey = u"key-" + id;
    m.Location = u"Room 1";
    return m;
}

inline std::string Plain(const rqf::SecureString& s) {
    rqf::PlainTextBuffer buffer;
    s.GetPlainText(buffer);
    return buffer.CStr();
}

// Time moves when a test advances the clock or calls TickUntil, so every second is under the
// test's control. The scheduler and the toast manager come from GetInstance and are not owned
// here, while the clock, runtime, world and host are new for each test and have to be attached and
// detached around it.
class RemindersTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::RegisterStringTable();
        SetPluginRuntime(&runtime);
        world.telephony().setAvailability(true, false);
        CKelvoServiceProvider::getInstance()->SetServiceFactory(&world.serviceFactory());
        CMeetingServiceHolder::GetInstance()->SetServiceFactory(&world.serviceFactory());
        CMeetingMgr::GetInstance()->SetMeetingService(&world.meetingService());
        toasts.m_pRuntime = &runtime;
        toasts.SetNotificationHost(&host);
    }
    // Toasts are closed while the host is still attached to them; the host and the plug-in runtime
    // are then taken away because both end with this object.
    void TearDown() override {
        toasts.CloseAllNotifications();
        toasts.SetNotificationHost(nullptr);
        SetPluginRuntime(nullptr);
    }

    // A list can show a toast at once, so the time is noted here and not at the next tick, a
    // second later.
    void List(std::vector<MeetingInfo> meetings) {
        scheduler.UpdateReminderList(meetings);
        Note();
    }

    std::string Now() const {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        char text[40];
        // Zero padding makes text order equal time order within one day, which TickUntil relies
        // on.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
        return text;
    }

    // Every second until the local time reads h:m:s, as the tab's one-second timer does; the toasts' own timers
    // run as the loop does.
    void TickUntil(int h, int m, int s = 0) {
        char target[40];
        std::snprintf(target, sizeof target, "%02d:%02d:%02d", h, m, s);
        // A target already reached, or one past midnight, runs no tick at all. From 09:00:00,
        // TickUntil(9, 57) makes 57 * 60 = 3420 ticks, the last at 09:57:00.
        while (Now() < target) {
            clock.advance(std::chrono::seconds(1));
            Tick();
        }
    }
    void Tick() {
        scheduler.OnTimer();
        win32::PumpUntilIdle();
        Note();
    }
    // Records when each toast the host received was shown.
    void Note() {
        // Works because the host keeps closed toasts in its list: m_seen is the index of the first
        // one not yet recorded.
        for (; m_seen < host.toasts().size(); ++m_seen)
            shownAt.push_back(Now());
    }

    // The reminder toasts the host shows now.
    std::vector<const host::Toast*> Open() const {
        std::vector<const host::Toast*> open;
        for (const host::Toast& t : host.toasts())
            if (!t.closed)
                open.push_back(&t);
        return open;
    }
    std::shared_ptr<CMeetingReminderNotification> Toast(const std::string& eventId) {
        // Null when no toast of this type carries the event id, and also when the cast fails.
        for (const auto& [id, toast] : toasts.GetNotifications())
            if (toast->GetType() == 5 && toast->GetKey2() == eventId)
                return std::dynamic_pointer_cast<CMeetingReminderNotification>(toast);
        return nullptr;
    }
    // Tests compare the returned id to tell a toast that was kept from one closed and shown anew;
    // -1 stands for none.
    LONG IdOf(const std::string& eventId) {
        for (const auto& [id, toast] : toasts.GetNotifications())
            if (toast->GetType() == 5 && toast->GetKey2() == eventId)
                return id;
        return -1;
    }

    // Members are built in this order, so the zone is set before the clock and all that follows
    // it.
    UtcZone zone;
    win32::ManualClock clock{2026, 12, 28, 9, 0, 0};
    host::Runtime runtime;
    fw::World world;
    host::NotificationHost host;
    CMINotificationManager& toasts = *CMINotificationManager::GetInstance();
    CReminderMgr& scheduler = *CReminderMgr::GetInstance();
    std::vector<std::string> shownAt;

private:
    size_t m_seen = 0;
};

}  // namespace reminders_test
