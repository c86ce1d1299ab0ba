/*
 * Drives the dialog that reminds attendees of the current meeting or invites people to it;
 * m_bReminder selects the mode. SetRuntime has to come before Create, since it obtains the search
 * control that initialisation sets up. RefreshContent then fills the message box and preselects
 * the attendees, and a later pick arrives through OnSearchResult. On OK, SendInviteRemind sends an
 * instant message to recipients in presence state 2 and gathers the others into one e-mail.
 */
#include "MeetingInviteReminder.h"

#include "ContactMgr.h"
#include "I18NHelper.h"
#include "InstantMessageMgr.h"
#include "MeetingMgr.h"
#include "PluginDialogFrame.h"
#include "PluginLog.h"
#include "RQFSolvane/ContactService.h"
#include "RQFSolvane/InstantMessageConversationService.h"
#include "StringHelper.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kLayout = 20088;
constexpr int kSearchPlaceholder = 20093;
constexpr int kMessageLabel = 20153;
constexpr int kMessageBox = 20099;
constexpr int kSendButton = 20154;
constexpr int kCancelButton = 20105;

std::u16string Text(UINT id) { return CI18NHelper::GetInstance()->GetString(g_hInstance, id); }

// Case-insensitive in the user's locale; two empty texts are equal.
bool SameText(const std::u16string& a, const std::u16string& b) {
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                            static_cast<int>(b.size())) == CSTR_EQUAL;
}

// A rough test: both characters must occur, in whatever order.
bool LooksLikeAddress(const std::u16string& text) {
    return text.find(u'@') != std::u16string::npos && text.find(u'.') != std::u16string::npos;
}

// The length comes from the BSTR itself, so embedded null characters survive; a null BSTR counts
// as empty.
std::u16string FromBstr(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

template <class T>
void ReleaseAndClear(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}
}  // namespace

CMeetingInviteReminder::CMeetingInviteReminder(bool reminder) : m_bReminder(reminder) {}

CMeetingInviteReminder::~CMeetingInviteReminder() {
    m_spPreselection.reset();
    m_spSearchSelection.reset();
    ReleaseAndClear(m_pSearchControl);
    ReleaseAndClear(m_pMessageBox);
}

// A null runtime is stored but leaves both interfaces held; they are released when another runtime
// arrives or in the destructor. A failed query leaves a null pointer, which the users of these
// members test for.
void CMeetingInviteReminder::SetRuntime(IPluginRuntime* runtime) {
    if (runtime == m_pRuntime)
        return;
    m_pRuntime = runtime;
    if (!runtime)
        return;
    ReleaseAndClear(m_pSearchControl);
    ReleaseAndClear(m_pMessageBox);
    if (FAILED(runtime->QueryInterface(IID_IKelvoSearchControl, reinterpret_cast<void**>(&m_pSearchControl))))
        m_pSearchControl = nullptr;
    if (FAILED(runtime->QueryInterface(IID_IKelvoMessageBox, reinterpret_cast<void**>(&m_pMessageBox))))
        m_pMessageBox = nullptr;
}

bool CMeetingInviteReminder::Create() {
    QZ::CTklWindowHelper::CreateDlg(&m_tklWin, &m_hWnd, nullptr, this, g_hInstance, kLayout, nullptr, 0, 0);
    return m_hWnd != nullptr;
}

HWND CMeetingInviteReminder::Item(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }

