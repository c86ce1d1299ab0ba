/*
 * Runs the calendar page inside the host's options window. ShowTab adds the tab, CreateTab builds
 * the page in the host's area, InitTab collects its controls, and DestroyTab takes tab and page
 * away again. A radio click changes only the pending type and notifies the host; ApplyPendingType
 * then stores it with the service provider, while DropPendingType returns to the applied one. The
 * flags for added, created and controls ready keep these steps in order.
 */
#include "CalendarOptionTab.h"

#include "KelvoServiceProvider.h"
#include "StringHelper.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kPageLayout = 31095;
constexpr UINT kCaptionId = 60154;
constexpr UINT kRestartNoteId = 60155;
constexpr int kRadioGoogle = 31097;
constexpr int kRadioNone = 31098;
constexpr int kRadioOutlook = 31099;
constexpr int kRadioNotes = 31100;
constexpr int kPollOption = 31089;
constexpr int kPollInterval = 31085;
constexpr int kRestartNote = 50291;
}  // namespace

// Reads the runtime through the given address at each use, so one that is set after construction
// is still found. The two strings are owned here and freed in the destructor.
CCalendarOptionTab::CCalendarOptionTab(IPluginRuntime** runtimeSource)
    : m_ppRuntime(runtimeSource),
      m_bstrTabId(SysAllocString(u"Integration")),
      m_bstrCaption(SysAllocString(QZ::CTklApp::LoadStringW(g_hInstance, kCaptionId).c_str())) {}

CCalendarOptionTab::~CCalendarOptionTab() {
    SysFreeString(m_bstrTabId);
    SysFreeString(m_bstrCaption);
    if (m_pOptionsWindow)
        m_pOptionsWindow->Release();
    m_pOptionsWindow = nullptr;
}

