/*
 * Puts a Share button on chat toolbars and starts a desktop share from it. Toolbar events fill two
 * maps keyed by toolbar id, one with button state and conversation, one with the chat's peer, and
 * each toolbar update or notification works the button out again from them. A press turns the
 * buttons off, then starts the share at once or after the reminder dialog; a notification with
 * false lets them return. Initialize must come first, and Uninitialize takes down the windows,
 * callback and interfaces.
 */
#include "DesktopSharingController.h"

#include "DSDialogs.h"
#include "InstantMeetingController.h"
#include "KelvoHostObjects.h"
#include "KelvoServiceProvider.h"
#include "MeetingPlugin.h"
#include "MeetingServiceHolder.h"
#include "MeetingTelemetryManager.h"
#include "PluginLog.h"
#include "SolvaneServices.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"
#include "tkl/TklApp.h"

// Logging is skipped while m_pRuntime is null, so the macro works only inside members; the
// do-while keeps its inner if from capturing a caller's else.
#define DS_LOG(level, text)                                  \
    do {                                                     \
        if (m_pRuntime) PLUGIN_LOG((level), std::string(text)); \
    } while (0)

namespace {

constexpr int kShareButtonText = 60131;
constexpr int kShareButtonPicture = 50360;

}  // namespace

std::string SelectionContextPeer(const KelvoSelectionContextPtr& context) {
    // Only a selection of exactly one item names a peer; with none, several or no address the
    // result is empty, and the Share command then refuses. SysStringLen gives the length stored
    // with the BSTR.
    if (!context || context->items.size() != 1 || !context->items[0])
        return std::string();
    BSTR address = context->items[0]->field3;
    return address ? WStringToString(std::u16string(address, SysStringLen(address))) : std::string();
}

CDesktopSharingController* CDesktopSharingController::GetInstance() {
    static CDesktopSharingController* const s_instance = new CDesktopSharingController();
    return s_instance;
}

// The controller's own reference keeps it alive: the framework's copies never delete it.
CDesktopSharingController::CDesktopSharingController()
    : m_spCallbackSelf(this, [](CDesktopSharingController* self) { delete self; }) {}

CDesktopSharingController::~CDesktopSharingController() = default;

// Without a runtime nothing changes. A failed query leaves null, which the toolbar code tests
// before it calls; a successful one holds a reference that Uninitialize releases. The dialogs are
// made as objects only and get windows later.
void CDesktopSharingController::Initialize(IPluginRuntime* runtime) {
    if (!runtime)
        return;
    m_pRuntime = runtime;
    if (FAILED(runtime->QueryInterface(IID_IKelvoToolbar, reinterpret_cast<void**>(&m_kelvoToolbarInterface))))
        m_kelvoToolbarInterface = nullptr;
    if (FAILED(runtime->QueryInterface(IID_IKelvoIntegratedConversationWindow,
                                       reinterpret_cast<void**>(&m_conversationWindowInterface))))
        m_conversationWindowInterface = nullptr;
    m_nPluginId = runtime->GetPluginId();
    m_pReminderDlg = new CDSReminderDlg();
    m_pStartingDlg = new CDSStartingDlg();
    m_pReInvitationDlg = new CDSReInvitationDlg();
    m_pLeaveDlg = new CDSLeaveDlg();
}

// DestroyWindow sends no WM_CLOSE, so the dialogs' OnClose handlers do not run: no share is
// cancelled and no button notified. The objects remain and can get new windows.
void CDesktopSharingController::DestroyDialogWindows() {
    if (HasDSWindow(m_pReminderDlg))
        m_pReminderDlg->DestroyWindow();
    if (HasDSWindow(m_pLeaveDlg))
        m_pLeaveDlg->DestroyWindow();
    if (HasDSWindow(m_pReInvitationDlg))
        m_pReInvitationDlg->DestroyWindow();
    if (HasDSWindow(m_pStartingDlg))
        m_pStartingDlg->DestroyWindow();
}

