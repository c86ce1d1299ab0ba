// A signed-in meeting service on the stand-in framework, with the event sink and the master callback wired as the
// plug-in wires them, and stand-in tab windows that record the tab messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "BindingLog.h"
#include "KelvoServiceProvider.h"
#include "MeetingObserver.h"
#include "MeetingService.h"
#include "MeetingServiceCallback.h"
#include "MeetingSink.h"
#include "MeetingTimer.h"
#include "ScratchFolder.h"
#include "UIThreadHandOver.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "fw/World.h"
#include "host/Runtime.h"
#include "win32/testing.h"

namespace events_test {

struct Received {
    UINT msg = 0;
    WPARAM wParam = 0;
    std::u16string text;  // the event id a message names, copied while it was valid
    std::thread::id thread;
};

// A window that behaves towards the sink and the timer as the Meetings tab does: it registers with the sink,
// forgets itself at WM_DESTROY, forwards WM_TIMER and answers the account-dialog question.
class TabWindow {
public:
    explicit TabWindow(IObserver* sink = nullptr, IMeetingTimer* timer = nullptr) : m_sink(sink), m_timer(timer) {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &TabWindow::Proc;
            wc.lpszClassName = u"EventsTabWindow";
            RegisterClassExW(&wc);
            registered = true;
        }
        m_hwnd = CreateWindowExW(0, u"EventsTabWindow", u"tab", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        windows()[m_hwnd] = this;
        if (m_sink)
            m_sink->Register(m_hwnd);
    }
    ~TabWindow() { destroy(); }
    TabWindow(const TabWindow&) = delete;
    TabWindow& operator=(const TabWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    void destroy() {
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
    }

    std::vector<UINT> messages() const {
        std::vector<UINT> out;
        for (auto& r : received)
            out.push_back(r.msg);
        return out;
    }
    size_t count(UINT msg) const {
        size_t n = 0;
        for (auto& r : received)
            n += r.msg == msg;
        return n;
    }
    // The first message of that number, or null.
    const Received* find(UINT msg) const {
        for (auto& r : received)
            if (r.msg == msg)
                return &r;
        return nullptr;
    }
    size_t timerCount(UINT_PTR id) const {
        size_t n = 0;
        for (auto& r : received)
            n += r.msg == WM_TIMER && r.wParam == id;
        return n;
    }

    std::vector<Received> received;
    LRESULT accountAnswer = 1;                 // the account state after the account dialog
    bool unregisterOnDestroy = true;           // the tab forgets its window at WM_DESTROY
    std::function<void(UINT, WPARAM)> onMessage;  // runs inside the handler (a send waits for it)

private:
    static std::map<HWND, TabWindow*>& windows() {
        static std::map<HWND, TabWindow*> s_windows;
        return s_windows;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto it = windows().find(hwnd);
        if (it == windows().end())
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        TabWindow& self = *it->second;
        if (msg == WM_DESTROY) {
            if (self.m_sink && self.unregisterOnDestroy)
                self.m_sink->Unregister(hwnd);
            return 0;
        }
        if (msg == WM_NCDESTROY) {
            windows().erase(it);
            return 0;
        }
        const bool tabMessage = msg >= WM_MEETING_DAY_CHANGED && msg <= WM_MEETING_CALENDAR_CLOSED;
        if (!tabMessage && msg != WM_TIMER)
            return DefWindowProcW(hwnd, msg, wParam, lParam);

        Received r{msg, wParam, {}, std::this_thread::get_id()};
        if ((msg == WM_MEETING_IN_PROGRESS || msg == WM_MEETING_NOT_IN_PROGRESS) && wParam)
            r.text = reinterpret_cast<const WCHAR*>(wParam);
        if (msg == WM_MEETING_SELECT_NEXT && wParam) {
            auto id = TakeSelectNextEventId(wParam);
            r.text = id.get();
        }
        self.received.push_back(r);
        if (self.onMessage)
            self.onMessage(msg, wParam);
        if (msg == WM_TIMER && self.m_timer)
            self.m_timer->OnTimer(wParam);
        if (msg == WM_MEETING_SHOW_ACCOUNT_DLG)
            return self.accountAnswer;
        return 0;
    }

    IObserver* m_sink;
    IMeetingTimer* m_timer;
    HWND m_hwnd = nullptr;
};

struct UtcZone {
    UtcZone() { win32::SetTimeZone("UTC"); }
};

class EventsTest : public ::testing::Test {
protected:
    EventsTest() {
        // A list of today goes to the cache under the user's folders: these are the test's own.
        win32::SetShellFolderRoot(m_root.path().string());
        SetPluginRuntime(&runtime);
        // As the plug-in's initialisation does on the user-interface thread.
        CUIThreadHandOver::Start();
        // As the plug-in's initialisation hands the factory over.
        CKelvoServiceProvider::GetInstance()->SetServiceFactory(&world.serviceFactory());
        master.AddMeetingObserver(&sink);
    }
    ~EventsTest() override {
        CUIThreadHandOver::Stop();
        SetPluginRuntime(nullptr);
    }

    // Lines logged since the last call whose text contains the filter.
    std::vector<std::string> newLogLines(const std::string& filter) {
        std::vector<std::string> out;
        auto lines = runtime.logLines();
        for (size_t i = m_linesSeen; i < lines.size(); ++i) {
            std::string text = lines[i].textUtf8();
            if (text.find(filter) != std::string::npos)
                out.push_back(text);
        }
        m_linesSeen = lines.size();
        return out;
    }

    // Runs the loop until nothing is left; framework deliveries come through it too, and a worker's through the
    // hand-over.
    void pump() {
        do
            world.dispatcher().waitForWorker();
        while (win32::PumpUntilIdle() > 0);
    }

    // Sign-in as the plug-in object does it.
    void signIn() {
        service = std::make_shared<CMeetingService>(&world.serviceFactory());
        service->AddObserver(&sink);
        service->SetCallback(&master);
        service->Initialize();
        pump();
    }

    void signOut() {
        service->SetCallback(nullptr);
        service->Uninitialize();
        pump();
    }

    // Advances the manual clock in steps, running what falls due at each.
    void advance(std::chrono::milliseconds by, std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
        for (auto done = std::chrono::milliseconds(0); done < by; done += step) {
            clock.advance(step);
            pump();
        }
    }

    size_t m_linesSeen = 0;
    testsupport::ScratchFolder m_root{"kelvo-events"};
    host::Runtime runtime;
    UtcZone zone;
    win32::ManualClock clock{2026, 12, 28, 9, 0, 0};
    fw::World world;
    fw::MeetingEvents events{world};
    CMeetingSink sink{&world.serviceFactory()};
    CMeetingServiceCallback master;
    std::shared_ptr<CMeetingService> service;
};

}  // namespace events_test
