/*
 * Gives each control id a child window that paints either the names of the chosen attendees or a
 * hint. createSearchControl makes the window and stores its state under the id. setSelection and
 * picked turn attendees into names and pass them to show, which files them by window handle and
 * invalidates the window. The next paint message reads them back from that map, so the map is the
 * one link between the host object and the window procedure. Destroying the window drops its
 * names.
 */
#include "host/SearchControlHost.h"

#include <algorithm>
#include <map>

#include "win32/utf.h"

namespace host {

namespace {

constexpr const char16_t* kSearchControlClass = u"KelvoHostSearchControl";

// The field as the client draws it, at 96 dpi: a bordered white box, the attendees it holds as light-blue names
// laid out in lines, or its hint in grey while it holds none.
constexpr COLORREF kFieldBorder = RGB(160, 160, 160);
constexpr COLORREF kHintText = RGB(140, 140, 140);
constexpr COLORREF kNameText = RGB(51, 51, 51);
constexpr COLORREF kNameBack = RGB(222, 238, 250);
constexpr int kPadding = 4;
constexpr int kNameGap = 4;
constexpr int kNameInset = 4;
constexpr int kFontPoints = 9;

// The attendees each control's window shows, by window.
std::map<HWND, std::vector<std::u16string>>& Shown() {
    // Allocated once and never deleted, so a window destroyed while the process exits still finds
    // a live map in WM_NCDESTROY.
    static auto* shown = new std::map<HWND, std::vector<std::u16string>>;
    return *shown;
}

void Fill(HDC hdc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// Draws the whole client area into a DC the caller provides, which lets WM_PAINT and
// WM_PRINTCLIENT share it.
void PaintField(HWND hwnd, HDC hdc) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const int dpi = static_cast<int>(GetDpiForWindow(hwnd));
    // Sizes are written for 96 dpi: a padding of 4 becomes 6 at 144 dpi.
    auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };
    Fill(hdc, rc, RGB(255, 255, 255));
    HBRUSH border = CreateSolidBrush(kFieldBorder);
    FrameRect(hdc, &rc, border);
    DeleteObject(border);
    LOGFONTW face{};
    // A negative height asks for the character height, not the cell height: 9 points give -12 at
    // 96 dpi and -18 at 144.
    face.lfHeight = -MulDiv(kFontPoints, dpi, 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    // Nine units are the eight characters of the name and its terminating null.
    std::copy_n(u"Segoe UI", 9, face.lfFaceName);
    HFONT font = CreateFontIndirectW(&face);
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    RECT inner = rc;
    InflateRect(&inner, -scale(kPadding), -scale(kPadding));
    const UINT single = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Looked up with find so that painting adds no entry; a missing entry and an empty list both
    // lead to the hint.
    auto found = Shown().find(hwnd);
    if (found == Shown().end() || found->second.empty()) {
        int n = GetWindowTextLengthW(hwnd);
        // The hint is the window text. The buffer has one unit more for the null that
        // GetWindowTextW writes, then shrinks to the count really copied.
        std::u16string hint(static_cast<size_t>(n) + 1, u'\0');
        hint.resize(static_cast<size_t>(std::max(0, GetWindowTextW(hwnd, hint.data(), n + 1))));
        SetTextColor(hdc, kHintText);
        DrawTextW(hdc, hint.c_str(), static_cast<int>(hint.size()), &inner, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        const int lineHeight = tm.tmHeight + scale(2);
        int x = inner.left, y = inner.top;
        SetTextColor(hdc, kNameText);
        for (const std::u16string& name : found->second) {
            RECT measured{0, 0, 0, 0};
            // DT_CALCRECT only measures: it widens the rectangle to the text and draws nothing.
            DrawTextW(hdc, name.c_str(), static_cast<int>(name.size()), &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            // Capped at the inner width, so an overlong name gets a line of its own and ends in an
            // ellipsis.
            const int width = std::min<int>(measured.right + 2 * scale(kNameInset), inner.right - inner.left);
            // The first name on a line never wraps, which avoids an empty line. In a 200 pixel
            // wide field at 96 dpi the inner area runs from 4 to 196: a 100 wide name ends at 104,
            // the next would run from 108 to 208, so it moves down.
            if (x > inner.left && x + width > inner.right) {
                x = inner.left;
                y += lineHeight + scale(kNameGap) / 2;
            }
            // Lines that would start below the inner area are dropped; one that starts inside it
            // is still drawn.
            if (y >= inner.bottom) break;
            const RECT chip{x, y, x + width, y + lineHeight};
            Fill(hdc, chip, kNameBack);
            RECT label{chip.left + scale(kNameInset), chip.top, chip.right - scale(kNameInset), chip.bottom};
            DrawTextW(hdc, name.c_str(), static_cast<int>(name.size()), &label, single);
            x = chip.right + scale(kNameGap);
        }
    }
    // The font must leave the DC before it is deleted, and the caller gets its own font back.
    SelectObject(hdc, old);
    DeleteObject(font);
}

LRESULT CALLBACK SearchControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            if (HDC hdc = BeginPaint(hwnd, &ps)) PaintField(hwnd, hdc);
            // Ends the update begun above; without it the region stays invalid and WM_PAINT keeps
            // coming.
            EndPaint(hwnd, &ps);
            return 0;
        }
        // The DC arrives in wParam and belongs to the sender, so there is no BeginPaint or
        // EndPaint here.
        case WM_PRINTCLIENT:
            PaintField(hwnd, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_NCDESTROY:
            // Window handles are reused, so a leftover entry could show old names in a new
            // control.
            Shown().erase(hwnd);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void registerSearchControlClass() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &SearchControlProc;
    wc.lpszClassName = kSearchControlClass;
    RegisterClassExW(&wc);
    registered = true;
}

// Takes the length from the BSTR itself, so embedded nulls survive; a null BSTR reads as an empty
// string.
std::u16string text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// An empty string becomes a null BSTR, which text() reads back as empty.
BSTR alloc(const std::string& s) { return s.empty() ? nullptr : SysAllocString(win32::Utf8ToUtf16(s).c_str()); }

// What the field shows of an attendee: the name, else the address.
std::u16string shownName(const KelvoSelectionContextItem* item) {
    if (!item)
        return {};
    std::u16string name = text(item->field1);
    return name.empty() ? text(item->field3) : name;
}

// Replaces the whole list. The IsWindow test keeps a dead handle from gaining an entry that no
// WM_NCDESTROY would remove.
void show(HWND control, std::vector<std::u16string> names) {
    if (!control || !IsWindow(control))
        return;
    Shown()[control] = std::move(names);
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace

SearchControlHost::SearchControlHost() : HostObject<IKelvoSearchControl>(IID_IKelvoSearchControl) {}

HRESULT SearchControlHost::createSearchControl(int id, HWND hostWindow, BSTR name, BSTR hint, LONG, LONG) {
    trace("IKelvoSearchControl::createSearchControl(" + std::to_string(id) + ", \"" + win32::Utf16ToUtf8(text(name)) +
          "\")");
    SearchControlState state;
    state.host = hostWindow;
    state.name = text(name);
    state.hint = text(hint);
    if (hostWindow && IsWindow(hostWindow)) {
        registerSearchControlClass();
        RECT r{};
        GetClientRect(hostWindow, &r);
        // The hint travels as window text, where PaintField picks it up. The control gets the size
        // the host's client area has at this moment.
        state.control = CreateWindowExW(0, kSearchControlClass, state.hint.c_str(), WS_CHILD | WS_VISIBLE, 0, 0,
                                        r.right - r.left, r.bottom - r.top, hostWindow, nullptr, nullptr, nullptr);
    }
    // A second control of that id replaces the first.
    auto old = m_controls.find(id);
    // The handle may already be dead if the host window took its children down with it.
    if (old != m_controls.end() && old->second.control && IsWindow(old->second.control))
        DestroyWindow(old->second.control);
    m_controls[id] = state;
    return S_OK;
}

// An unknown id gives S_FALSE, which still counts as success, and is neither traced nor counted.
HRESULT SearchControlHost::removeSearchControl(int id) {
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return S_FALSE;
    trace("IKelvoSearchControl::removeSearchControl(" + std::to_string(id) + ")");
    // Comes before the erase, because the handle is read from the entry.
    if (it->second.control && IsWindow(it->second.control))
        DestroyWindow(it->second.control);
    m_controls.erase(it);
    if (m_focused == id)
        m_focused = 0;
    ++m_removals;
    return S_OK;
}

// Replaces everything shown, including names added by picked; a null context empties the field and
// brings the hint back.
HRESULT SearchControlHost::setSelection(int id, std::shared_ptr<KelvoSelectionContextStruct> context) {
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return E_INVALIDARG;
    it->second.selection = std::move(context);
    std::vector<std::u16string> names;
    if (it->second.selection)
        for (const KelvoSelectionContextItem* item : it->second.selection->items)
            if (std::u16string name = shownName(item); !name.empty())
                names.push_back(std::move(name));
    show(it->second.control, std::move(names));
    return S_OK;
}

// Adds to the names on show but leaves the stored selection alone, so the next setSelection
// overrides them. With "Ann" shown, picks of "Ann" and "Bob" leave "Ann", "Bob".
void SearchControlHost::picked(int id, const std::vector<SearchPick>& picks) {
    auto it = m_controls.find(id);
    if (it == m_controls.end() || !it->second.control)
        return;
    std::vector<std::u16string> names = Shown()[it->second.control];
    for (const SearchPick& pick : picks) {
        std::u16string name = win32::Utf8ToUtf16(pick.name.empty() ? pick.address : pick.name);
        // Duplicates are judged by the shown text, also among the picks themselves.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    show(it->second.control, std::move(names));
}

HRESULT SearchControlHost::setFocus(int id, LONG) {
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return E_INVALIDARG;
    // The call is counted and the id remembered even when the control has no window to focus.
    ++it->second.focusCalls;
    m_focused = id;
    if (it->second.control)
        SetFocus(it->second.control);
    return S_OK;
}

// The pointer leads into m_controls, so it must not be kept past the removal of that id.
const SearchControlState* SearchControlHost::find(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

// Fills the same fields that shownName reads, name in field1 and address in field3, so a context
// built here can go through setSelection.
KelvoSelectionContextPtr SearchControlHost::pickContext(const std::vector<SearchPick>& picks) {
    auto context = std::make_shared<KelvoSelectionContextStruct>();
    for (const SearchPick& pick : picks) {
        auto* item = new KelvoSelectionContextItem();
        item->field1 = alloc(pick.name);
        item->field3 = alloc(pick.address);
        item->field4 = alloc(pick.email);
        context->items.push_back(item);
    }
    return context;
}

}  // namespace host