// Nothing of the controller's may outlive the module: a dialog object goes only after its window, an open warning
// is closed, and the framework lets go of the callback and of the watched contact's handler.
void CDesktopSharingController::Uninitialize() {
    CMeetingServiceHolder::GetInstance()->RemoveDSCallback(m_spCallbackSelf);
    RefreshChatMonitor();
    DestroyDialogWindows();
    CMeetingPluginDialogMgr* dialogs = CMeetingPluginDialogMgr::GetInstance();
    // RemoveDialog alters the list being walked, so each removal ends the walk and starts a new
    // one; the loop ends after a pass that finds no dialog of type 0, the type CDSWarningDlg
    // reports.
    for (bool found = true; found;) {
        found = false;
        for (IMeetingPluginDialog* dialog : dialogs->Dialogs())
            if (dialog->GetType() == 0) {
                dialogs->RemoveDialog(dialog);
                found = true;
                break;
            }
    }
    delete m_pReminderDlg;
    m_pReminderDlg = nullptr;
    delete m_pStartingDlg;
    m_pStartingDlg = nullptr;
    delete m_pReInvitationDlg;
    m_pReInvitationDlg = nullptr;
    delete m_pLeaveDlg;
    m_pLeaveDlg = nullptr;
    if (m_kelvoToolbarInterface)
        m_kelvoToolbarInterface->Release();
    m_kelvoToolbarInterface = nullptr;
    if (m_conversationWindowInterface)
        m_conversationWindowInterface->Release();
    m_conversationWindowInterface = nullptr;
    m_pServiceFactory = nullptr;
}

// The flag opens onToolbarCreated, which ignores toolbars until it is set. Clearing the maps drops
// the button state of an earlier session.
void CDesktopSharingController::loggedIn() {
    g_bHasLoggedIn = true;
    m_toolbarDataMap.clear();
    m_toolbarPeers.clear();
    CMeetingServiceHolder::GetInstance()->AddDSCallback(m_spCallbackSelf);
}

void CDesktopSharingController::loggedOut() {
    CMeetingServiceHolder::GetInstance()->RemoveDSCallback(m_spCallbackSelf);
    m_toolbarDataMap.clear();
    m_toolbarPeers.clear();
    CleanDlg();
}

// ---- toolbars ----

void CDesktopSharingController::onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, BSTR toolbarName) {
    if (!g_bHasLoggedIn || !m_kelvoToolbarInterface)
        return;
    if (!IsIMWindowToolbar(toolbarName) && !IsPChatFilterToolbar(toolbarName))
        return;
    // The peer is stored first, because the button's state is worked out from it below.
    UpdateChatPeer(toolbarId, context);
    EscalationToolbarData* data = getEscalationToolbarData(toolbarId, toolbarName, context);
    addOrUpdateOrRemoveShareScreenButtonOnToolbar(toolbarId, data, false);
    CMeetingPluginUINoticMgr::GetInstance()->Add(this);
}

void CDesktopSharingController::onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr context) {
    if (!IsIMWindowToolbar(toolbarName) && !IsPChatFilterToolbar(toolbarName))
        return;
    UpdateChatPeer(toolbarId, context);
    // A toolbar without an entry, such as one created before login, is not taken up here; a known
    // one gets the new conversation id, which may add or remove its button.
    auto it = m_toolbarDataMap.find(toolbarId);
    if (it == m_toolbarDataMap.end() || !it->second)
        return;
    it->second->m_nConversationId = GetIntegratedConversationId(context);
    addOrUpdateOrRemoveShareScreenButtonOnToolbar(toolbarId, it->second.get(), false);
}

void CDesktopSharingController::onToolbarDestroyed(LONG toolbarId) {
    auto it = m_toolbarDataMap.find(toolbarId);
    if (it != m_toolbarDataMap.end()) {
        if (it->second && it->second->m_bButtonAdded) {
            if (m_kelvoToolbarInterface)
                m_kelvoToolbarInterface->RemoveButton(toolbarId, m_nPluginId);
            it->second->m_bButtonAdded = false;
        }
        eraseEscalationToolbarData(toolbarId);
    }
    // With no toolbar left there is no button to keep current, so the contact watch and the
    // notifications end.
    if (m_toolbarDataMap.empty()) {
        RefreshChatMonitor();
        CMeetingPluginUINoticMgr::GetInstance()->Remove(this);
    }
}

EscalationToolbarData* CDesktopSharingController::getEscalationToolbarData(LONG toolbarId, BSTR toolbarName,
                                                                           const KelvoSelectionContextPtr& context) {
    // The index operator makes an empty entry for a new id. A repeated event keeps the old data,
    // so m_bButtonAdded is not lost and no second button is added. The map owns the data: the
    // pointer holds until the entry is erased.
    std::unique_ptr<EscalationToolbarData>& data = m_toolbarDataMap[toolbarId];
    if (!data)
        data = std::make_unique<EscalationToolbarData>(toolbarName, GetIntegratedConversationId(context));
    return data.get();
}

void CDesktopSharingController::eraseEscalationToolbarData(LONG toolbarId) {
    // Both maps go together, so that a toolbar id used again does not meet an old peer.
    m_toolbarDataMap.erase(toolbarId);
    m_toolbarPeers.erase(toolbarId);
}

