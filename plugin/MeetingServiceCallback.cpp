/*
 * Turns events from the meeting framework into calls on the user-interface thread. A handler
 * captures its arguments and passes a function to HandOver, which adds copies of both observer
 * sets; the function then calls the meeting observers, the instant meeting observers or one of the
 * singleton managers. Observers are added to a master, and Clone copies them into the objects that
 * get registered. Meeting lists, meeting details and TQR text travel in a Secret, since they can
 * carry passwords or host keys.
 */
#include "MeetingServiceCallback.h"

#include <algorithm>

#include "IInstantMeetingObserver.h"
#include "MeetingAccountController.h"
#include "MeetingInfo.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "ReminderMgr.h"
#include "StringHelper.h"
#include "UIThreadHandOver.h"

namespace {

const std::string kBlockOpen = "<tqr_info>";
const std::string kBlockClose = "</tqr_info>";

}  // namespace

CMeetingServiceCallback::CMeetingServiceCallback() = default;

CMeetingServiceCallback::~CMeetingServiceCallback() = default;

void CMeetingServiceCallback::AddMeetingObserver(IMeetingObserver* observer) { m_meetingObservers.insert(observer); }

void CMeetingServiceCallback::AddInstantMeetingObserver(IInstantMeetingObserver* observer) {
    m_instantMeetingObservers.insert(observer);
}

// Changes this object's set alone: clones made earlier and calls already handed over still carry
// the pointer, so the observer has to outlive them.
void CMeetingServiceCallback::RemoveMeetingObserver(IMeetingObserver* observer) {
    m_meetingObservers.erase(observer);
}

void CMeetingServiceCallback::RemoveInstantMeetingObserver(IInstantMeetingObserver* observer) {
    m_instantMeetingObservers.erase(observer);
}

// The caller owns the result. Null entries are left out, and the sets are copied, so later changes
// to one object do not reach the other.
CMeetingServiceCallback* CMeetingServiceCallback::Clone() const {
    auto* clone = new CMeetingServiceCallback();
    for (IMeetingObserver* observer : m_meetingObservers)
        if (observer)
            clone->m_meetingObservers.insert(observer);
    for (IInstantMeetingObserver* observer : m_instantMeetingObservers)
        if (observer)
            clone->m_instantMeetingObservers.insert(observer);
    return clone;
}

// Returns the text between the first opening and the first closing tag as it stands, without
// unescaping, or an empty string when either is missing or they are out of order. For isHost with
// the value true at the start of the block, the opening tag has 8 characters, the closing one is
// found at 12, and the 4 characters from 8 are returned.
std::string CMeetingServiceCallback::GetTagValue(const std::string& block, const std::string& key) {
    const std::string open = "<" + key + ">";
    const std::string close = "</" + key + ">";
    size_t start = block.find(open);
    if (start == std::string::npos)
        return std::string();
    size_t valueStart = start + open.size();
    size_t end = block.find(close);
    if (end == std::string::npos || end < valueStart)
        return std::string();
    return block.substr(valueStart, end - valueStart);
}

// Reads the blocks in order and stops at the first incomplete one, keeping those before it. For a
// block with 2 characters inside, the opening marker is at 0 with 10 characters and the closing
// one at 12 with 11, so the next search starts at 23.
std::vector<TQRMeetingInfo> CMeetingServiceCallback::ReadTQRMeetingInfo(const std::string& text) {
    std::vector<TQRMeetingInfo> blocks;
    size_t offset = 0;
    while (offset < text.size()) {
        size_t open = text.find(kBlockOpen, offset);
        size_t close = text.find(kBlockClose, offset);
        if (open == std::string::npos || close == std::string::npos)
            break;
        size_t blockStart = open + kBlockOpen.size();
        // Both searches start at the same offset, so a stray closing marker can come first; the
        // length would then wrap around to a huge size_t and substr would take the rest of the
        // text.
        if (close < blockStart)
            break;
        std::string block = text.substr(blockStart, close - blockStart);

        TQRMeetingInfo info;
        // Only the exact text true makes a host; a missing tag gives false.
        info.isHost = GetTagValue(block, "isHost") == "true";
        info.MeetingKey = GetTagValue(block, "MeetingKey");
        info.SipUrl = GetTagValue(block, "SipUrl");
        std::string hostKey = GetTagValue(block, "HostKey");
        info.HostKey = rqf::SecureString(hostKey);
        // Wiped only after the SecureString is built from it; block holds the same key and goes
        // once its last field is read.
        SecureClearString(hostKey);
        SecureClearString(block);
        blocks.push_back(std::move(info));

        offset = close + kBlockClose.size();
    }
    return blocks;
}

