/*
 * Adds and refreshes the tree's rows from a set of meetings, and turns clicks inside a row into
 * calls on the observer or into a room call. InsertOrUpdateRows reuses the rows it finds by
 * EventID, and UpdateMeetingList carries the selection across by that ID. Clicks arrive as
 * WM_COMMAND from the tree and act on the selected meeting. The tree's m_bUserSelected decides
 * whether an automatic selection may still move the highlight. Create attaches the tree; until
 * then the list and selection methods have no effect.
 */
#include "MeetingView.h"

#include <unordered_map>
#include <vector>

#include "Base64.h"
#include "KelvoServiceProvider.h"
#include "MIReminderNotification.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "MeetingTelemetryManager.h"
#include "MeetingSubItemView.h"
#include "SecureString.h"

namespace {

constexpr int kTreeId = 20081;
constexpr int kDetailsId = 2005;
constexpr int kStartId = 2006;
constexpr int kJoinId = 2007;
constexpr int kHostLinkId = 2008;
constexpr int kAttendeeLinkId = 2009;
constexpr int kRoomStartId = 2010;
constexpr int kRoomJoinId = 2011;
constexpr int kClickCode = -2;  // NM_CLICK

}  // namespace

CMeetingView::~CMeetingView() = default;

BOOL CMeetingView::Create(QZ::CTklWin* parent, int layoutItemId) {
    if (!Base::Create(parent, layoutItemId)) return FALSE;
    // A layout without this control still counts as created: the tree then stays unattached, which
    // is why the methods below test IsValid before using it.
    if (QZ::CTklWin* tree = GetDlgItem(kTreeId)) m_tree.SubclassWindow(tree);
    m_tree.m_pUIObserver = m_pUIObserver;
    return TRUE;
}

void CMeetingView::SetUIObserver(IUIObserver* observer) {
    m_pUIObserver = observer;
    m_tree.m_pUIObserver = observer;
}

