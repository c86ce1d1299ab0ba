/*
 * Keeps a Meet Now or Join in Meravo button on chat and contact-card toolbars and turns a click on
 * it into a meeting. Toolbar events maintain m_toolbarDataMap, one record per chat toolbar, and
 * addOrUpdateOrRemoveMeetNowButtonOnToolbar derives the button's presence, label and enabled state
 * from that record's conversation id. Meeting notifications and room-change subscriptions lead
 * back to that method through refreshMeetNowButtons. loggedIn has to run, and the toolbar
 * interface has to be set, before a toolbar is created, or onToolbarCreated ignores it.
 */
#include "InstantMeetingController.h"

#include <new>

#include "EscalationToolbarData.h"
#include "IPluginRuntime.h"
#include "InstantMeetingAnimateDlg.h"
#include "InstantMeetingReInvitation.h"
#include "InstantMeetingWarningDlg.h"
#include "KelvoHostObjects.h"
#include "KelvoSelectionContext.h"
#include "KelvoServiceProvider.h"
#include "MINotificationManager.h"
#include "MeetingAccountDlg.h"
#include "MeetingMgr.h"
#include "MeetingServiceHolder.h"
#include "MeetingTelemetryManager.h"
#include "PluginLog.h"
#include "SolvaneServices.h"
#include "StringHelper.h"
#include "TKLLocalizationHelper.h"
#include "UIThreadHandOver.h"
#include "kelvoutils/StringUtils.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

// The std::string conversion lets callers pass either a literal or a concatenated string.
#define IM_LOG(level, text) PluginLog((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, std::string(text))

namespace {

constexpr const char16_t* kContactCardToolbar = u"ContactCardStaticToolbar";
constexpr const char16_t* kMeetNowButtonName = u"AddMeetingButton";
constexpr UINT kMeetNowText = 60111;       // "Meet Now"
constexpr UINT kJoinInMeravoText = 60158;  // "Join in Meravo"
constexpr int kMeetNowPicture = 50217;
constexpr int kMeetNowStyle = 2;
// The two dialog types are the keys under which UpdateExistingDialog looks for a dialog that is
// already open.
constexpr int kWarningDialogType = 2;
constexpr int kReInvitationDialogType = 4;

const char* Flag(bool value) { return value ? "1" : "0"; }

// A null name matches nothing. The view is built from the bare pointer, so the comparison stops at
// the first null character and ignores the length stored in the BSTR.
bool SameName(BSTR name, const char16_t* expected) {
    return name && std::u16string_view(name) == std::u16string_view(expected);
}

}  // namespace

CInstantMeetingController* CInstantMeetingController::GetInstance() {
    // The static holds a pointer, not an object, so no destructor runs for the controller during
    // static teardown at process exit.
    static CInstantMeetingController* const s_instance = new CInstantMeetingController();  // thread-safe once
    return s_instance;
}

CInstantMeetingController::CInstantMeetingController()
    : m_spInvitedUsers(std::make_shared<std::vector<std::string>>()) {
    // The controller lives as long as the process: the conversation service only ever gets weak references.
    m_spObserverSelf = std::shared_ptr<RQFSolvane::ConversationServiceObserver>(
        static_cast<RQFSolvane::ConversationServiceObserver*>(this), [](RQFSolvane::ConversationServiceObserver*) {});
}

CInstantMeetingController::~CInstantMeetingController() {
    delete m_pWaitDlg;
    for (auto& [id, data] : m_toolbarDataMap)
        delete data;
    if (m_kelvoToolbarInterface)
        m_kelvoToolbarInterface->Release();
}

// ---- life cycle ----

void CInstantMeetingController::loggedIn() {
    // Set before the service lookup, so toolbars are handled even when the conversation service
    // cannot be obtained.
    g_bHasLoggedIn = true;
    if (auto service = getService<RQFSolvane::ConversationService>(m_pServiceFactory)) {
        service->addObserver(m_spObserverSelf);
        // Set only after a registration has really been made; Uninitialize relies on it to decide
        // whether there is anything to remove.
        m_bObserving = true;
    }
}

