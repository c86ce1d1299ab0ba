/*
 * Sends and receives the plug-in's instant-message commands and asks the presence service about
 * contacts. CInstantMessageMgr needs a factory first; the first request for the service then
 * fetches it and registers the receiver, so sending a command also switches receiving on. Incoming
 * commands are handed to the UI thread and from there to the meeting panel, provided a user is
 * signed in. The capability and policy helpers do not share the manager's factory, so each has to
 * be given its own.
 */
#include "InstantMessageMgr.h"

#include <vector>

#include "BindingLog.h"
#include "MIMeetingAlertNotification.h"
#include "MeetingPanel.h"
#include "SolvaneServices.h"
#include "StringHelper.h"
#include "UIThreadHandOver.h"
#include "kelvoutils/StringUtils.h"

// ---- receiver ----

void CInstantMessageCallback::onInstantMessageCommandReceived(RQFSolvane::InstantMessageCommand command) {
    // The command is moved into the lambda because the parameter ends with this call, while the
    // lambda may run later.
    CUIThreadHandOver::Run([command = std::move(command)] {
        // Checked when the lambda runs and not when the command arrives, so a sign-out in between
        // still drops the command.
        if (!CInstantMessageMgr::GetInstance()->IsSignedIn())
            return;
        BindingLog(3, "InstantMessageMgr", __LINE__, "CInstantMessageCallback::onInstantMessageCommandReceived",
                   "CInstantMessageCallback::onInstantMessageCommandReceived type=" + std::to_string(command.type) +
                       " from=" + command.from);
        ImCmdInfo info;
        info.code = command.type;
        info.from = StringToWString(command.from);
        info.xml = StringToWString(command.payload);
        info.text = StringToWString(command.plainText);
        info.html = StringToWString(command.htmlBody);
        CMeetingPanel::GetInstance()->OnMeetingAlertMessage(info);
    });
}

// ---- manager ----

CInstantMessageMgr* CInstantMessageMgr::GetInstance() {
    // Created on the first call, which the language makes thread-safe. As a heap object it is not
    // destroyed by the static clean-up at exit.
    static CInstantMessageMgr* instance = new CInstantMessageMgr();
    return instance;
}

CInstantMessageMgr::CInstantMessageMgr()
    : m_pServiceFactory(nullptr), m_pImService(nullptr), m_spReceiver(std::make_shared<CInstantMessageCallback>()) {}

CInstantMessageMgr::~CInstantMessageMgr() {
    m_pServiceFactory = nullptr;
    m_pImService = nullptr;
    m_spReceiver.reset();
}

void CInstantMessageMgr::SetServiceFactory(RQFSolvane::ServiceFactory* factory) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The old service must lose the receiver before the factory changes. UnregisterImCmdCallback
    // also clears the signed-in flag, so SetSignedIn has to be called again before commands get
    // through.
    if (factory != m_pServiceFactory && m_pImService)
        UnregisterImCmdCallback();
    // Must come after the call above, which sets the factory to null. The lock is recursive
    // because that call takes it again.
    m_pServiceFactory = factory;
}

RQFSolvane::InstantMessageConversationService* CInstantMessageMgr::GetInstantMessageService() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Null without a factory. A fetch that yields nothing is tried again on the next call, as the
    // pointer is then still null.
    if (!m_pImService && m_pServiceFactory) {
        // Only the raw pointer is kept, which does not hold the service alive; that is why it is
        // dropped whenever the factory changes.
        m_pImService = getService<RQFSolvane::InstantMessageConversationService>(m_pServiceFactory).get();
        RegisterImCmdCallback();
    }
    return m_pImService;
}

void CInstantMessageMgr::RegisterImCmdCallback() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // m_bRegistered keeps the receiver from being added twice.
    if (!m_pImService || m_bRegistered)
        return;
    auto types = std::make_shared<std::vector<int>>(
        std::vector<int>{IM_CMD_ATTENDEE_REMINDER, IM_CMD_MEETING_INVITATION});
    m_pImService->addInstantMessageCommandReceivedCallback(m_spReceiver, types);
    m_bRegistered = true;
}

void CInstantMessageMgr::UnregisterImCmdCallback() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Removal needs the service pointer, so it comes before the reset below, and it passes the
    // same receiver object that was registered.
    if (m_pImService && m_bRegistered)
        m_pImService->removeInstantMessageCommandReceivedCallback(m_spReceiver);
    m_bRegistered = false;
    // The framework goes with the module's unload; a later load fetches it afresh.
    m_pImService = nullptr;
    m_pServiceFactory = nullptr;
    m_bSignedIn = false;
}

bool CInstantMessageMgr::SendImCmd(const std::u16string& address, int type, const std::u16string& payload,
                                   const std::u16string& htmlBody, const std::u16string& plainText) {
    RQFSolvane::InstantMessageConversationService* service = GetInstantMessageService();
    if (!service)
        return false;
    // True below means that the command was handed to the service, not that it was delivered.
    service->sendInstantMessageCommand(WStringToString(address), type, WStringToString(payload),
                                       WStringToString(htmlBody), WStringToString(plainText));
    return true;
}

// ---- capability and policy ----

CCapabilityHelper* CCapabilityHelper::GetInstance() {
    static CCapabilityHelper* instance = new CCapabilityHelper();
    return instance;
}

bool CCapabilityHelper::HasCapability(const std::u16string& address) {
    // The presence service is fetched for each question and not kept; without it the answer is
    // false.
    auto presence = getService<RQFSolvane::PresenceService>(m_pServiceFactory);
    return presence && presence->hasCapability(CAPABILITY_MEETING_COMMANDS, WStringToString(address));
}

CPolicyHelper* CPolicyHelper::GetInstance() {
    static CPolicyHelper* instance = new CPolicyHelper();
    return instance;
}

bool CPolicyHelper::QueryContactPolicy(const std::u16string& address) {
    auto presence = getService<RQFSolvane::PresenceService>(m_pServiceFactory);
    // A policy value of 0 counts as yes, any other value as no, and so does a missing presence
    // service.
    return presence && presence->getContactPolicy(0, WStringToString(address)) == 0;
}

bool CPolicyHelper::QueryContactPolicyFlag(const std::u16string& address) {
    auto presence = getService<RQFSolvane::PresenceService>(m_pServiceFactory);
    return presence && presence->getContactPolicyFlag(WStringToString(address));
}

CBuddyListMgr* CBuddyListMgr::GetInstance() {
    static CBuddyListMgr* instance = new CBuddyListMgr();
    return instance;
}

std::u16string CBuddyListMgr::UnescapeJid(const std::u16string& address) {
    // unescapeJid works on narrow strings, hence the conversion there and back.
    return StringToWString(kelvoutils::unescapeJid(WStringToString(address)));
}
