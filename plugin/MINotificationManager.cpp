/*
 * Keeps the plug-in's live toasts in a map keyed by the id the host assigned, and carries events
 * between host and toasts. A toast is built, given its key and passed to ShowMINotification, which
 * registers it, starts a refresh timer for a meeting reminder and asks for the contact's photo.
 * Host events come back through the callback object and find their toast by id. Closing takes two
 * steps: RemoveMINotification undoes what showing set up, then the caller erases the entry. The
 * map has no lock here, so photo events are first moved to the UI thread.
 */
#include "MINotificationManager.h"

#include "KelvoServiceProvider.h"
#include "MIInvitationNotification.h"
#include "MIMeetingAlertNotification.h"
#include "MIReminderNotification.h"
#include "MeetingInfo.h"
#include "ReminderMgr.h"
#include "PluginLog.h"
#include "TimerUtils.h"
#include "UIThreadHandOver.h"
#include "kelvoutils/FileUtils.h"
#include "kelvoutils/StringUtils.h"
#include "win32/utf.h"

namespace {

// Five seconds between two looks at a reminder, so one that ought to close can stay up to about
// that much longer.
constexpr UINT kReminderRefreshMs = 5000;

RQFSolvane::ContactService* ContactService() {
    return CKelvoServiceProvider::getInstance()->getContactService();
}

}  // namespace

void CMINotificationCallback::OnButtonClicked(LONG id, int code) {
    CMINotificationManager::GetInstance()->OnButtonClicked(id, code);
}

void CMINotificationCallback::OnClosed(LONG id) {
    CMINotificationManager::GetInstance()->OnClosed(id);
}

void CMINotificationCallback::OnClicked(LONG id) {
    CMINotificationManager::GetInstance()->OnClicked(id);
}

// Photos come from the contact service, on whatever thread it uses.
void CMINotificationCallback::onContactPhotoChanged(std::shared_ptr<RQFSolvane::Contact> contact,
                                                    std::shared_ptr<RQFSolvane::ContactPhoto> photo) {
    // The lambda owns both pointers, so contact and photo stay alive until it has run.
    CUIThreadHandOver::Run([contact = std::move(contact), photo = std::move(photo)] {
        CMINotificationManager::GetInstance()->OnContactPhotoUpdated(contact, photo);
    });
}

void CMINotificationCallback::onContactPhotoUnavailable(std::shared_ptr<RQFSolvane::Contact> contact) {
    CUIThreadHandOver::Run([contact = std::move(contact)] {
        CMINotificationManager::GetInstance();
        // A contact without a photo is asked to refresh itself; no toast changes here.
        if (contact)
            contact->refresh();
    });
}

CMINotificationManager* CMINotificationManager::GetInstance() {
    // Only the pointer is static, so the manager is not destroyed along with the static objects
    // when the process ends.
    static CMINotificationManager* const instance = new CMINotificationManager();  // thread-safe once
    return instance;
}

CMINotificationManager::CMINotificationManager() : m_callback(std::make_shared<CMINotificationCallback>()) {}

CMINotificationManager::~CMINotificationManager() {
    if (m_pNotificationHost)
        m_pNotificationHost->Release();
}

void CMINotificationManager::SetNotificationHost(IKelvoNotificationHost* host) {
    // The new host is referenced before the old one is released. If both are the same object, the
    // other order could drop its last reference. Null detaches the host, after which no toast is
    // shown.
    if (host)
        host->AddRef();
    if (m_pNotificationHost)
        m_pNotificationHost->Release();
    m_pNotificationHost = host;
}