void CInstantMeetingController::loggedOut() {
    IM_LOG(3, "Enter CInstantMeetingController::loggedOut()");
    if (auto service = getService<RQFSolvane::ConversationService>(m_pServiceFactory))
        service->removeObserver(m_spObserverSelf);
    m_bObserving = false;
    // The map owns its records through raw pointers, so they are deleted before it is cleared.
    // Later updates for these toolbar ids find no record and return, until the host reports the
    // toolbar as created again.
    for (auto& [id, data] : m_toolbarDataMap)
        delete data;
    m_toolbarDataMap.clear();
    m_nContactCardToolbarId = -1;
    m_bHasContactCardToolbar = false;
    // The conversations of the next sign-in subscribe again.
    clearCapabilityNotifiers();
    // Only the window goes; the dialog object stays in m_pWaitDlg until the next
    // onShowMeetingWaitDialog replaces it or the destructor deletes it.
    if (m_pWaitDlg)
        m_pWaitDlg->DestroyDialogWindow();
    IM_LOG(3, "Leave CInstantMeetingController::loggedOut()");
}

void CInstantMeetingController::Uninitialize() {
    // After a loggedOut the flag is already false, so the observer is not removed a second time.
    if (m_bObserving)
        if (auto service = getService<RQFSolvane::ConversationService>(m_pServiceFactory))
            service->removeObserver(m_spObserverSelf);
    m_bObserving = false;
    clearCapabilityNotifiers();
    CMeetingPluginUINoticMgr::GetInstance()->Remove(this);
    // Clearing the pointer after the release keeps the destructor from releasing it twice and
    // makes later toolbar handlers take their null exits.
    if (m_kelvoToolbarInterface) {
        m_kelvoToolbarInterface->Release();
        m_kelvoToolbarInterface = nullptr;
    }
    // Cleared last, because the observer removal above still fetches the service through the
    // factory.
    m_pServiceFactory = nullptr;
}

// ---- toolbar events ----

void CInstantMeetingController::onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, BSTR toolbarName) {
    if (!g_bHasLoggedIn || !m_kelvoToolbarInterface)
        return;
    // The contact card has no record in the map: its button depends on no conversation, so the id
    // and a flag are enough.
    if (SameName(toolbarName, kContactCardToolbar)) {
        m_nContactCardToolbarId = toolbarId;
        m_bHasContactCardToolbar = true;
        addMeetNowButtonToToolbar(toolbarId, toolbarName);
    } else if (IsIMWindowToolbar(toolbarName) || IsPChatFilterToolbar(toolbarName)) {
        // The record must exist before the button is worked out, since it holds the conversation
        // id and the m_bButtonAdded flag that the next call reads and writes.
        EscalationToolbarData* data =
            getEscalationToolbarData(toolbarId, toolbarName, GetIntegratedConversationId(context));
        addOrUpdateOrRemoveMeetNowButtonOnToolbar(toolbarId, data);
    } else {
        return;
    }
    // Reached for recognised toolbars only. From here on, NotifyAll reaches Notify, which
    // recalculates the buttons.
    CMeetingPluginUINoticMgr::GetInstance()->Add(this);
}

void CInstantMeetingController::onToolbarDestroyed(LONG toolbarId) {
    auto it = m_toolbarDataMap.find(toolbarId);
    if (it != m_toolbarDataMap.end()) {
        // The button is removed while the record still exists, because eraseEscalationToolbarData
        // deletes the record and its m_bButtonAdded flag with it.
        if (EscalationToolbarData* data = it->second) {
            if (data->m_bButtonAdded && m_kelvoToolbarInterface)
                m_kelvoToolbarInterface->RemoveButton(toolbarId, m_nPluginId);
            data->m_bButtonAdded = false;
        }
        eraseEscalationToolbarData(toolbarId);
    }
    if (m_bHasContactCardToolbar && m_nContactCardToolbarId == toolbarId) {
        m_nContactCardToolbarId = -1;
        m_bHasContactCardToolbar = false;
    }
    // Notifications are wanted as long as one toolbar is left. With chat toolbar 7 and contact
    // card 9, destroying 7 empties the map but the card flag keeps the registration; destroying 9
    // then ends it.
    if (m_toolbarDataMap.empty() && !m_bHasContactCardToolbar)
        CMeetingPluginUINoticMgr::GetInstance()->Remove(this);
}