bool CMeetingView::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                        LRESULT& result, DWORD mapId) {
    if (!m_hWin.isValid()) return false;
    switch (msg) {
        case WM_DESTROY:
            if (m_tree.IsValid()) {
                // Emptying comes first, while the tree is still attached to its window; detaching
                // and dropping the handle follow. The message ends here and is not passed to Base.
                m_tree.ResetContent();
                m_tree.Detach();
                m_tree.m_hWin.reset();
            }
            result = 0;
            return true;
        case WM_SIZE:
            if (m_tree.IsValid()) {
                RECT rc{};
                GetClientRect(&rc);
                SetWindowPosRect(m_tree.GetHWND(), rc, SWP_NOACTIVATE);
            }
            break;
        case WM_COMMAND:
            if (LOWORD(wParam) == kTreeId && OnSubItemClicked(lParam)) {
                result = 0;
                return true;
            }
            break;
        default:
            break;
    }
    return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

void CMeetingView::UpdateMeetingList(const std::set<MeetingInfo>* meetings) {
    if (!meetings || !m_hWin.isValid()) return;
    // The ID is copied before the rows change. With nothing selected it is empty, and
    // SelectByEventID then clears whatever selection the update left.
    const std::u16string selected = GetSelectedEventID();
    InsertOrUpdateRows(*meetings);
    SelectByEventID(selected);
}

// Adds and refreshes only: a row whose meeting is not in the set stays where it is, and ResetTree
// is the way to remove it.
void CMeetingView::InsertOrUpdateRows(const std::set<MeetingInfo>& meetings) {
    if (!m_tree.IsValid()) return;
    CRowLayoutMemo memo;
    memo.m_textSizes.reserve(2 * meetings.size());  // the titles are mostly new, the other lines repeat
    // The rows there are, by the meeting they show: one pass over the tree, not one search per meeting.
    std::unordered_map<std::u16string, CMeetingTreeItem*> rows;
    for (QZ::CTVItem item = m_tree.GetRoot().GetFirstChild(); !item.IsEmpty(); item = item.GetNextSibling()) {
        if (auto* row = dynamic_cast<CMeetingTreeItem*>(static_cast<QZ::CViewItem*>(item.GetData())))
            rows.emplace(row->GetEventID(), row);
    }
    for (const MeetingInfo& meeting : meetings) {
        auto found = rows.find(meeting.EventID);
        CMeetingTreeItem* row = found != rows.end() ? found->second : m_tree.InsertMeetingItem(&meeting);
        // Elements of a std::set are const, hence the cast; nothing reached through this pointer
        // may change a field the set is ordered by.
        m_tree.RelayoutItem(row, const_cast<MeetingInfo*>(&meeting));
    }
    m_tree.m_bUserSelected = false;
}

void CMeetingView::UpdateMeetingItem(const MeetingInfo* meeting) {
    if (!meeting || !m_tree.IsValid()) return;
    const QZ::CTVItem item = m_tree.FindMeetingItem(meeting->EventID);
    auto* row = item.IsEmpty() ? nullptr : dynamic_cast<CMeetingTreeItem*>(static_cast<QZ::CViewItem*>(item.GetData()));
    if (!row) row = m_tree.InsertMeetingItem(meeting);
    m_tree.RelayoutItem(row);
}

void CMeetingView::ResetTree() {
    if (m_tree.IsValid()) m_tree.ResetContent();
}

MeetingInfo* CMeetingView::GetSelectedMeeting() const {
    return m_hWin.isValid() && m_tree.IsValid() ? m_tree.GetSelectedMeeting() : nullptr;
}

std::u16string CMeetingView::GetSelectedEventID() const {
    const MeetingInfo* meeting = GetSelectedMeeting();
    return meeting ? meeting->EventID : std::u16string();
}

QZ::CTVItem CMeetingView::GetSelectedItem() const {
    if (!m_hWin.isValid() || !m_tree.IsValid()) return QZ::CTVItem();
    return CMeetingTreeCtrl::FindSelectedChild(m_tree.GetRoot());
}

void CMeetingView::SelectByEventID(const std::u16string& eventId) {
    if (!m_tree.IsValid()) return;
    QZ::CTVItem item = eventId.empty() ? QZ::CTVItem() : m_tree.FindMeetingItem(eventId);
    // An empty or unknown ID clears the selection: TVM_SELECTITEM with a null item leaves nothing
    // selected.
    if (item.IsEmpty())
        SendMessageW(m_tree.GetHWND(), TVM_SELECTITEM, QZ::TKL_TVSI_ITEM, 0);
    else
        item.SelectItem(QZ::TKL_TVSI_ITEM);
}

void CMeetingView::SelectMeeting(const std::u16string& eventId) {
    // Marks the selection as deliberate, so SelectMeetingIfNoUserSelection leaves it alone while
    // the flag stands; InsertOrUpdateRows resets it.
    m_tree.m_bUserSelected = true;
    SelectByEventID(eventId);
}

void CMeetingView::SelectMeetingIfNoUserSelection(const std::u16string& eventId) {
    if (!m_tree.m_bUserSelected) SelectByEventID(eventId);
}

void CMeetingView::EnsureSelection() {
    if (!m_tree.IsValid() || SendMessageW(m_tree.GetHWND(), TVM_GETCOUNT, 0, 0) == 0) return;
    if (GetSelectedMeeting()) return;
    const QZ::CTVItem first = m_tree.GetRoot().GetFirstChild();
    auto* row = first.IsEmpty() ? nullptr : dynamic_cast<CMeetingTreeItem*>(static_cast<QZ::CViewItem*>(first.GetData()));
    // Going through SelectMeeting sets m_bUserSelected, so this default choice also holds off
    // SelectMeetingIfNoUserSelection.
    if (row) SelectMeeting(row->GetEventID());
}

// True means the click is consumed, which includes a known sub-item with no meeting selected.
// Without an observer no click is handled, not even on the room buttons, which do not call it.
bool CMeetingView::OnSubItemClicked(LPARAM lParam) {
    const auto* click = reinterpret_cast<const QZ::TklSubItemClick*>(lParam);
    if (!m_tree.IsValid() || !m_pUIObserver || !click || click->code != kClickCode) return false;
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    MeetingInfo* selected = m_tree.GetSelectedMeeting();
    // Points into the selected record, not at a copy. It is null without a selection, and
    // StartMeeting and JoinMeeting are still called with that null.
    const std::u16string* eventId = selected ? &selected->EventID : nullptr;
    switch (click->subItemId) {
        case kDetailsId:
            if (selected) m_pUIObserver->ShowMeetingDetail(selected->EventID);
            return true;
        case kStartId:
        case kHostLinkId:
            if (selected) {
                if (selected->EventType == 0)
                    telemetry->SetMeetingTypeStartOnline();
                else
                    telemetry->SetMeetingTypeScheduled();
            }
            m_pUIObserver->StartMeeting(eventId);
            return true;
        case kJoinId:
        case kAttendeeLinkId:
            telemetry->SetMeetingTypeScheduled();
            m_pUIObserver->JoinMeeting(eventId);
            return true;
        case kRoomStartId:
            if (selected) DialRoom(*selected, true);
            return true;
        case kRoomJoinId:
            if (selected) DialRoom(*selected, false);
            return true;
        default:
            return false;
    }
}

// Combines the meeting's SipUrl with what is to be entered after it: '#' alone for a guest, the
// PIN and '#' for the host.
void CMeetingView::DialRoom(const MeetingInfo& meeting, bool host) {
    if (!host) {
        std::string dial = JoinWithPauses(meeting.SipUrl, "#");
        CKelvoServiceProvider::getInstance()->startCall(dial);
        SecureClearString(dial);
        return;
    }
    rqf::PlainTextBuffer plain;
    meeting.HostKey.GetPlainText(plain);
    // key points into plain, so plain must outlive its uses below. A missing key gives length 0,
    // and the host then sends just '#', as a guest does.
    const char* key = plain.CStr();
    const size_t keyLength = key ? plain.Length() : 0;
    // Every plain copy of the PIN is sized once and wiped before it is freed.
    std::string pin;
    if (meeting.IsVDK && keyLength > 0) {
        std::string encoded;
        encoded.reserve(keyLength);
        encoded.append(key, keyLength);
        std::vector<unsigned char> decoded;
        // Base64 turns 4 characters into at most 3 bytes, so the encoded length is room enough: 8
        // characters give up to 6 bytes, and the vector need not grow and leave an unwiped block
        // behind.
        decoded.reserve(keyLength);
        const int rc = rqf::base64Decode(encoded, decoded);
        SecureClearString(encoded);
        if (rc != 0) {
            SecureZeroBytes(decoded.data(), decoded.capacity());
            return;  // a PIN that does not decode is not dialled
        }
        // The extra byte is for the '#' below: a 6-byte PIN reserves 7, so adding it does not
        // reallocate and free an unwiped copy.
        pin.reserve(decoded.size() + 1);
        pin.append(reinterpret_cast<const char*>(decoded.data()), decoded.size());
        SecureZeroBytes(decoded.data(), decoded.capacity());
    } else {
        pin.reserve(keyLength + 1);
        if (keyLength) pin.append(key, keyLength);
    }
    pin += '#';
    std::string dial = JoinWithPauses(meeting.SipUrl, pin);
    SecureClearString(pin);
    CKelvoServiceProvider::getInstance()->startCall(dial);
    SecureClearString(dial);
}