void CMINotificationManager::ShowMINotification(std::shared_ptr<CMINotification> toast,
                                                const char* alreadyExistText) {
    if (!toast)
        return;
    const std::string key2 = toast->GetKey2();
    // A null text skips this check. The Show methods below pass null, and those for invitations
    // and alerts have looked for a duplicate before building the toast.
    if (alreadyExistText && IsNotificationExist(toast->GetType(), key2)) {
        PLUGIN_LOG(4, std::string(alreadyExistText) + key2);
        return;
    }
    if (!m_pNotificationHost)
        return;

    // The callback goes into the record before the host receives it, so that the host can report
    // events from the start.
    toast->SetCallback(m_callback);
    // Starts negative, so a host that assigns no id counts as a failure and the toast is dropped
    // below without being registered.
    LONG id = -1;
    m_pNotificationHost->ShowNotification(toast->GetNotificationInfo(), &id);
    PLUGIN_LOG(4, "Notification id: " + std::to_string(id));
    if (id < 0)
        return;

    // Registered before the timer and the photo request, because OnReminderTimer finds the toast
    // by its id and OnContactPhotoUpdated searches this map.
    m_notifications[id] = toast;
    if (toast->GetType() == MINotificationType_MeetingReminder) {
        // The timer captures the id and not the toast, so it does not keep a closed toast alive.
        UINT_PTR timer = pluginutils::TimerUtils::SetTimer(
            [this, id] { OnReminderTimer(id); }, kReminderRefreshMs, 100, true);
        toast->SetTimerId(static_cast<int>(timer));
    }
    // GetKey names the contact whose photo is wanted, while GetKey2 names the invitation or
    // meeting.
    RequestContactPhoto(toast->GetKey());
}

void CMINotificationManager::ShowMeetingInvitationNotification(const std::string& key) {
    PLUGIN_LOG(4, "MINotificationManager::ShowMeetingInvitationNotification: " + key);
    if (IsNotificationExist(MINotificationType_MeetingInvitation, key)) {
        PLUGIN_LOG(4, "MeetingInvitationNotification already exist: " + key);
        return;
    }
    auto toast = std::make_shared<CMeetingInvitationNotification>(m_pRuntime);
    // An invitation uses the same key twice: Init stores it as the identity that GetKey2 answers,
    // and SetKey as the address of the contact for the photo.
    toast->Init(key);
    toast->SetKey(key);
    ShowMINotification(toast, nullptr);
}

void CMINotificationManager::ShowDSInvitationNotification(const std::string& key) {
    PLUGIN_LOG(4, "MINotificationManager::ShowDSInvitationNotification: " + key);
    if (IsNotificationExist(MINotificationType_DSInvitation, key)) {
        PLUGIN_LOG(4, "DSInvitationNotification already exist: " + key);
        return;
    }
    auto toast = std::make_shared<CDSInvitationNotification>(m_pRuntime);
    toast->Init(key);
    toast->SetKey(key);
    ShowMINotification(toast, nullptr);
}

void CMINotificationManager::ShowMeetingAlertNotification(int alertType, const std::u16string& from,
                                                          const std::u16string& meetingKey,
                                                          const MeravoMeetingInfo& meetingInfo) {
    // Duplicates are looked up by meeting key in its narrow form, which is how GetKey2 answers it.
    const std::string key = win32::Utf16ToUtf8(meetingKey);
    PLUGIN_LOG(4, "MINotificationManager::ShowMeetingAlertNotification: " + key);
    if (IsNotificationExist(alertType, key)) {
        PLUGIN_LOG(4, "MeetingAlertNotification already exist: " + key);
        return;
    }
    auto toast = std::make_shared<CMeetingAlertNotification>(m_pRuntime);
    toast->Init(alertType, from, meetingKey, meetingInfo);
    // The photo belongs to the sender, so the contact key is the sender's address and not the
    // meeting key.
    toast->SetKey(win32::Utf16ToUtf8(from));
    ShowMINotification(toast, nullptr);
}