void CInstantMeetingController::onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr,
                                                 KelvoSelectionContextPtr context) {
    if (!m_kelvoToolbarInterface)
        return;
    if (IsIMWindowToolbar(toolbarName) || IsPChatFilterToolbar(toolbarName)) {
        // Only toolbars recorded by onToolbarCreated are updated; an update never creates a
        // record.
        auto it = m_toolbarDataMap.find(toolbarId);
        if (it == m_toolbarDataMap.end() || !it->second)
            return;
        // The same toolbar can come to show another conversation, so the id is replaced before the
        // button is recalculated. A button may appear or vanish as a result.
        it->second->m_nConversationId = GetIntegratedConversationId(context);
        addOrUpdateOrRemoveMeetNowButtonOnToolbar(toolbarId, it->second);
    } else if (m_bHasContactCardToolbar && m_nContactCardToolbarId == toolbarId) {
        updateContactCardButton();
    }
}

void CInstantMeetingController::onToolbarCommandExecuted(LONG commandId, KelvoSelectionContextPtr context, GUID) {
    // The button was added under m_nPluginId, so the host reports a click on it with that id;
    // other commands are not ours.
    if (commandId != m_nPluginId)
        return;
    const int conversationId = GetIntegratedConversationId(context);
    // All three start as false because getTQRInfoByConversationId leaves them untouched on its
    // early returns.
    bool isGroupChat = false;
    bool canStart = false;
    bool canJoin = false;
    getTQRInfoByConversationId(conversationId, isGroupChat, canStart, canJoin);
    IM_LOG(3, std::string("CInstantMeetingController::onToolbarCommandExecuted canStart = ") + Flag(canStart) +
                  "canJoin = " + Flag(canJoin) + "isGroupChat = " + Flag(isGroupChat));

    // A group chat whose personal room can be started or joined uses that room instead of a new
    // instant meeting. For room state 1 canStart is true and StartMeeting gets true; for state 2
    // with m_bJoinInMeravo set, only canJoin is true and it gets false.
    if (isGroupChat && (canStart || canJoin)) {
        IM_LOG(3, "CInstantMeetingController::onToolbarCommandExecuted Start or Join TQR Meeting By Meravo");
        // The conversation is looked up anew and may have gone since the query above; in that case
        // control falls through to the instant meeting. Once it is found, the method returns even
        // if it has no room.
        if (auto conversation = getConversation(conversationId)) {
            IM_LOG(3, "CInstantMeetingController::onToolbarCommandExecuted EscalateToConference");
            CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
            telemetry->StartMeeting(canStart);
            telemetry->SetMeetingTypeTQR();
            if (auto room = conversation->getPersonalRoomMeeting())
                room->startOrJoin(true);
            return;
        }
    }

    // The list is filled from this click's selection first, so StartInstantMeeting below does not
    // get the people of an earlier click.
    GetInvitedUser(context);
    auto accounts = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
    // Without a usable account the account dialog is shown and the command ends; the meeting is
    // not started afterwards, so the user has to click again.
    if (!accounts || !accounts->isAccountUsable()) {
        CMeetingAccountDlg::GetInstance()->DoModal(nullptr);
        return;
    }
    CMeetingTelemetryManager::GetInstance()->SetMeetingTypeInstant();
    // The others are told only when the start was accepted. onMeetingStarted, onMeetingError and
    // onMeetingEnded later send the matching false.
    if (CMeetingServiceHolder::GetInstance()->StartInstantMeeting(std::string(), m_spInvitedUsers))
        CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(true);
}

// The argument is ignored: the button states are read afresh from the meeting services, so true
// and false lead to the same recalculation.
void CInstantMeetingController::Notify(bool) {
    refreshMeetNowButtons();
    updateContactCardButton();
}

// ---- buttons ----

void CInstantMeetingController::addMeetNowButtonToToolbar(LONG toolbarId, BSTR toolbarName) {
    // Adds the button with its starting label. On chat toolbars
    // addOrUpdateOrRemoveMeetNowButtonOnToolbar sets the label again straight afterwards; on the
    // contact card this first label stays.
    if (!m_kelvoToolbarInterface) {
        IM_LOG(4, "m_kelvoToolbarInterface == NULL");
        return;
    }
    KelvoToolbarButtonStruct button;
    button.text = SysAllocString(QZ::CTklApp::LoadStringW(g_hInstance, kMeetNowText).c_str());
    button.pictureId = kMeetNowPicture;
    button.reserved1 = 0;
    button.module = g_hInstance;
    button.reserved2 = 0;
    button.reserved3 = 0;
    button.tooltip = SysAllocString(u"");
    button.colour = 0xFFFFFF;
    button.style = kMeetNowStyle;
    BSTR buttonName = SysAllocString(kMeetNowButtonName);
    // m_nPluginId serves as the button's id here and must be the same in the later RemoveButton,
    // SetButtonText and SetButtonEnabled calls.
    m_kelvoToolbarInterface->AddButton(toolbarId, toolbarName, m_nPluginId, 1, buttonName, button, nullptr, 0, 0);
    // The three strings belong to this method and are freed only after AddButton has returned,
    // since the button structure points at two of them.
    SysFreeString(buttonName);
    SysFreeString(button.tooltip);
    SysFreeString(button.text);
}

