// The virtual screen: monitors, their work areas and DPI, and the metrics derived from them.
#include <algorithm>
#include <mutex>

#include <windows.h>

namespace {

// Starts as a single 1920 by 1080 monitor whose work area leaves out the bottom 40 rows.
struct Screen {
    std::mutex lock;
    std::vector<win32::Monitor> monitors{win32::Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, 96, true}};
};

Screen& S() {
    // Allocated once and not destroyed, so statics that are torn down late can still ask for the
    // screen.
    static Screen* screen = new Screen;
    return *screen;
}

// Monitor handles are 1-based indexes into the virtual screen.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

// Gives the shared area, or 0 when the rectangles only touch. A window from x 1900 to 2100 and 100
// high shares 20 by 100, or 2000, with a monitor that ends at 1920. The wide type keeps the
// product from overflowing.
long long Overlap(const RECT& a, const RECT& b) {
    long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// The squared distance is enough for comparing. Right and bottom edges lie outside, so x 1920 is 1
// away from a monitor that ends at 1920, and 0 means the point is really on it.
long long Distance(const RECT& r, POINT p) {
    long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// The first monitor marked primary wins, and without any mark the first in the list does.
size_t PrimaryIndex(const std::vector<win32::Monitor>& ms) {
    for (size_t i = 0; i < ms.size(); ++i) {
        if (ms[i].primary) return i;
    }
    return 0;
}

// Tries the largest overlap, then the monitor under the top left corner, and only then lets the
// flags decide.
HMONITOR Choose(const RECT& r, DWORD flags) {
    std::vector<win32::Monitor> ms = win32::VirtualScreen();
    if (ms.empty()) return nullptr;
    long long best = 0;
    size_t bestIndex = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        long long o = Overlap(ms[i].rect, r);
        // Strictly greater, so the earlier monitor wins a tie.
        if (o > best) {
            best = o;
            bestIndex = i;
        }
    }
    if (best > 0) return HandleOf(bestIndex);
    // A point or an empty rectangle lies on a monitor when its corner does.
    POINT corner{r.left, r.top};
    for (size_t i = 0; i < ms.size(); ++i) {
        if (Distance(ms[i].rect, corner) == 0) return HandleOf(i);
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(PrimaryIndex(ms));
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    size_t nearest = 0;
    long long nearestDistance = -1;
    for (size_t i = 0; i < ms.size(); ++i) {
        long long d = Distance(ms[i].rect, centre);
        // The starting value of -1 makes the first monitor the one to beat.
        if (nearestDistance < 0 || d < nearestDistance) {
            nearestDistance = d;
            nearest = i;
        }
    }
    return HandleOf(nearest);
}

}  // namespace

extern "C" {

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect) return nullptr;
    return Choose(*rect, flags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    // One pixel wide and high, so it overlaps exactly the monitor that holds the point.
    RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
    return Choose(r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r{};
    // A window that cannot be found has no place to measure from, so even the nearest flag falls
    // back to the primary monitor.
    if (!hwnd || !IsWindow(hwnd) || !GetWindowRect(hwnd, &r)) {
        if (flags == MONITOR_DEFAULTTONULL) return nullptr;
        std::vector<win32::Monitor> ms = win32::VirtualScreen();
        return ms.empty() ? nullptr : HandleOf(PrimaryIndex(ms));
    }
    return Choose(r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    // The caller must set cbSize first. A larger structure is accepted, but only the basic fields
    // are filled in.
    if (!info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    std::vector<win32::Monitor> ms = win32::VirtualScreen();
    uintptr_t index = reinterpret_cast<uintptr_t>(monitor);
    // With two monitors only the handles 1 and 2 pass. A handle kept from an earlier, larger
    // layout may fail here.
    if (index == 0 || index > ms.size()) return FALSE;
    const win32::Monitor& m = ms[index - 1];
    info->rcMonitor = m.rect;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID out, UINT) {
    if (action != SPI_GETWORKAREA || !out) return FALSE;
    std::vector<win32::Monitor> ms = win32::VirtualScreen();
    if (ms.empty()) return FALSE;
    *static_cast<RECT*>(out) = ms[PrimaryIndex(ms)].work;
    return TRUE;
}

int GetSystemMetrics(int index) {
    std::vector<win32::Monitor> ms = win32::VirtualScreen();
    if (ms.empty()) return 0;
    const RECT primary = ms[PrimaryIndex(ms)].rect;
    // Grows into the rectangle around all monitors. One spanning 0 to 1920 with another from -1280
    // to 0 gives a left edge of -1280 and a width of 3200, while the primary width stays 1920.
    RECT all = ms[0].rect;
    for (const win32::Monitor& m : ms) {
        all.left = std::min(all.left, m.rect.left);
        all.top = std::min(all.top, m.rect.top);
        all.right = std::max(all.right, m.rect.right);
        all.bottom = std::max(all.bottom, m.rect.bottom);
    }
    switch (index) {
        case SM_CXSCREEN: return primary.right - primary.left;
        case SM_CYSCREEN: return primary.bottom - primary.top;
        case SM_XVIRTUALSCREEN: return all.left;
        case SM_YVIRTUALSCREEN: return all.top;
        case SM_CXVIRTUALSCREEN: return all.right - all.left;
        case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
        case SM_CMONITORS: return static_cast<int>(ms.size());
        default: return 0;
    }
}

}  // extern "C"

namespace win32 {

void SetVirtualScreen(const std::vector<Monitor>& monitors) {
    std::lock_guard lock(S().lock);
    S().monitors = monitors;
    // A list without a primary monitor gets its first one marked. An empty list is accepted, and
    // the queries then answer null, FALSE or 0.
    if (!S().monitors.empty() &&
        std::none_of(S().monitors.begin(), S().monitors.end(), [](const Monitor& m) { return m.primary; })) {
        S().monitors.front().primary = true;
    }
}

// Hands out a copy, so callers work without the lock and a layout change cannot disturb them
// halfway.
std::vector<Monitor> VirtualScreen() {
    std::lock_guard lock(S().lock);
    return S().monitors;
}

}  // namespace win32
