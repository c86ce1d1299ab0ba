// A window class for the window-manager tests: DefWindowProcW unless a test hooks a message.
#pragma once

#include <windows.h>

#include <win32/testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace w32test {

// Per window: return true (with a result) to handle a message instead of DefWindowProcW.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

inline std::map<HWND, Hook>& Hooks() {
    static std::map<HWND, Hook> hooks;
    return hooks;
}
inline Hook& CreationHook() {
    static Hook hook;
    return hook;
}

inline LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    auto it = Hooks().find(hwnd);
    if (it != Hooks().end() && it->second && it->second(hwnd, msg, wParam, lParam, r)) return r;
    if (it == Hooks().end() && CreationHook() && CreationHook()(hwnd, msg, wParam, lParam, r)) return r;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A hook that paints as a window does: between BeginPaint and EndPaint it fills box with the colour of the moment.
inline Hook FillPainter(std::function<COLORREF()> colour, RECT box) {
    return [colour = std::move(colour), box](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(colour());
        FillRect(dc, &box, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        r = 0;
        return true;
    };
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestProc;
        wc.cbWndExtra = 16;
        wc.hInstance = nullptr;
        wc.lpszClassName = u"W32Test";
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    void TearDown() override {
        for (HWND h : win32::LiveWindows()) DestroyWindow(h);
        Hooks().clear();
        CreationHook() = nullptr;
        win32::StopMessageLog();
        win32::ClearMessageLog();
        win32::ClearModalScripts();
        UnregisterClassW(u"W32Test", nullptr);
    }

    HWND Top(int x = 0, int y = 0, int w = 300, int h = 200, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr) {
        return CreateWindowExW(0, u"W32Test", u"top", style, x, y, w, h, owner, nullptr, nullptr, nullptr);
    }
    HWND Child(HWND parent, int id, int x = 0, int y = 0, int w = 50, int h = 20, DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, u"W32Test", u"child", WS_CHILD | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    // The logged messages whose number is one of msgs, as (hwnd, msg) pairs.
    static std::vector<std::pair<HWND, UINT>> Only(std::initializer_list<UINT> msgs) {
        std::vector<std::pair<HWND, UINT>> out;
        for (const win32::LoggedMessage& m : win32::MessageLog()) {
            if (std::find(msgs.begin(), msgs.end(), m.msg) != msgs.end()) out.emplace_back(m.hwnd, m.msg);
        }
        return out;
    }
};

}  // namespace w32test