// Brings one chat toolbar's button in line with the current state and can be called any number of
// times: m_bButtonAdded makes sure that the button is added once and removed once.
void CInstantMeetingController::addOrUpdateOrRemoveMeetNowButtonOnToolbar(LONG toolbarId,
                                                                         EscalationToolbarData* data) {
    if (!data)
        return;
    // Either reason removes the button altogether; a button that is merely unusable for the moment
    // stays and is disabled further down.
    if (!CMeetingServiceHolder::GetInstance()->IsMeetingServiceAvailable() ||
        !isMeetNowConversation(data->m_nConversationId)) {
        if (data->m_bButtonAdded) {
            if (m_kelvoToolbarInterface)
                m_kelvoToolbarInterface->RemoveButton(toolbarId, m_nPluginId);
            data->m_bButtonAdded = false;
        }
        return;
    }
    if (!data->m_bButtonAdded) {
        // Copied by length rather than up to a null character, so the whole name survives. A
        // record without a name passes null on, and SysFreeString accepts null.
        BSTR name = data->m_bstrToolbarName ? SysAllocStringLen(data->m_bstrToolbarName,
                                                                SysStringLen(data->m_bstrToolbarName))
                                            : nullptr;
        addMeetNowButtonToToolbar(toolbarId, name);
        SysFreeString(name);
        data->m_bButtonAdded = true;
    }

    bool isGroupChat = false;
    bool canStart = false;
    bool canJoin = false;
    getTQRInfoByConversationId(data->m_nConversationId, isGroupChat, canStart, canJoin);
    // Meet Now is the default, and it also covers group chats whose room cannot be joined. With
    // room state 2 and m_bJoinInMeravo set, canJoin turns the label into Join in Meravo and
    // canJoinMeeting decides whether it is enabled; with state 1 the label stays Meet Now and
    // canStartMeeting decides.
    bool meetNow = true;
    bool enabled = canStartMeeting();
    if (isGroupChat && canJoin) {
        meetNow = false;
        enabled = canJoinMeeting();
    }
    const std::u16string text = getMeetNowButtonText(meetNow);
    setMeetNowButtonText(toolbarId, text);
    if (m_kelvoToolbarInterface)
        m_kelvoToolbarInterface->SetButtonEnabled(toolbarId, m_nPluginId, 0, enabled ? TRUE : FALSE);
    IM_LOG(4, std::string("CInstantMeetingController::addOrUpdateOrRemoveMeetNowButtonOnToolbar") +
                  " canStart = " + Flag(canStart) + " canJoin = " + Flag(canJoin) +
                  " isShowMeetNow = " + Flag(meetNow) + " isButtonEnable = " + Flag(enabled) +
                  " strTxt = " + WStringToString(text));
}

// The call below may add an entry to m_capabilityNotifiers, but it changes only the contents of
// the toolbar records, so the iteration stays valid.
void CInstantMeetingController::refreshMeetNowButtons() {
    // The map is walked by id: a handler below may not change it, but a record may be looked up again.
    for (auto& [id, data] : m_toolbarDataMap)
        addOrUpdateOrRemoveMeetNowButtonOnToolbar(id, data);
}

void CInstantMeetingController::updateContactCardButton() {
    // The flag is tested as well as the interface, because the stored id is -1 while there is no
    // contact-card toolbar.
    if (!m_kelvoToolbarInterface || !m_bHasContactCardToolbar)
        return;
    m_kelvoToolbarInterface->SetButtonEnabled(m_nContactCardToolbarId, m_nPluginId, 0,
                                              isContactCardMeetNowEnabled() ? TRUE : FALSE);
}