void CMINotificationManager::ShowMeetingReminderNotification(const ReminderInfo* reminder) {
    if (!reminder)
        return;
    PLUGIN_LOG(4, "MINotificationManager::ShowMeetingReminderNotification: Meeting Key = " +
                      win32::Utf16ToUtf8(reminder->m_strMeetingKey) +
                      "; Meeting ID = " + win32::Utf16ToUtf8(reminder->m_strEventID) +
                      "; isTQRMeeting = " + std::to_string(reminder->isTQRMeeting ? 1 : 0));
    std::shared_ptr<CMeetingReminderNotification> toast =
        CMeetingReminderNotification::Create(m_pRuntime, reminder->isTQRMeeting, reminder->isQWVMeeting);
    toast->Initialize(reminder, m_hOwnerWnd, nullptr);
    // Stays empty when there is no contact service or no contact for the host's mail address. The
    // reminder is then shown without a photo request, and RemoveMINotification has no photo
    // callback to take back.
    std::string contactKey;
    if (RQFSolvane::ContactService* contacts = ContactService())
        if (std::shared_ptr<RQFSolvane::Contact> contact =
                contacts->FindOrCreateContactByEmailAddress(win32::Utf16ToUtf8(reminder->m_strHostEmail)))
            contactKey = contact->getUri();
    toast->SetKey(contactKey);
    ShowMINotification(toast, nullptr);
}

// Type and key must both match. An alert of type 6 and one of type 7 for meeting "123" are two
// toasts, but a second one of type 6 counts as existing.
bool CMINotificationManager::IsNotificationExist(int type, const std::string& key) {
    for (const auto& [id, toast] : m_notifications)
        if (toast->GetKey2() == key && toast->GetType() == type)
            return true;
    return false;
}

void CMINotificationManager::CloseNotification(int type, const std::string& key) {
    for (auto it = m_notifications.begin(); it != m_notifications.end(); ++it) {
        if (it->second->GetKey2() == key && it->second->GetType() == type) {
            // The id is copied first and the entry erased by id, because the calls made while
            // removing could change the map and leave the iterator invalid. Returning at once also
            // avoids stepping a dead iterator. At most one toast is closed.
            const LONG id = it->first;
            RemoveMINotification(id);
            m_notifications.erase(id);
            return;
        }
    }
}

void CMINotificationManager::CloseMeetingInvitationNotification(const std::string& key) {
    PLUGIN_LOG(4, "CloseMeetingInvitationNotification" + key);
    CloseNotification(MINotificationType_MeetingInvitation, key);
}

void CMINotificationManager::CloseMeetingReminderNotification(const std::string& eventId) {
    PLUGIN_LOG(4, "CloseMeetingReminderNotification" + eventId);
    CloseNotification(MINotificationType_MeetingReminder, eventId);
}

void CMINotificationManager::CloseMeetingAlertNotification(int alertType, const std::u16string& meetingKey) {
    const std::string key = win32::Utf16ToUtf8(meetingKey);
    PLUGIN_LOG(4, "CloseMeetingAlertNotification" + key);
    CloseNotification(alertType, key);
}

void CMINotificationManager::CloseDSInvitationNotification(const std::string& key) {
    PLUGIN_LOG(4, "CloseDSInvitationNotification" + key);
    CloseNotification(MINotificationType_DSInvitation, key);
}

// Takes the toast off the screen and undoes its timer and photo callback, but leaves the map
// entry; each caller erases it afterwards. The entry is needed here to reach the toast.
void CMINotificationManager::RemoveMINotification(LONG id) {
    PLUGIN_LOG(4, "MINotificationManager::RemoveMINotification id: " + std::to_string(id));
    // Comes before the look-up, so the host is told to close the id even when the map no longer
    // holds it.
    if (m_pNotificationHost)
        m_pNotificationHost->CloseNotification(id);
    auto it = m_notifications.find(id);
    if (it == m_notifications.end())
        return;
    // Keeps the toast alive for the rest of the method, even if a call below leads to its entry
    // being erased.
    std::shared_ptr<CMINotification> toast = it->second;
    // The reminder manager is told while the toast can still name its event through GetKey2.
    if (toast->GetType() == MINotificationType_MeetingReminder)
        CReminderMgr::GetInstance()->OnReminderClosed(toast->GetKey2());
    // Zero means that no timer was started. The id is stored as an int, and going through unsigned
    // int stops sign extension: -1 becomes 0xFFFFFFFF and not a 64-bit value with all bits set.
    if (toast->GetTimerId() != 0)
        pluginutils::TimerUtils::EndTimer(static_cast<UINT_PTR>(static_cast<unsigned int>(toast->GetTimerId())));
    const std::string key = toast->GetKey();
    // Without a contact key no photo was requested, so there is no callback to remove.
    if (key.empty())
        return;
    if (RQFSolvane::ContactService* contacts = ContactService())
        if (std::shared_ptr<RQFSolvane::Contact> contact = contacts->FindOrCreateContactByUri(key))
            contact->removeContactPhotoCallback(m_callback);
}