// Whether the button is present and whether it is enabled are decided apart. For a persistent chat
// with both meeting settings on and pChatShare off, isShareScreenConversation is true and the
// button is added, but isDesktopShareEnabledByConversation is false and it stays disabled.
void CDesktopSharingController::addOrUpdateOrRemoveShareScreenButtonOnToolbar(LONG toolbarId,
                                                                             EscalationToolbarData* data,
                                                                             bool forcedOff) {
    if (!data) {
        DS_LOG(4, "EscalationToolbarData is nullptr.");
        return;
    }
    if (isShareScreenConversation(data->m_nConversationId)) {
        if (!data->m_bButtonAdded) {
            BSTR name = data->m_bstrToolbarName ? SysAllocStringLen(data->m_bstrToolbarName,
                                                                    SysStringLen(data->m_bstrToolbarName))
                                                : nullptr;
            addShareButtonToToolbar(toolbarId, name);
            SysFreeString(name);
            data->m_bButtonAdded = true;
        }
        auto peer = m_toolbarPeers.find(toolbarId);
        const bool enabled = isDesktopShareEnabledByConversation(
            data->m_nConversationId, forcedOff, peer == m_toolbarPeers.end() ? std::string() : peer->second);
        if (m_kelvoToolbarInterface)
            m_kelvoToolbarInterface->SetButtonEnabled(toolbarId, m_nPluginId, 0, enabled ? TRUE : FALSE);
    } else if (data->m_bButtonAdded) {
        if (m_kelvoToolbarInterface)
            m_kelvoToolbarInterface->RemoveButton(toolbarId, m_nPluginId);
        data->m_bButtonAdded = false;
    }
}

void CDesktopSharingController::addShareButtonToToolbar(LONG toolbarId, BSTR toolbarName) {
    if (!m_kelvoToolbarInterface)
        return;
    const std::u16string text = QZ::CTklApp::LoadStringW(g_hInstance, kShareButtonText);
    KelvoToolbarButtonStruct button;
    button.text = SysAllocString(text.c_str());
    button.pictureId = kShareButtonPicture;
    button.reserved1 = 0;
    button.module = g_hInstance;
    button.reserved2 = 0;
    button.reserved3 = 0;
    button.tooltip = SysAllocString(u"");
    button.colour = 0xFFFFFF;
    button.style = 1;
    BSTR buttonName = SysAllocString(u"Share");
    // m_nPluginId identifies the button: enabling, removal and the command event use the same id.
    m_kelvoToolbarInterface->AddButton(toolbarId, toolbarName, m_nPluginId, 1, buttonName, button, nullptr, 0, 0);
    SysFreeString(buttonName);
    SysFreeString(button.text);
    SysFreeString(button.tooltip);
}

bool CDesktopSharingController::isShareScreenConversation(int conversationId) {
    if (conversationId == 0)
        return false;
    // This test must come before the next one, which would hide the button; here it stays visible
    // though disabled, without asking about restrictions.
    if (isShareDisabledInPChat(conversationId))
        return true;
    if (isPersistentChat(conversationId) && !isPChatShareEnabled())
        return false;
    return !CInstantMeetingController::GetInstance()->isRestrictedConversation(conversationId);
}

bool CDesktopSharingController::isShareDisabledInPChat(int conversationId) {
    // True where a persistent chat may hold meetings but not share the screen. If meetings are off
    // as well, this is false and isShareScreenConversation hides the button.
    return IsMeetingsEnabled() && isPersistentChat(conversationId) &&
           CInstantMeetingController::GetInstance()->isPChatMeetingEnabled() && !isPChatShareEnabled();
}

bool CDesktopSharingController::isDesktopShareEnabledByConversation(int conversationId, bool forcedOff,
                                                                    const std::string& peer) {
    if (CMeetingServiceHolder::GetInstance()->IsDplModeForMeetingService()) {
        DS_LOG(3,
               "Enter CDesktopSharingController::isDesktopShareEnabledByConversation() in Dpl Mode, disabling share "
               "capability permanently");
        return false;
    }
    // While the reminder asks whether to share, no notification gives the buttons back.
    if (forcedOff || HasDSWindow(m_pReminderDlg))
        return false;
    if (isShareDisabledInPChat(conversationId))
        return false;
    return CMeetingServiceHolder::GetInstance()->IsDesktopShareEnabled(peer);
}

bool CDesktopSharingController::IsMeetingsEnabled() {
    auto config = getService<RQFSolvane::ConfigService>(m_pServiceFactory);
    if (!config)
        return false;
    // A missing service or value means off. Case does not matter, so "true" counts, but "1" does
    // not.
    auto value = config->getConfig(u"Meetings_Enabled");
    return value && kelvoutils::caseInsensitiveStringEquals(value->getValue(), u"TRUE");
}