bool CCalendarOptionTab::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& result, DWORD mapId) {
    if (msg == WM_COMMAND) {
        const int id = LOWORD(wParam);
        // Clicks on the four radio buttons end here; other commands go on to the base class.
        if (id == kRadioGoogle || id == kRadioNone || id == kRadioOutlook || id == kRadioNotes) {
            OnRadioClicked(id);
            result = 0;
            return true;
        }
    }
    return CTklWindowImpl::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

bool CCalendarOptionTab::IsOwnTab(BSTR tabId) const { return tabId && std::u16string(tabId) == u"Integration"; }

// Asks the runtime again on each call until it yields the options window, then keeps that one
// reference until the destructor releases it.
bool CCalendarOptionTab::EnsureOptionsWindow() {
    if (m_pOptionsWindow)
        return true;
    IPluginRuntime* runtime = m_ppRuntime ? *m_ppRuntime : nullptr;
    if (!runtime)
        return false;
    if (FAILED(runtime->QueryInterface(IID_IKelvoOptionsWindow, reinterpret_cast<void**>(&m_pOptionsWindow))))
        m_pOptionsWindow = nullptr;
    return m_pOptionsWindow != nullptr;
}

void CCalendarOptionTab::ShowTab() {
    if (m_bAdded)
        return;
    if (EnsureOptionsWindow())
        m_pOptionsWindow->addTab(m_bstrTabId, m_bstrCaption);
    m_bAdded = true;
}

void CCalendarOptionTab::CreateTab(BSTR tabId, HWND parent, void* parentObject) {
    if (!m_bAdded || !IsOwnTab(tabId))
        return;
    // The host hands its own window-library object of the page area beside the handle.
    QZ::CTklWin* host = static_cast<QZ::CTklWin*>(parentObject);
    if (!parent || !IsWindow(parent) || !QZ::CTklWin::IsAlive(host) || GetWindowLongPtrW(parent, GWL_USERDATA) == 1)
        return;
    m_bCreated = true;
    QZ::CTklWin* page = QZ::CTklWindow::CreateDlgItemEx(host, g_hInstance, kPageLayout);
    if (!page)
        return;
    RECT rc{};
    ::GetClientRect(parent, &rc);
    ::SetWindowPos(page->GetHWND(), nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0);
    // The page has to be attached before it can be subclassed, since this object's messages come
    // from that window.
    Attach(page);
    SubclassWindow(this);
}

void CCalendarOptionTab::OnTabHidden(BSTR tabId) {
    if (!m_bAdded || !m_bCreated || !IsOwnTab(tabId))
        return;
    // With the flag cleared, InitTab does nothing until CreateTab has run again.
    m_bCreated = false;
    m_hWin.reset();
}

void CCalendarOptionTab::InitTab(BSTR tabId) {
    if (!IsValid() || !m_bAdded || !m_bCreated || !IsOwnTab(tabId))
        return;
    if (GetWindowLongPtrW(GetHWND(), GWL_USERDATA) != 0)
        return;
    // A control missing from the layout gives a null handle, which is why UpdateControls tests the
    // handles before using them.
    auto handle = [this](int id) {
        QZ::CTklWin* item = GetDlgItem(id);
        return item ? item->GetHWND() : nullptr;
    };
    m_hRadioNone = handle(kRadioNone);
    m_hRadioOutlook = handle(kRadioOutlook);
    m_hRadioNotes = handle(kRadioNotes);
    m_hRadioGoogle = handle(kRadioGoogle);
    m_hPollOption = handle(kPollOption);
    m_hPollInterval = handle(kPollInterval);
    m_hRestartNote = handle(kRestartNote);
    UpdateControls();
    m_bControlsReady = true;
}

void CCalendarOptionTab::UpdateControls() {
    // Type 0 and any value outside 1 to 3 end up at the "none" button.
    HWND checked = m_hRadioNone;
    if (m_nPendingType == 1)
        checked = m_hRadioOutlook;
    else if (m_nPendingType == 2)
        checked = m_hRadioNotes;
    else if (m_nPendingType == 3)
        checked = m_hRadioGoogle;
    if (checked)
        SendMessageW(checked, BM_SETCHECK, 1, 0);
    if (m_hPollOption) {
        // Read back from the radio button, so the check above has to be set first. With pending
        // type 3 the Google button has just been checked and the poll option is enabled.
        const bool google = m_hRadioGoogle && SendMessageW(m_hRadioGoogle, BM_GETCHECK, 0, 0) == BST_CHECKED;
        ::EnableWindow(m_hPollOption, google ? TRUE : FALSE);
    }
    if (m_hPollInterval) {
        std::u16string text;
        FormatString(text, u"%d", m_nPollInterval);
        ::SetWindowTextW(m_hPollInterval, text.c_str());
    }
    if (m_bPollEnabled && m_hPollOption)
        SendMessageW(m_hPollOption, BM_SETCHECK, 1, 0);
    if (m_hRestartNote) {
        IPluginRuntime* runtime = m_ppRuntime ? *m_ppRuntime : nullptr;
        const std::u16string product = runtime ? runtime->GetProductName() : std::u16string();
        std::u16string note;
        // The resource text is the format and the product name its argument; without a runtime the
        // name is empty.
        FormatString(note, QZ::CTklApp::LoadStringW(g_hInstance, kRestartNoteId).c_str(), product.c_str());
        ::SetWindowTextW(m_hRestartNote, note.c_str());
    }
}

void CCalendarOptionTab::OnRadioClicked(int controlId) {
    if (controlId == kRadioGoogle)
        m_nPendingType = 3;
    else if (controlId == kRadioNone)
        m_nPendingType = 0;
    else if (controlId == kRadioOutlook)
        m_nPendingType = 1;
    else if (controlId == kRadioNotes)
        m_nPendingType = 2;
    // Refreshes the page before the host hears of the change, so the poll option already matches
    // the new choice.
    UpdateControls();
    if (EnsureOptionsWindow())
        m_pOptionsWindow->notifyTabChanged(m_bstrTabId);
}

// With applied type 1 and pending type 3, the provider gets 3 and both types are then 3, so a
// second call stores nothing. Without a page, or without a change, nothing happens.
void CCalendarOptionTab::ApplyPendingType() {
    if (!PageIsUp() || m_nPendingType == m_nAppliedType)
        return;
    m_nAppliedType = m_nPendingType;
    CKelvoServiceProvider::GetInstance()->setCalendarIntegrationType(m_nPendingType);
}

void CCalendarOptionTab::DropPendingType() {
    if (!PageIsUp() || m_nPendingType == m_nAppliedType)
        return;
    // Pending 3 over applied 1 goes back to 1; the provider is not called, as it never got the 3.
    m_nPendingType = m_nAppliedType;
}

// Both types are made equal, so ApplyPendingType has nothing to store until the user picks another
// type.
void CCalendarOptionTab::ResetTypes(int type) {
    m_nAppliedType = type;
    m_nPendingType = type;
    m_bPollEnabled = false;
    m_nPollInterval = 0;
}

void CCalendarOptionTab::DestroyTab() {
    if (!m_bAdded)
        return;
    // The host drops its tab before the page window is destroyed.
    if (EnsureOptionsWindow())
        m_pOptionsWindow->removeTab(m_bstrTabId);
    if (IsValid())
        DestroyWindow();
    m_hWin.reset();
    if (m_bControlsReady) {
        // These handles belong to the destroyed page and must not be used again; InitTab fetches
        // new ones.
        m_hRadioNone = m_hRadioOutlook = m_hRadioNotes = m_hRadioGoogle = nullptr;
        m_hPollOption = m_hPollInterval = m_hRestartNote = nullptr;
        m_bControlsReady = false;
    }
    // Lets ShowTab add the tab again. The applied and pending types are left as they are.
    m_bAdded = false;
}