// Runs on each tick of a reminder's timer. It either closes the toast or has the host draw it
// again; an id that has left the map is ignored.
void CMINotificationManager::OnReminderTimer(LONG id) {
    auto it = m_notifications.find(id);
    if (it == m_notifications.end())
        return;
    // Holds the toast while ShouldClose and the removal run.
    std::shared_ptr<CMINotification> toast = it->second;
    if (toast->ShouldClose()) {
        RemoveMINotification(id);
        m_notifications.erase(id);
    } else if (m_pNotificationHost) {
        m_pNotificationHost->UpdateNotification(id);
    }
}

void CMINotificationManager::OnButtonClicked(LONG id, int code) {
    PLUGIN_LOG(4, "MINotificationManager::OnButtonClicked");
    // Closing is the default; a toast has to set this to 0 to stay, for example after a failed
    // join.
    int bNeedClose = 1;
    auto it = m_notifications.find(id);
    if (it == m_notifications.end())
        return;
    // Our own reference: the action may close this very toast.
    std::shared_ptr<CMINotification> toast = it->second;
    toast->OnButtonClicked(code, &bNeedClose);
    if (!bNeedClose)
        return;
    // The iterator is not used after the action, which may have changed the map. Removing and
    // erasing by id both cope with an entry that is already gone.
    RemoveMINotification(id);
    PLUGIN_LOG(4, "MINotificationManager::OnButtonClicked bNeedClose = true");
    // The erase returns 0 when the action has already removed the toast, and then nothing is
    // logged.
    if (m_notifications.erase(id))
        PLUGIN_LOG(4, "MINotificationManager::OnButtonClicked erase id: " + std::to_string(id));
}

void CMINotificationManager::OnClicked(LONG id) {
    PLUGIN_LOG(4, "MINotificationManager::OnClicked");
    auto it = m_notifications.find(id);
    if (it != m_notifications.end()) {
        // An own reference, so the toast outlives its handler even if the handler closes it.
        std::shared_ptr<CMINotification> toast = it->second;
        toast->OnClicked();
    }
}

void CMINotificationManager::OnClosed(LONG id) {
    PLUGIN_LOG(4, "MINotificationManager::OnClosed");
    auto it = m_notifications.find(id);
    if (it != m_notifications.end()) {
        std::shared_ptr<CMINotification> toast = it->second;
        toast->OnClosed();
    }
}

void CMINotificationManager::CloseAllNotifications() {
    // Takes the first entry afresh on each round instead of stepping an iterator, since OnClosed
    // and the removal may change the map. The erase at the end makes sure that the loop comes to
    // an end.
    while (!m_notifications.empty()) {
        auto it = m_notifications.begin();
        const LONG id = it->first;
        std::shared_ptr<CMINotification> toast = it->second;
        toast->OnClosed();
        RemoveMINotification(id);
        m_notifications.erase(id);
    }
}

void CMINotificationManager::RequestContactPhoto(const std::string& address) {
    if (address.empty())
        return;
    RQFSolvane::ContactService* contacts = ContactService();
    if (!contacts)
        return;
    std::shared_ptr<RQFSolvane::Contact> contact = contacts->FindOrCreateContactByUri(address);
    if (!contact)
        return;
    // The callback is added before the request, so an answer that comes at once is not missed.
    // RemoveMINotification takes it back, finding the contact by the same key.
    contact->addContactPhotoCallback(m_callback);
    contact->requestPhoto(kelvoutils::FileUtils::getMediumAvatar64Identifier());
}