void CInstantMeetingController::setMeetNowButtonText(LONG toolbarId, const std::u16string& text) {
    if (!m_kelvoToolbarInterface)
        return;
    // SetButtonText takes two strings; both carry the same text, each in its own allocation, and
    // both are freed here after the call.
    BSTR first = SysAllocString(text.c_str());
    BSTR second = SysAllocString(text.c_str());
    m_kelvoToolbarInterface->SetButtonText(toolbarId, m_nPluginId, first, second);
    SysFreeString(first);
    SysFreeString(second);
}

std::u16string CInstantMeetingController::getMeetNowButtonText(bool meetNow) {
    return TKLLocalizationHelper::GetLocalizedCString(g_hInstance, meetNow ? kMeetNowText : kJoinInMeravoText);
}

EscalationToolbarData* CInstantMeetingController::getEscalationToolbarData(LONG toolbarId, BSTR toolbarName,
                                                                          int conversationId) {
    // An existing record is returned as it is, without taking over the name or conversation id
    // passed in; onToolbarUpdated is what changes the id. The map keeps ownership, so the pointer
    // is valid only until the toolbar is destroyed or the user signs out.
    auto it = m_toolbarDataMap.find(toolbarId);
    if (it != m_toolbarDataMap.end() && it->second)
        return it->second;
    auto* data = new EscalationToolbarData(toolbarName, conversationId);
    // A key with a null record is filled in place, because emplace would leave an existing key
    // unchanged and the new record would be lost.
    if (it != m_toolbarDataMap.end())
        it->second = data;
    else
        m_toolbarDataMap.emplace(toolbarId, data);
    return data;
}

void CInstantMeetingController::eraseEscalationToolbarData(LONG toolbarId) {
    auto it = m_toolbarDataMap.find(toolbarId);
    if (it == m_toolbarDataMap.end())
        return;
    delete it->second;
    m_toolbarDataMap.erase(it);
}

// ---- queries ----

bool CInstantMeetingController::isMeetNowConversation(int conversationId) {
    // Id 0 is accepted without any lookup, so a toolbar with that id still gets the button.
    if (conversationId == 0)
        return true;
    // The configuration is read only for persistent chats; for other chats the restriction check
    // alone decides.
    if (isPersistentChat(conversationId) && !isPChatMeetingEnabled())
        return false;
    return !isRestrictedConversation(conversationId);
}

bool CInstantMeetingController::isRestrictedConversation(int conversationId) {
    auto chats = getService<RQFSolvane::InstantMessageConversationService>(m_pServiceFactory);
    // A restriction on either the conversation or its session is enough. Without the
    // instant-message service the chat counts as unrestricted.
    return chats && (chats->getRestrictedConversation(conversationId) || chats->getRestrictedSession(conversationId));
}

bool CInstantMeetingController::isPersistentChat(int conversationId) {
    auto conversation = getConversation(conversationId);
    if (!conversation)
        return false;
    // A conversation that is missing or has no capability list counts as an ordinary chat, so the
    // persistent-chat setting does not apply to it.
    auto capabilities = conversation->getCapabilities();
    if (!capabilities)
        return false;
    for (const std::string& capability : *capabilities)
        if (capability == "PersistentChat")
            return true;
    return false;
}

bool CInstantMeetingController::isPChatMeetingEnabled() {
    auto config = getService<RQFSolvane::ConfigService>(m_pServiceFactory);
    // Without the configuration service the answer is no, which takes the button away from
    // persistent chats.
    if (!config)
        return false;
    auto value = config->getConfig(pChatMeeting);
    return kelvoutils::toBool(value ? value->getValue() : std::u16string(), true);
}

bool CInstantMeetingController::isGroupChat(int conversationId) {
    if (conversationId == 0)
        return false;
    auto chats = getService<RQFSolvane::InstantMessageConversationService>(m_pServiceFactory);
    if (!chats)
        return false;
    auto chat = chats->getConversationById(conversationId);
    return chat && chat->getType() == 1;
}

std::shared_ptr<RQFSolvane::Conversation> CInstantMeetingController::getConversation(int conversationId) {
    auto service = getService<RQFSolvane::ConversationService>(m_pServiceFactory);
    if (!service)
        return nullptr;
    // The service hands out a weak reference. Locking it keeps the conversation alive while the
    // caller works with it and gives null if it has already gone.
    return service->getConversationById(conversationId).lock();
}

int CInstantMeetingController::getTQRMeetingState(const std::shared_ptr<RQFSolvane::Conversation>& conversation) {
    auto room = conversation ? conversation->getPersonalRoomMeeting() : nullptr;
    // A missing conversation or room gives 0, which callers treat as neither startable nor
    // joinable, since they test for 1 and 2 only.
    return room ? room->getState() : 0;
}

