// The host's options window as the client shows it: it asks the plug-in for its pages, makes the area a page is
// created in, and passes its OK, Apply and Cancel buttons on.
#include <windows.h>

#include "host/HostObjects.h"
#include "utf.h"

namespace host {

namespace {

constexpr const char16_t* kOptionsWindowClass = u"KelvoHostOptionsWindow";

LRESULT CALLBACK OptionsWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void registerOptionsClass() {
    // The class is registered once per process, since the main window and the page areas share it.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &OptionsWindowProc;
    wc.lpszClassName = kOptionsWindowClass;
    RegisterClassExW(&wc);
    registered = true;
}

// Results other than S_OK are written as signed decimals, so S_FALSE appears as "1".
std::string hr(HRESULT result) { return result == S_OK ? "S_OK" : std::to_string(static_cast<long>(result)); }

}  // namespace

HRESULT OptionsWindow::open(IKelvoOptionsWindowTab* tab) {
    if (!tab)
        return E_POINTER;
    // A window that still exists is reused. IsWindow catches a handle whose window is gone, for
    // example after DefWindowProcW destroyed it on WM_CLOSE.
    if (!m_window || !IsWindow(m_window)) {
        registerOptionsClass();
        m_window = CreateWindowExW(0, kOptionsWindowClass, u"Options", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                   520, 560, nullptr, nullptr, nullptr, nullptr);
    }
    m_open = true;
    m_applyEnabled = false;
    const HRESULT result = tab->onTabShown();
    trace("IKelvoOptionsWindowTab::onTabShown() -> " + hr(result));
    return result;
}

// Shows one page: the old page is hidden, a new area is made, then createTab and initTab run in
// that order with the same id. The results are only traced, so the area is returned even when the
// plug-in reports a failure.
HWND OptionsWindow::select(IKelvoOptionsWindowTab* tab, const std::u16string& pageId) {
    if (!tab || !m_open)
        return nullptr;
    // This must come before m_shownPage changes, because hide() takes the id of the page to hide
    // from it.
    if (m_area)
        hide(tab);
    m_area = CreateWindowExW(0, kOptionsWindowClass, u"OptionsPage", WS_CHILD | WS_VISIBLE, 20, 40, 470, 460,
                             m_window, nullptr, nullptr, nullptr);
    m_shownPage = pageId;
    BSTR id = SysAllocString(pageId.c_str());
    // The plug-in only needs to know the area has a window object; the host's own record stands for it.
    const HRESULT created = tab->createTab(id, m_area, this);
    trace("IKelvoOptionsWindowTab::createTab(\"" + win32::Utf16ToUtf8(pageId) + "\") -> " + hr(created));
    const HRESULT filled = tab->initTab(id);
    trace("IKelvoOptionsWindowTab::initTab(\"" + win32::Utf16ToUtf8(pageId) + "\") -> " + hr(filled));
    SysFreeString(id);
    return m_area;
}

HRESULT OptionsWindow::hide(IKelvoOptionsWindowTab* tab) {
    // S_FALSE means that there was no page to hide, so the plug-in was not called.
    if (!tab || m_shownPage.empty())
        return S_FALSE;
    BSTR id = SysAllocString(m_shownPage.c_str());
    const HRESULT result = tab->onTabHidden(id);
    trace("IKelvoOptionsWindowTab::onTabHidden(\"" + win32::Utf16ToUtf8(m_shownPage) + "\") -> " + hr(result));
    SysFreeString(id);
    // The area is destroyed after onTabHidden, so it still exists while the plug-in handles that
    // call.
    if (m_area && IsWindow(m_area))
        DestroyWindow(m_area);
    m_area = nullptr;
    m_shownPage.clear();
    return result;
}

// The window closes whatever onOK returns; the plug-in's result goes to the caller but can't keep
// it open.
HRESULT OptionsWindow::ok(IKelvoOptionsWindowTab* tab) {
    if (!tab || !m_open)
        return S_FALSE;
    const HRESULT result = tab->onOK();
    trace("IKelvoOptionsWindowTab::onOK() -> " + hr(result));
    close();
    return result;
}

// Unlike OK and Cancel, this leaves the window and the shown page as they are.
HRESULT OptionsWindow::apply(IKelvoOptionsWindowTab* tab) {
    if (!tab || !m_open)
        return S_FALSE;
    const HRESULT result = tab->onApply();
    trace("IKelvoOptionsWindowTab::onApply() -> " + hr(result));
    m_applyEnabled = false;
    return result;
}

HRESULT OptionsWindow::cancel(IKelvoOptionsWindowTab* tab) {
    if (!tab || !m_open)
        return S_FALSE;
    const HRESULT result = tab->onCancel();
    trace("IKelvoOptionsWindowTab::onCancel() -> " + hr(result));
    close();
    return result;
}

// Ends the session without calling onTabHidden for the page on show.
void OptionsWindow::close() {
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
    // The area is a child window, so it was destroyed together with its parent and only the handle
    // is cleared.
    m_area = nullptr;
    m_shownPage.clear();
    m_open = false;
    m_applyEnabled = false;
}

}  // namespace host