void CMINotificationManager::OnContactPhotoUpdated(std::shared_ptr<RQFSolvane::Contact> contact,
                                                   std::shared_ptr<RQFSolvane::ContactPhoto> photo) {
    // A contact may report photos of other sizes as well; just the one RequestContactPhoto asked
    // for is used.
    if (!contact || !photo || photo->getIdentifier() != kelvoutils::FileUtils::getMediumAvatar64Identifier())
        return;
    std::shared_ptr<std::vector<unsigned char>> image = photo->getImageData();
    if (!image || image->empty())
        return;
    const std::u16string address = win32::Utf8ToUtf16(contact->getUri());
    // A toast may close while the host redraws; walk a copy of the ids.
    std::vector<LONG> ids;
    // Several toasts can belong to one contact, such as a meeting and a share invitation from the
    // same person, and each gets the photo. Addresses are compared without regard to case.
    for (const auto& [id, toast] : m_notifications)
        if (kelvoutils::caseInsensitiveStringEquals(win32::Utf8ToUtf16(toast->GetKey()), address))
            ids.push_back(id);
    for (LONG id : ids) {
        // Looked up again because an earlier redraw in this loop may have closed the toast.
        auto it = m_notifications.find(id);
        if (it == m_notifications.end())
            continue;
        it->second->SetPhoto(photo);
        if (m_pNotificationHost)
            m_pNotificationHost->UpdateNotification(id);
    }
}

void CMINotificationManager::UpdateMeetingReminderNotification(const std::string& eventId, bool isTQRMeeting,
                                                               const std::string& sipUrl,
                                                               std::shared_ptr<rqf::SecureString> hostKey) {
    // Taken by reference without const, because the toast held under this id may be replaced
    // below.
    for (auto& [id, toast] : m_notifications) {
        if (toast->GetType() != MINotificationType_MeetingReminder || toast->GetKey2() != eventId)
            continue;
        auto reminder = std::dynamic_pointer_cast<CMeetingReminderNotification>(toast);
        if (!reminder)
            continue;
        std::shared_ptr<CMeetingReminderNotification> next =
            reminder->SwitchNotification(isTQRMeeting, sipUrl, hostKey);
        // Null or the same object means that there is nothing to swap, and no redraw is asked for.
        if (!next || next == reminder)
            continue;
        PLUGIN_LOG(4, std::string("CMINotificationManager::UpdateMeetingReminderNotification update UI "));
        // The new toast takes over the entry and its id, so later host events for that id reach
        // the new object.
        toast = next;
        if (m_pNotificationHost)
            m_pNotificationHost->UpdateNotification(id);
    }
}

void CMINotificationManager::UpdateReminderNotification(const std::string& eventId, const ReminderUpdateInfo& update) {
    for (const auto& [id, toast] : m_notifications) {
        if (toast->GetType() != MINotificationType_MeetingReminder || toast->GetKey2() != eventId)
            continue;
        auto reminder = std::dynamic_pointer_cast<CMeetingReminderNotification>(toast);
        if (!reminder)
            continue;
        // Changes the toast in place, unlike UpdateMeetingReminderNotification, which can put
        // another object under the id.
        reminder->UpdateReminderInfo(update);
        if (m_pNotificationHost)
            m_pNotificationHost->UpdateNotification(id);
    }
}

void CMINotificationManager::UpdateReminderMeetingId(const std::string& oldEventId, const std::string& newEventId) {
    // The map is ordered by host id, so a new event id needs no re-insertion. Later updates and
    // closing must use the new id, and the host is not asked to redraw.
    for (const auto& [id, toast] : m_notifications)
        if (toast->GetType() == MINotificationType_MeetingReminder && toast->GetKey2() == oldEventId)
            if (auto reminder = std::dynamic_pointer_cast<CMeetingReminderNotification>(toast))
                reminder->SetEventId(newEventId);
}