void CInstantMeetingController::getTQRInfoByConversationId(int conversationId, bool& isGroup, bool& canStart,
                                                           bool& canJoin) {
    // The early returns leave the remaining outputs unwritten, so the caller must set them to
    // false first. If a group chat's conversation cannot be found, isGroup is true while canStart
    // and canJoin keep the caller's values.
    if (conversationId == 0)
        return;
    isGroup = isGroupChat(conversationId);
    if (!isGroup)
        return;
    IM_LOG(3, "Enter CInstantMeetingController::getTQRInfoByConversationId() is group chat = true");
    auto conversation = getConversation(conversationId);
    if (!conversation)
        return;
    const int state = getTQRMeetingState(conversation);
    canStart = state == 1;
    CKelvoServiceProvider* provider = CKelvoServiceProvider::getInstance();
    provider->getConfigService();  // the flags are read with the service
    // State 2 alone is not enough: with m_bJoinInMeravo false both canStart and canJoin are false,
    // and a click then starts an instant meeting.
    canJoin = state == 2 && provider->m_bJoinInMeravo;
    // Asking about a group chat also subscribes to its room, so a later change of state refreshes
    // the button without a toolbar event. Repeated queries are harmless because a live
    // subscription is kept.
    addCapabilityNotifier(conversation);
}

bool CInstantMeetingController::isContactCardMeetNowEnabled() {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    return model->m_pMeetingService && model->m_pMeetingService->isMeetingServiceEnabled() &&
           model->CanStartInstantMeeting();
}

bool CInstantMeetingController::canStartMeeting() { return CMeetingServiceHolder::GetInstance()->CanStartMeeting(); }

bool CInstantMeetingController::canJoinMeeting() { return CMeetingServiceHolder::GetInstance()->CanJoinMeeting(); }

void CInstantMeetingController::GetInvitedUser(const KelvoSelectionContextPtr& context) {
    // The vector is emptied in place and not replaced, so every holder of m_spInvitedUsers sees
    // the new list. A null context leaves it empty.
    m_spInvitedUsers->clear();
    if (!context)
        return;
    for (KelvoSelectionContextItem* item : context->items) {
        // Entries without an address are skipped and the rest are still invited: three items of
        // which one has a null field3 give two users.
        if (!item || !item->field3) {
            IM_LOG(3, "CInstantMeetingController::GetInvitedUser:Warning---The JID from Vcard is NULL !!!");
            continue;
        }
        m_spInvitedUsers->push_back(
            WStringToString(std::u16string(item->field3, SysStringLen(item->field3))));
    }
}

// ---- capability notifiers ----

void CInstantMeetingController::addCapabilityNotifier(const std::shared_ptr<RQFSolvane::Conversation>& conversation) {
    IM_LOG(3, "Enter CInstantMeetingController::addCapabilityNotifier()");
    if (!conversation)
        return;
    const std::string key = conversation->getId();
    auto it = m_capabilityNotifiers.find(key);
    if (it != m_capabilityNotifiers.end()) {
        // The map holds only weak references and so does not keep a subscription alive. An entry
        // blocks a new subscription only if it can be locked and is still connected.
        auto subscription = it->second.lock();
        if (subscription && subscription->isConnected())
            return;
        // A subscription the framework dropped counts as none.
        m_capabilityNotifiers.erase(it);
    }
    IM_LOG(3, "CInstantMeetingController::addCapabilityNotifier = add obj");
    auto room = conversation->getPersonalRoomMeeting();
    auto notifier = room ? room->getChangeNotifier() : nullptr;
    // No entry is stored when the room or its notifier is missing, so the next query for this
    // conversation tries again.
    if (!notifier)
        return;
    // The notifier calls on its own thread: the refresh runs on the user-interface thread.
    m_capabilityNotifiers[key] = notifier->subscribe(
        [] { CUIThreadHandOver::Run([] { CInstantMeetingController::GetInstance()->onRefreshMenu(); }); });
}

