#include "host/SearchControlHost.h"

#include "win32/utf.h"

namespace host {

namespace {

constexpr const char16_t* kSearchControlClass = u"KelvoHostSearchControl";

LRESULT CALLBACK SearchControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

std::u16string text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

BSTR alloc(const std::string& s) { return s.empty() ? nullptr : SysAllocString(win32::Utf8ToUtf16(s).c_str()); }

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
        state.control = CreateWindowExW(0, kSearchControlClass, state.hint.c_str(), WS_CHILD | WS_VISIBLE, 0, 0,
                                        r.right - r.left, r.bottom - r.top, hostWindow, nullptr, nullptr, nullptr);
    }
    // A second control of that id replaces the first.
    auto old = m_controls.find(id);
    if (old != m_controls.end() && old->second.control && IsWindow(old->second.control))
        DestroyWindow(old->second.control);
    m_controls[id] = state;
    return S_OK;
}

HRESULT SearchControlHost::removeSearchControl(int id) {
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return S_FALSE;
    trace("IKelvoSearchControl::removeSearchControl(" + std::to_string(id) + ")");
    if (it->second.control && IsWindow(it->second.control))
        DestroyWindow(it->second.control);
    m_controls.erase(it);
    if (m_focused == id)
        m_focused = 0;
    ++m_removals;
    return S_OK;
}

HRESULT SearchControlHost::setSelection(int id, std::shared_ptr<KelvoSelectionContextStruct> context) {
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return E_INVALIDARG;
    it->second.selection = std::move(context);
    return S_OK;
}

HRESULT SearchControlHost::setFocus(int id, LONG) {
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return E_INVALIDARG;
    ++it->second.focusCalls;
    m_focused = id;
    if (it->second.control)
        SetFocus(it->second.control);
    return S_OK;
}

const SearchControlState* SearchControlHost::find(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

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