// MeetingCallback face

namespace {

// The characters are overwritten first, because clear only resets the length and does not erase
// them from the buffer.
void WipeWide(std::u16string& text) {
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

using Secret = CUIThreadHandOver::Secret;
using Meeting = CMeetingServiceCallback::MeetingObservers;
using Instant = CMeetingServiceCallback::InstantMeetingObservers;

}  // namespace

// Runs fn on the user-interface thread with the observer sets as they were at the time of the
// event. Sets and fn are stored in the task and nothing in it refers to this object, so the object
// may be deleted before the task runs. The stored fn is const there, so a handler's lambda must be
// callable as const and change only its own locals.
template <class Fn>
void CMeetingServiceCallback::HandOver(Fn fn) const {
    CUIThreadHandOver::Run([meeting = m_meetingObservers, instant = m_instantMeetingObservers, fn = std::move(fn)] {
        fn(meeting, instant);
    });
}

void CMeetingServiceCallback::onMeetingAccountStateChanged(int32_t) {}

void CMeetingServiceCallback::onCalendarStateChanged(int32_t) {}

// The list carries meeting passwords and host keys: no copy outlives the event.
void CMeetingServiceCallback::onMeetingList(std::shared_ptr<RQFSolvane::MeetingListRequest>,
                                            std::shared_ptr<RQFSolvane::MeetingList> meetings, int32_t) {
    // Tested before the XML is fetched, so without observers no copy of it is made. Only the first
    // list of the vector is used; the empty test has to precede front.
    if (m_meetingObservers.empty() || !meetings || meetings->empty() || !meetings->front())
        return;
    Secret list(meetings->front()->getListXml());
    HandOver([list = std::move(list)](const Meeting& observers, const Instant&) {
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnMeetingList(list.get());
    });
}

void CMeetingServiceCallback::onMeetingListCleared() {}

void CMeetingServiceCallback::onMeetingDetailForRemind(std::shared_ptr<RQFSolvane::Meeting> meeting) {
    if (m_meetingObservers.empty() || !meeting)
        return;
    Secret list(meeting->getListXml());
    Secret detail(meeting->getDetailXml());
    HandOver([list = std::move(list), detail = std::move(detail)](const Meeting& observers, const Instant&) {
        // Converted once for all observers; the wide copies are ordinary strings and so are wiped
        // by hand after the last call.
        std::u16string wideList = StringToWString(list.get());
        std::u16string wideDetail = StringToWString(detail.get());
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnMeetingDetailForRemind(wideList, wideDetail);
        WipeWide(wideList);
        WipeWide(wideDetail);
    });
}

// No test for empty observer sets: the blocks go to CMeetingMgr, one call for each in text order.
void CMeetingServiceCallback::onTQRMeetingInfo(std::string tqrInfo) {
    Secret text(std::move(tqrInfo));
    // A moved-from string has unspecified contents, so what may be left in the parameter is
    // cleared too.
    SecureClearString(tqrInfo);
    HandOver([text = std::move(text)](const Meeting&, const Instant&) {
        std::vector<TQRMeetingInfo> blocks = ReadTQRMeetingInfo(text.get());
        for (TQRMeetingInfo& info : blocks)
            CMeetingMgr::GetInstance()->addTQRMeetingInfo(info);
    });
}

void CMeetingServiceCallback::onInitOutlookFailed() {
    HandOver([](const Meeting& observers, const Instant&) {
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnInitOutlookFailed();
    });
}

void CMeetingServiceCallback::onInitMeetingResult(int code) {
    HandOver([code](const Meeting& observers, const Instant&) {
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnInitMeetingResult(code);
    });
}

void CMeetingServiceCallback::onMeetingInProgress(std::string eventId, std::string) {
    // Saves the conversion, which takes place here on the calling thread and not in the hand-over.
    // The second argument is not passed on.
    if (m_meetingObservers.empty())
        return;
    HandOver([wide = StringToWString(eventId)](const Meeting& observers, const Instant&) {
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnMeetingInProgress(wide);
    });
}

void CMeetingServiceCallback::onMeetingNotInProgress(std::string eventId, std::string) {
    if (m_meetingObservers.empty())
        return;
    HandOver([wide = StringToWString(eventId)](const Meeting& observers, const Instant&) {
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnMeetingNotInProgress(wide);
    });
}

// The scheduler knows meetings by their session name, not by their key.
void CMeetingServiceCallback::onMeetingStarted(std::string meetingKey, std::string sessionName, bool isHost) {
    // The reminder manager comes first and is told even without instant meeting observers, which
    // is why the sets are not tested.
    HandOver([meetingKey, sessionName, isHost](const Meeting&, const Instant& observers) {
        CReminderMgr::GetInstance()->OnMeetingStarted(sessionName);
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onMeetingStarted(meetingKey, sessionName, isHost);
    });
}

void CMeetingServiceCallback::onMeetingDeclined(std::string sessionName, std::string buddy) {
    // The strings are captured by value, since the parameters end with this call while the
    // hand-over may run later.
    HandOver([sessionName, buddy](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onMeetingDeclined(sessionName, buddy);
    });
}

void CMeetingServiceCallback::onMeetingEnded(std::string meetingKey, std::string sessionName, bool flag) {
    HandOver([meetingKey, sessionName, flag](const Meeting&, const Instant& observers) {
        // As at the start of a meeting, the reminder manager is told before the observers; the
        // flag goes to the observers only.
        CReminderMgr::GetInstance()->OnMeetingEnded(sessionName);
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onMeetingEnded(meetingKey, sessionName, flag);
    });
}

void CMeetingServiceCallback::onMeetingError(std::string sessionName, int32_t code) {
    HandOver([sessionName, code](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onMeetingError(sessionName, code);
    });
}

void CMeetingServiceCallback::onMeetingInvitationReceived(std::string sessionName, std::string) {
    HandOver([sessionName](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onMeetingInvitationReceived(sessionName);
    });
}

void CMeetingServiceCallback::onMeetingInvitationCanceled(std::string sessionName) {
    HandOver([sessionName](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onMeetingInvitationCanceled(sessionName);
    });
}

void CMeetingServiceCallback::onMeetingAdded(std::shared_ptr<RQFSolvane::Meeting>) {}

void CMeetingServiceCallback::onMeetingUpdated(std::shared_ptr<RQFSolvane::Meeting>) {}

void CMeetingServiceCallback::onMeetingRemoved(std::shared_ptr<RQFSolvane::Meeting>) {}

void CMeetingServiceCallback::onMeetingStatusText(std::string) {}

void CMeetingServiceCallback::onShowMeetingWaitDialog() {
    HandOver([](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onShowMeetingWaitDialog();
    });
}

void CMeetingServiceCallback::onHideMeetingWaitDialog() {
    HandOver([](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onHideMeetingWaitDialog();
    });
}

void CMeetingServiceCallback::onShowMeetingErrorDialog(int32_t code) {
    HandOver([code](const Meeting&, const Instant& observers) {
        for (IInstantMeetingObserver* observer : observers)
            if (observer)
                observer->onShowMeetingErrorDialog(code);
    });
}

void CMeetingServiceCallback::onMeetingClientReady() {}

void CMeetingServiceCallback::onMeetingClientClosed() {}

// MeetingAccountCallback face

void CMeetingServiceCallback::onSetMeetingAccount(bool success, std::string site,
                                                  std::shared_ptr<RQFSolvane::MeetingAccount> account) {
    // The captured shared pointer keeps the account object alive until the controller has been
    // called. A failure takes the same way with success false, and the observers follow once the
    // controller is done.
    HandOver([success, site, account](const Meeting& observers, const Instant&) {
        CMeetingAccountController::GetInstance()->OnSetMeetingAccount(success, site, account);
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnOnlineAccountStateChanged(success);
    });
}

void CMeetingServiceCallback::onIsSSOSite(std::string site, int state) {
    HandOver([site, state](const Meeting&, const Instant&) {
        CMeetingAccountController::GetInstance()->OnIsSSOSite(site, state);
    });
}

// The observers get the site through the ANSI code page, as the account service reports it.
void CMeetingServiceCallback::onDelMeetingAccount(std::string site) {
    HandOver([site](const Meeting& observers, const Instant&) {
        // Called before the empty test: the controller has to learn of the deletion even when
        // nobody observes it, and it gets the site unconverted.
        CMeetingAccountController::GetInstance()->OnDelMeetingAccount(site);
        if (observers.empty())
            return;
        std::u16string wide = WStringFromAnsiString(site);
        for (IMeetingObserver* observer : observers)
            if (observer)
                observer->OnMeetingAccountDeleted(true, wide);
    });
}

void CMeetingServiceCallback::onSignInBySSO(std::string siteUrl, int32_t) {
    // The address is converted with StringToWString, not through the ANSI code page used for a
    // deleted site; the second argument is ignored.
    HandOver([siteUrl](const Meeting&, const Instant&) {
        CMeetingAccountController::GetInstance()->SignInBySSO(StringToWString(siteUrl));
    });
}