void CInstantMeetingController::removeCapabilityNotifier(
    const std::shared_ptr<RQFSolvane::Conversation>& conversation) {
    IM_LOG(3, "Enter CInstantMeetingController::removeCapabilityNotifier()");
    if (!conversation)
        return;
    auto it = m_capabilityNotifiers.find(conversation->getId());
    if (it == m_capabilityNotifiers.end())
        return;
    IM_LOG(3, "CInstantMeetingController::removeCapabilityNotifier = remove obj");
    // Disconnecting comes before the erase, because the map entry is the controller's only handle
    // for cancelling the subscription.
    if (auto subscription = it->second.lock())
        if (subscription->isConnected())
            subscription->disconnect();
    m_capabilityNotifiers.erase(it);
}

void CInstantMeetingController::clearCapabilityNotifiers() {
    // The entries are left in place during the loop and cleared together afterwards, so the
    // iterator is not invalidated.
    for (auto& [key, weak] : m_capabilityNotifiers)
        if (auto subscription = weak.lock())
            if (subscription->isConnected())
                subscription->disconnect();
    m_capabilityNotifiers.clear();
}

void CInstantMeetingController::onRefreshMenu() {
    IM_LOG(3, "Enter CInstantMeetingController::onRefreshMenu()");
    refreshMeetNowButtons();
    updateContactCardButton();
}

void CInstantMeetingController::OnConversationsRemoved(std::shared_ptr<RQFSolvane::ConversationService>,
                                                       std::shared_ptr<RQFSolvane::ConversationList> conversations) {
    if (!conversations)
        return;
    // The list is captured by value, so it stays alive until the hand-over has run. The removal is
    // handed over so that m_capabilityNotifiers is changed on the user-interface thread, like the
    // refreshes that add to it.
    CUIThreadHandOver::Run([conversations] {
        for (const auto& conversation : *conversations)
            CInstantMeetingController::GetInstance()->removeCapabilityNotifier(conversation);
    });
}

void CInstantMeetingController::OnCapabilitiesChanged() {
    IM_LOG(3, "Enter CInstantMeetingController::OnCapabilitiesChanged()");
    CUIThreadHandOver::Run([] { CInstantMeetingController::GetInstance()->onRefreshMenu(); });
}

// ---- instant-meeting events ----

void CInstantMeetingController::onShowMeetingWaitDialog() {
    IM_LOG(3, "Enter CInstantMeetingController::OnShowMeetingWaitingDialog()");
    // A repeated request while the window is open does nothing. If only the object is left from an
    // earlier showing, it is deleted and a new one is built.
    if (m_pWaitDlg && m_pWaitDlg->HasWindow())
        return;
    delete m_pWaitDlg;
    m_pWaitDlg = new CInstantMeetingAnimateDlg();
    QZ::CTklWindowHelper::CreateDlg(&m_pWaitDlg->m_tklWin, &m_pWaitDlg->m_hWnd, u"", m_pWaitDlg, g_hInstance,
                                    CInstantMeetingAnimateDlg::kLayoutId, nullptr, 0, 0);
    if (m_pWaitDlg->HasWindow())
        ::ShowWindow(m_pWaitDlg->m_hWnd, SW_SHOW);
}

void CInstantMeetingController::onHideMeetingWaitDialog() {
    IM_LOG(3, "Enter CInstantMeetingController::OnHideMeetingWaitingDialog()");
    // The object is kept in m_pWaitDlg; HasWindow then tells the next show request that a new
    // dialog is needed.
    if (m_pWaitDlg && m_pWaitDlg->HasWindow())
        ::DestroyWindow(m_pWaitDlg->m_hWnd);
}

void CInstantMeetingController::onShowMeetingErrorDialog(int32_t) {
    CMeetingPluginDialogMgr* dialogs = CMeetingPluginDialogMgr::GetInstance();
    // An open warning dialog is reused, so several errors in a row do not pile up windows.
    if (dialogs->UpdateExistingDialog(kWarningDialogType, std::string()))
        return;
    auto* dialog = new (std::nothrow) QZ::CRefWindow<CInstantMeetingWarningDlg>();
    if (!dialog) {
        IM_LOG(1, "CInstantMeetingController::OnShowMeetingErrorMsgDialog(): new CRefInstantMeetingWarningDlg unsuccess");
        return;
    }
    // This is the creator's reference. If no window results, the Release below gives it up, and
    // the dialog is not passed to the dialog manager.
    dialog->m_nRef = 1;
    QZ::CTklWindowHelper::CreateDlg(&dialog->m_tklWin, &dialog->m_hWnd, nullptr, dialog, g_hInstance,
                                    CInstantMeetingWarningDlg::kLayoutId, nullptr, CInstantMeetingWarningDlg::kLayoutId,
                                    0);
    if (!dialog->m_hWnd || !::IsWindow(dialog->m_hWnd)) {
        dialog->m_hWnd = nullptr;
        dialog->Release();
        return;
    }
    ::ShowWindow(dialog->m_hWnd, SW_SHOW);
    // Registered only once the window exists, so that UpdateExistingDialog can find it on the next
    // error.
    dialogs->AddDialog(static_cast<IMeetingPluginDialog*>(dialog));
}