// An unset "pChatShare" reads as its default, on.
bool CDesktopSharingController::isPChatShareEnabled() {
    // The default covers an unset value only: without the configuration service the answer is off.
    auto config = getService<RQFSolvane::ConfigService>(m_pServiceFactory);
    if (!config)
        return false;
    auto value = config->getConfig(pChatShare);
    return kelvoutils::toBool(kelvoutils::toString(value ? value->getValue() : std::u16string()), true);
}

// The same question as the instant-meeting controller's, of the same framework.
bool CDesktopSharingController::isPersistentChat(int conversationId) {
    return CInstantMeetingController::GetInstance()->isPersistentChat(conversationId);
}

void CDesktopSharingController::Notify(bool forcedOff) { RefreshShareScreenButtons(forcedOff); }

void CDesktopSharingController::RefreshShareScreenButtons(bool forcedOff) {
    // The update changes entries but adds and erases none, as the loop over the map requires. Each
    // button is worked out from the conversation id and peer kept for its toolbar.
    for (auto& [toolbarId, data] : m_toolbarDataMap)
        if (data)
            addOrUpdateOrRemoveShareScreenButtonOnToolbar(toolbarId, data.get(), forcedOff);
}

// ---- chat peer ----

void CDesktopSharingController::UpdateChatPeer(LONG toolbarId, const KelvoSelectionContextPtr& context) {
    // m_strChatPeer follows the latest toolbar event, while m_toolbarPeers keeps one peer per
    // toolbar. A chat without a single peer stores an empty text, which replaces the earlier one.
    m_strChatPeer.clear();
    const std::string peer = SelectionContextPeer(context);
    m_toolbarPeers[toolbarId] = peer;
    if (context && context->items.size() == 1 && context->items[0]) {
        m_strChatPeer = peer;
        AddCurrentChatMonitor(m_strChatPeer);
    }
}

void CDesktopSharingController::AddCurrentChatMonitor(const std::string& peer) {
    DS_LOG(3, "Enter CDesktopSharingController::AddCurrentChatMonitor()");
    if (peer.empty()) {
        DS_LOG(3, "Enter CDesktopSharingController::AddCurrentChatMonitor() setSessionName ==  ");
        return;
    }
    // The flag allows one change of watch: it is cleared below, and later toolbar events change
    // nothing until it is set again. An empty peer has returned before using it up.
    if (!m_bConversationSelected)
        return;
    m_bConversationSelected = false;
    // The old subscription is ended before its handle is overwritten; otherwise its handler would
    // stay connected with nothing left here to disconnect it.
    RefreshChatMonitor();
    if (RQFSolvane::ChangeNotifier* notifier = CMeetingServiceHolder::GetInstance()->GetContactChangeNotifier(peer))
        m_contactSubscription = notifier->subscribe(std::bind(&CDesktopSharingController::onDSStatusChanged, this));
}

void CDesktopSharingController::RefreshChatMonitor() {
    DS_LOG(3, "Enter CDesktopSharingController::RefreshChatMonitor()");
    // The handle is weak and does not keep the subscription alive; an expired or already
    // disconnected one needs nothing, so the call may be repeated.
    if (auto subscription = m_contactSubscription.lock())
        if (subscription->isConnected())
            subscription->disconnect();
}

// ---- the Share command ----

void CDesktopSharingController::onToolbarCommandExecuted(LONG commandId, KelvoSelectionContextPtr context) {
    if (commandId != m_nPluginId)
        return;
    // The share goes to the one peer of the chat whose button was pressed, and to no one without it.
    const std::string target = SelectionContextPeer(context);
    if (target.empty()) {
        DS_LOG(1, "CDesktopSharingController::onToolbarCommandExecuted: the chat names no single peer");
        return;
    }
    m_strChatPeer = target;
    // True turns the buttons off before the reminder or the start, so a second press is not
    // offered meanwhile.
    CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(true);

    // A new share starts with no facts of the one before.
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    telemetry->m_nShared = 0;
    telemetry->m_nPeerJoined = 0;
    telemetry->m_nError = 0;
    telemetry->m_dwShareStartTick = 0;
    telemetry->m_dwShareStopTick = 0;
    telemetry->m_nSharer = 1;
    telemetry->m_strInitiationPoint = "chat_window";

    if (CKelvoServiceProvider::GetInstance()->getDSReminderFlag())
        PopupReminderDialog();
    else
        StartShareWith(target);
}

void CDesktopSharingController::StartShareWith(const std::string& peer) {
    // Only a failed start gives the buttons back here, undoing the NotifyAll(true) of the command;
    // after a success they wait for a later notification.
    if (!CMeetingServiceHolder::GetInstance()->StartDesktopShare(peer))
        CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false);
}
