#include "MeetingAccountTab.h"

#include "MeetingAccountController.h"
#include "MeetingAccountDlg.h"
#include "MeetingServiceHolder.h"
#include "PluginLog.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kPageLayout = 31003;
constexpr UINT kCaptionId = 60119;
}  // namespace

CMeetingAccountTab::CMeetingAccountTab(CMeetingAccountController* owner)
    : m_pOwner(owner),
      m_bstrTabId(SysAllocString(u"Meetings")),
      m_bstrCaption(SysAllocString(QZ::CTklApp::LoadStringW(g_hInstance, kCaptionId).c_str())) {
    if (owner)
        m_pRuntime = owner->m_pRuntime;
}

CMeetingAccountTab::~CMeetingAccountTab() {
    SysFreeString(m_bstrTabId);
    SysFreeString(m_bstrCaption);
    if (m_pOptionsWindow)
        m_pOptionsWindow->Release();
    m_pOptionsWindow = nullptr;
}

bool CMeetingAccountTab::IsMeetingServiceEnabled() { return CMeetingServiceHolder::GetInstance()->IsMeetingServiceEnabled(); }

bool CMeetingAccountTab::IsOwnTab(BSTR tabId) const { return tabId && std::u16string(tabId) == u"Meetings"; }

bool CMeetingAccountTab::EnsureOptionsWindow() {
    if (m_pOptionsWindow)
        return true;
    IPluginRuntime* runtime = m_pRuntime ? m_pRuntime : (m_pOwner ? m_pOwner->m_pRuntime : nullptr);
    if (!runtime)
        return false;
    if (FAILED(runtime->QueryInterface(IID_IKelvoOptionsWindow, reinterpret_cast<void**>(&m_pOptionsWindow))))
        m_pOptionsWindow = nullptr;
    return m_pOptionsWindow != nullptr;
}

void CMeetingAccountTab::AddTab() {
    if (!IsMeetingServiceEnabled() || m_bAdded)
        return;
    if (EnsureOptionsWindow())
        m_pOptionsWindow->addTab(m_bstrTabId, m_bstrCaption);
    m_bAdded = true;
}

void CMeetingAccountTab::CreateTab(BSTR tabId, HWND parent, void* parentObject) {
    if (!IsMeetingServiceEnabled() || !m_bAdded || !IsOwnTab(tabId))
        return;
    if (!parent || !IsWindow(parent) || !parentObject || GetWindowLongPtrW(parent, GWL_USERDATA) == 1)
        return;
    m_bCreated = true;
    QZ::CTklWin* page = QZ::CTklWindow::CreateDlgItemEx(parent, g_hInstance, kPageLayout);
    if (!page) {
        PLUGIN_LOG(1, std::string("CMeetingAccountTab::CreateTab, the page layout is missing"));
        return;
    }
    RECT rc{};
    ::GetClientRect(parent, &rc);
    page->MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    Attach(page);
    SubclassWindow(this);
}

void CMeetingAccountTab::OnTabHidden(BSTR tabId) {
    if (!IsMeetingServiceEnabled() || !m_bAdded || !m_bCreated || !IsOwnTab(tabId))
        return;
    m_hWin.reset();
    m_bCreated = false;
}

// The page's controls and account summary come with the account page itself.
void CMeetingAccountTab::InitTab(BSTR tabId) {
    if (!IsValid() || !IsMeetingServiceEnabled() || !m_bAdded || !m_bCreated || !IsOwnTab(tabId))
        return;
    if (GetWindowLongPtrW(GetHWND(), GWL_USERDATA) != 0)
        return;
    m_bDirty = true;
}

void CMeetingAccountTab::ApplyChanges() {
    // The reminder check box is the page's only stored setting and comes with its controls.
    m_bChanged = false;
}

void CMeetingAccountTab::DestroyTab() {
    if (!m_bAdded)
        return;
    if (CMeetingAccountDlg::s_pInstance)
        CMeetingAccountDlg::s_pInstance->CloseDialog();
    if (IsValid())
        DestroyWindow();
    m_hWin.reset();
    if (EnsureOptionsWindow())
        m_pOptionsWindow->removeTab(m_bstrTabId);
    m_bCreated = false;
    m_bDirty = false;
    m_bAdded = false;
}

void CMeetingAccountTab::EnableAccountButtons(int) { UpdateAccountSummary(); }

void CMeetingAccountTab::OnSetMeetingAccount(bool, std::shared_ptr<RQFSolvane::MeetingAccount>, int, const std::string&) {
}

void CMeetingAccountTab::UpdateAccountSummary() {}