bool CMeetingInviteReminder::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                                  LRESULT& result, DWORD mapId) {
    // The handlers work on m_hWnd, so nothing is handled before it is set.
    if (!m_hWnd)
        return false;
    switch (msg) {
    case WM_INITDIALOG:
        result = OnInitDialog();
        break;
    // The search control is removed by its id while its host window still exists; the message then
    // goes on to the base.
    case WM_DESTROY:
        if (m_pSearchControl)
            m_pSearchControl->removeSearchControl(SearchControlId());
        break;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Enter reaches the dialog as IDOK, so it has to act like the send button; Escape likewise
        // arrives as IDCANCEL.
        if (id == IDOK || id == kSendButton) {
            OnOK();
            result = 0;
            return true;
        }
        if (id == IDCANCEL || id == kCancelButton) {
            ::DestroyWindow(m_hWnd);
            result = 0;
            return true;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_TAB && OnTabKey()) {
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CTklDialogImpl<CMeetingInviteReminder>::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CMeetingInviteReminder::OnInitDialog() {
    // The host's main icon; the caption it sets is the mode's own right after.
    InitPluginDialogFrame(m_hWnd, m_pRuntime);
    ::SetWindowTextW(m_hWnd, Text(m_bReminder ? 168 : 174).c_str());
    if (HWND label = Item(kMessageLabel))
        ::SetWindowTextW(label, Text(m_bReminder ? 169 : 172).c_str());
    if (HWND send = Item(kSendButton))
        ::SetWindowTextW(send, Text(m_bReminder ? 170 : 173).c_str());
    if (HWND cancel = Item(kCancelButton))
        ::SetWindowTextW(cancel, Text(171).c_str());
    // A reminder's text is fixed, while an invitation can be edited. SendInviteRemind reads the
    // text back from this box, so such edits are what gets sent.
    if (HWND box = Item(kMessageBox)) {
        ::SendMessageW(box, EM_SETREADONLY, m_bReminder ? TRUE : FALSE, 0);
        ::SetWindowLongPtrW(box, GWL_STYLE, ::GetWindowLongPtrW(box, GWL_STYLE) | 0x4);
        ::SetWindowLongPtrW(box, GWL_EXSTYLE, ::GetWindowLongPtrW(box, GWL_EXSTYLE) | 0x3);
    }
    // The search control is created inside the window that the placeholder hands back; without a
    // placeholder the host stays null.
    HWND searchHost = nullptr;
    if (HWND placeholder = Item(kSearchPlaceholder)) {
        ::SendMessageW(placeholder, 0x466, 1, 0);
        searchHost = reinterpret_cast<HWND>(::SendMessageW(placeholder, 0x467, 0, 0));
    }
    // The control must exist before RefreshContent, which ends by setting the selection on it.
    CreateSearchControl(searchHost);
    RefreshContent();
    CenterOverOwner();
    return 0;
}

void CMeetingInviteReminder::CreateSearchControl(HWND host) {
    if (!m_pSearchControl)
        return;
    BSTR name = SysAllocString(u"MeetingInviteSearch");
    BSTR hint = SysAllocString(Text(199).c_str());
    m_pSearchControl->createSearchControl(SearchControlId(), host, name, hint, 1, 1);
    // The strings remain this method's property and are freed once the call is over.
    SysFreeString(name);
    SysFreeString(hint);
}

void CMeetingInviteReminder::CenterOverOwner() {
    if (!m_hWnd)
        return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised owner gives no useful position, so centring is then left to ATL with a
    // null window.
    const bool overOwner = owner && ::IsWindowVisible(owner) && !::IsIconic(owner);
    ATL::CWindow(m_hWnd).CenterWindow(overOwner ? owner : nullptr);
}

int CMeetingInviteReminder::OnSearchResult(int searchControlId, KelvoSelectionContextPtr context) {
    // The panel hands every pick to both dialogs; each keeps only its own control's.
    if (searchControlId == SearchControlId())
        m_spSearchSelection = std::move(context);
    return 0;
}

void CMeetingInviteReminder::EnableControls(bool enable) {
    for (int id : {kMessageBox, kSearchPlaceholder, kSendButton, kCancelButton})
        if (HWND item = Item(id))
            ::EnableWindow(item, enable ? TRUE : FALSE);
}

void CMeetingInviteReminder::RefreshContent() {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    const MeravoMeetingInfo& info = model->GetMeetingInfo();
    // Null for an empty id or one the calendar does not know; the lines that need the entry are
    // then skipped or use the general info.
    const MeetingInfo* meeting = info.MeetingID.empty() ? nullptr : model->GetMeetingByEventID(info.MeetingID);
    m_strMessage.clear();
    if (!info.Topic.empty()) {
        const UINT label = info.ServiceType == u"QOB" ? 149 : info.ServiceType == u"WL" ? 150
                           : info.ServiceType == u"RJ"                               ? 151
                                                                                     : 152;
        m_strMessage += Text(label) + u" " + info.Topic;
    }
    if (!info.StartTime.empty())
        m_strMessage += u"\r\n" + Text(153) + u" " + info.StartTime;
    if (m_bReminder) {
        // The meeting key is shown only for a known entry, and not for types 0 and 3.
        if (meeting && meeting->EventType != 0 && meeting->EventType != 3 && !info.MeetingKey.empty())
            m_strMessage += u"\r\n" + Text(175) + u" " + info.MeetingKey;
        if (!info.TeleDesc.empty())
            m_strMessage += u"\r\n" + Text(176) + u" " + info.TeleDesc + u"   ";
        if (!info.JoinURL.empty()) {
            std::u16string url = info.JoinURL;
            // The VDK address is used as it stands, while JoinURL is stored escaped and has to be
            // made readable. Sending escapes the box's text again, so leaving it escaped here
            // would double the escapes.
            if (meeting && meeting->IsVDK)
                url = meeting->VDKJoinUrl;
            else
                XmlUnescape(url);
            m_strMessage += u"\r\n" + Text(186) + u" " + url;
        }
    } else if (!info.JoinURL.empty()) {
        std::u16string url = info.JoinURL;
        XmlUnescape(url);
        m_strMessage += u"\r\n" + Text(155) + u" " + url;
    }
    if (HWND box = Item(kMessageBox))
        ::SetWindowTextW(box, m_strMessage.empty() ? nullptr : m_strMessage.c_str());

    // Built anew on each refresh, so attendees of an earlier meeting do not remain. Without a
    // search control it stays empty.
    m_spPreselection = std::make_shared<KelvoSelectionContextStruct>();
    if (!m_pSearchControl)
        return;
    CContactMgr* contacts = CContactMgr::GetInstance();
    for (const MeetingAttendee& attendee : info.Attendees) {
        // Neither the host nor the user is a recipient. As two empty texts count as equal, an
        // attendee without an e-mail is also skipped when the host's e-mail or one of the user's
        // own names is empty.
        if (SameText(attendee.Email, info.HostEmail) || IsSelf(attendee.Email))
            continue;
        auto* item = new KelvoSelectionContextItem();
        std::u16string name = attendee.Email;
        // The e-mail serves as both name and address until a contact is found; an instant
        // messaging address then takes its place, if the contact has one.
        std::u16string address = attendee.Email;
        if (RQFSolvane::Contact* contact = contacts->GetContactByEmail(attendee.Email)) {
            name = StringToWString(contact->getDisplayName());
            const std::u16string im = StringToWString(contact->getImAddress());
            if (!im.empty())
                address = im;
        }
        // GetAttendees later reads the address from field3. field4 is not filled here, so it falls
        // back to that address for the e-mail as well.
        item->field1 = SysAllocString(name.c_str());
        item->SetField3(address);
        m_spPreselection->items.push_back(item);
    }
    m_pSearchControl->setSelection(SearchControlId(), m_spPreselection);
}

// The user may be listed under either of two names, the messaging account's or the meeting
// account's, so both are compared.
bool CMeetingInviteReminder::IsSelf(const std::u16string& address) {
    if (SameText(address, CContactMgr::GetInstance()->GetSelfUserName()))
        return true;
    return SameText(address, CMeetingMgr::GetInstance()->GetAccountUserName());
}

// Appends to both lists in step, so that emails[i] belongs to addresses[i]; SendInviteRemind
// relies on this. Of three items, one lacking field3 and another lacking field4, two are added to
// each list and 2 is returned.
int CMeetingInviteReminder::GetAttendees(std::vector<std::u16string>& addresses, std::vector<std::u16string>& emails,
                                         const KelvoSelectionContextPtr& context) {
    int count = 0;
    if (!context)
        return 0;
    for (const KelvoSelectionContextItem* item : context->items) {
        if (!item || !item->field3)
            continue;
        addresses.push_back(FromBstr(item->field3));
        if (item->field4) {
            emails.push_back(FromBstr(item->field4));
        } else {
            PLUGIN_LOG(3, std::string("user email is empty, push JID to vecJID and vecEmail."));
            emails.push_back(addresses.back());
        }
        ++count;
    }
    return count;
}

// Returns false only when there is no recipient, which keeps the dialog open. Failures for single
// recipients are reported, but still give true.
bool CMeetingInviteReminder::SendInviteRemind(bool reminder) {
    // A pick replaces the preselection as a whole. One with no items is still used, so clearing
    // the search leads to the warning and not back to the original attendees.
    const KelvoSelectionContextPtr selection = m_spSearchSelection ? m_spSearchSelection : m_spPreselection;
    std::vector<std::u16string> addresses, emails;
    if (!selection || GetAttendees(addresses, emails, selection) == 0) {
        ShowWarning(187, Text(reminder ? 189 : 192));
        return false;
    }
    std::u16string plain;
    if (HWND box = Item(kMessageBox)) {
        // One extra place holds the terminator: five characters need a buffer of six. The second
        // resize cuts to the number actually copied, since the reported length may be larger than
        // the text.
        const int length = ::GetWindowTextLengthW(box);
        plain.resize(static_cast<size_t>(length) + 1);
        plain.resize(static_cast<size_t>(::GetWindowTextW(box, plain.data(), length + 1)));
    }
    std::u16string html = plain;
    EscapeMessageText(html);
    TextToHtml(html);

    CMeetingMgr* model = CMeetingMgr::GetInstance();
    CContactMgr* contacts = CContactMgr::GetInstance();
    std::u16string recipients, failed;
    // Calendar type 2 separates recipients with commas and also accepts names that do not look
    // like e-mail addresses.
    const bool notes = model->GetCalendarType() == 2;
    const std::u16string separator = notes ? u"," : u";";
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::u16string& address = addresses[i];
        if (contacts->GetContactPresence(address) == 2) {
            // When this query returns false, only a chat with the contact is opened; the person
            // gets neither the command nor the e-mail.
            if (!CPolicyHelper::GetInstance()->QueryContactPolicy(address)) {
                if (auto* im = CInstantMessageMgr::GetInstance()->GetInstantMessageService())
                    im->openChat(WStringToString(address));
                continue;
            }
            // A client without the capability cannot be sent the command, so its address is listed
            // in the closing warning.
            if (!CCapabilityHelper::GetInstance()->HasCapability(address)) {
                failed += address + u"\r\n\r\n";
                continue;
            }
            std::u16string payload;
            if (reminder)
                BuildRemindInfo(payload);
            else
                BuildInviteInfo(payload);
            // Sending goes ahead when at least one of payload and message has content.
            if (payload.empty() && html.empty()) {
                failed += address + u" ";
                continue;
            }
            PLUGIN_LOG(3, std::string("SendImCmd"));
            if (!CInstantMessageMgr::GetInstance()->SendImCmd(
                    address, reminder ? IM_CMD_ATTENDEE_REMINDER : IM_CMD_MEETING_INVITATION, payload, html, plain))
                failed += address + u" ";
            continue;
        }
        // Both the raw and the unescaped form are tested, since escaping may hide the address
        // characters, but the unescaped one goes into the mail.
        const std::u16string unescaped = CBuddyListMgr::GetInstance()->UnescapeJid(emails[i]);
        if (LooksLikeAddress(emails[i]) || LooksLikeAddress(unescaped) || notes) {
            if (!recipients.empty())
                recipients += separator;
            recipients += unescaped;
        }
    }
    PLUGIN_LOG(3, u"SendEmail " + recipients);
    bool emailFailed = false;
    if (!recipients.empty()) {
        const UINT subject = reminder ? 191 : model->GetMeetingInfo().ServiceType == u"RJ" ? 194 : 195;
        // The mail carries the plain text, not the HTML, and a result of 1 means that it failed.
        emailFailed = model->SendEmail(Text(subject), recipients, plain, model->GetMeetingInfo().MeetingKey) == 1;
    }
    ::ShowWindow(m_hWnd, SW_HIDE);
    // At most one box appears. The list of failed addresses comes before a failed mail, and the
    // success note is shown for reminders only.
    if (!failed.empty())
        ShowWarning(187, Text(reminder ? 190 : 193) + u"\r\n\r\n" + failed);
    else if (reminder && emailFailed)
        ShowError(205, Text(204));
    else if (reminder)
        ShowInformation(196, Text(197));
    return true;
}

void CMeetingInviteReminder::OnOK() {
    if (SendInviteRemind(m_bReminder)) {
        ::DestroyWindow(m_hWnd);
        return;
    }
    // Nothing was sent because nobody was selected, so the focus goes to the search field where
    // recipients are chosen.
    if (m_pSearchControl)
        m_pSearchControl->setFocus(SearchControlId(), 1);
}

// Handles Tab only while the message box has the focus; returning false leaves the key to the
// base.
bool CMeetingInviteReminder::OnTabKey() {
    HWND box = Item(kMessageBox);
    if (!box || ::GetFocus() != box)
        return false;
    // A negative value has the high bit set, which means Shift is down: focus moves back to the
    // search field, otherwise on to the send button.
    if (::GetKeyState(VK_SHIFT) < 0) {
        if (m_pSearchControl)
            m_pSearchControl->setFocus(SearchControlId(), 1);
        return true;
    }
    if (HWND send = Item(kSendButton)) {
        ::SetFocus(send);
        return true;
    }
    return false;
}

// Without the host's message box interface the message is dropped. The title is the product name,
// or empty when no runtime is set.
void CMeetingInviteReminder::ShowMessage(UINT heading, const std::u16string& text, int kind) {
    if (!m_pMessageBox)
        return;
    KelvoMessageBoxStruct message;
    const std::u16string title = m_pRuntime ? m_pRuntime->GetProductName() : std::u16string();
    message.title = SysAllocString(title.c_str());
    message.heading = SysAllocString(Text(heading).c_str());
    message.text = SysAllocString(text.c_str());
    message.kind = kind;
    int answer = 1;
    m_pMessageBox->showMessageBox(0, 0, message, 1, &answer, 0);
    // The strings were allocated here and are freed here, after the call has returned.
    SysFreeString(message.title);
    SysFreeString(message.heading);
    SysFreeString(message.text);
}