void CInstantMeetingController::onMeetingStarted(const std::string& meetingKey, const std::string& sessionName,
                                                 bool isHost) {
    IM_LOG(3, "Enter CInstantMeetingController::OnMeetingStarted(), strMeetingkey = " + meetingKey +
                  "; strSessionName = " + sessionName + "; isHost = " + (isHost ? "true" : "false"));
    CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false);
    if (m_pRuntime)
        m_pRuntime->AddUsageCount(u"MEETINGS", isHost ? u"QWV_MEETING_START" : u"QWV_MEETING_JOIN", 1);
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    // The type is set by onToolbarCommandExecuted for meetings begun with the button; while it is
    // empty, no start is recorded.
    if (!telemetry->GetMeetingType().empty())
        telemetry->StartMeeting(isHost);
}

void CInstantMeetingController::onMeetingError(const std::string&, int32_t) {
    IM_LOG(3, "Enter CInstantMeetingController::OnMeetingError()");
    CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false);
}

void CInstantMeetingController::onMeetingEnded(const std::string&, const std::string& sessionName, bool flag) {
    IM_LOG(3, "Enter CInstantMeetingController::OnMeetingEnded()");
    // The re-invitation dialogs are closed only when the ended session is the one last declined
    // and the flag is set; the end of another meeting leaves them open.
    if (sessionName == m_strDeclinedSession && flag)
        CMeetingPluginDialogMgr::GetInstance()->CloseReInvitationDialogs();
    CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false);
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    // The end tick is stored first, because GenerateMeetingRecord is given no time of its own.
    telemetry->m_dwMeetingEndTick = ::GetTickCount();
    telemetry->GenerateMeetingRecord();
}

void CInstantMeetingController::onMeetingInvitationReceived(const std::string& sessionName) {
    IM_LOG(3, "Enter CInstantMeetingController::OnMeetingInvitation(), strSessionName = " + sessionName);
    CMINotificationManager::GetInstance()->ShowMeetingInvitationNotification(sessionName);
}

void CInstantMeetingController::onMeetingInvitationCanceled(const std::string& sessionName) {
    IM_LOG(3, "Enter CInstantMeetingController::OnMeetingCancelInvitation(), strSessionName = " + sessionName);
    CMINotificationManager::GetInstance()->CloseMeetingInvitationNotification(sessionName);
}

void CInstantMeetingController::onMeetingDeclined(const std::string& sessionName, const std::string& buddy) {
    IM_LOG(3, "Enter CInstantMeetingController::OnMeetingDeclined(), strSessionName = " + sessionName +
                  "; strBuddyName = " + buddy);
    // Remembered even when an open dialog is merely updated, so onMeetingEnded compares against
    // the latest declined session.
    m_strDeclinedSession = sessionName;
    CMeetingPluginDialogMgr* dialogs = CMeetingPluginDialogMgr::GetInstance();
    if (dialogs->UpdateExistingDialog(kReInvitationDialogType, buddy))
        return;
    auto* dialog = new (std::nothrow) QZ::CRefWindow<CInstantMeetingReInvitationDlg>();
    if (!dialog)
        return;
    dialog->m_nRef = 1;
    // The name is set before CreateDlg, so it is already there while the window is being created.
    dialog->m_strBuddy = buddy;
    QZ::CTklWindowHelper::CreateDlg(&dialog->m_tklWin, &dialog->m_hWnd, nullptr, dialog, g_hInstance,
                                    CInstantMeetingReInvitationDlg::kLayoutId, nullptr,
                                    CInstantMeetingReInvitationDlg::kLayoutId, 0);
    if (!dialog->m_hWnd || !::IsWindow(dialog->m_hWnd)) {
        dialog->m_hWnd = nullptr;
        dialog->Release();
        return;
    }
    ::ShowWindow(dialog->m_hWnd, SW_SHOW);
    dialogs->AddDialog(static_cast<IMeetingPluginDialog*>(dialog));
}
