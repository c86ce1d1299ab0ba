/*
 * Lays out and paints the meeting rows of a tree control and turns its mouse, size and key
 * messages into selection and relayout. The tree sets a row's selected flag and width, then the
 * row drops its sub items and builds them again from top to bottom, adding to one running height
 * that becomes the item's height. Painting uses the placed sub items and a state number worked out
 * by the tree. Rows keep only the event ID and look the meeting up in CMeetingMgr, except during a
 * layout, when a pointer is held for the whole pass.
 */
#include "MeetingTreeItem.h"

#include <algorithm>

#include "I18NHelper.h"
#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "MeetingPlugin.h"
#include "MeetingSubItemView.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "StringHelper.h"
#include "tkl/TklApp.h"

namespace {

enum : int {
    kLogoId = 2000,
    kSubjectId = 2001,
    kTimeId = 2002,
    kHostId = 2003,
    kLocationId = 2004,
    kDetailId = 2005,
    kStartId = 2006,
    kJoinId = 2007,
    kRoomHostLinkId = 2008,
    kRoomAttendeeLinkId = 2009,
    kRoomStartId = 2010,
    kRoomJoinId = 2011,
};

// Whichever of these a layout has made are moved to their final height at the end of
// RebuildSubItems.
constexpr int kButtonIds[] = {kStartId, kJoinId, kRoomStartId, kRoomJoinId};

std::u16string Str(UINT id) { return RowString(id); }

bool IsOnline(const MeetingInfo& m) { return m.EventType >= 1 && m.EventType <= 3; }

bool ServiceEnabled() {
    RQFSolvane::MeetingService* service = CMeetingMgr::GetInstance()->m_pMeetingService;
    return service && service->isMeetingServiceEnabled();
}

SYSTEMTIME SelectedDay() {
    SYSTEMTIME day{};
    CMeetingMgr::GetInstance()->GetSelectedDay(day);
    return day;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// GradientFill takes 16-bit channels, so the byte goes in the high half: 0x80 becomes 0x8000.
COLOR16 Channel(BYTE value) { return static_cast<COLOR16>(value << 8); }

}  // namespace

// --- CMeetingTreeItem ---

CMeetingTreeItem::CMeetingTreeItem(const std::u16string& eventId, QZ::CTklWin* window, QZ::ITklEventSink* sink)
    : QZ::CViewItem(window, sink),
      m_clrSelectedTop(GetColor(3)),
      m_clrSelectedBottom(GetColor(4)),
      m_clrHotTop(GetColor(5)),
      m_clrHotBottom(GetColor(6)),
      m_strEventID(eventId) {}

CMeetingTreeItem::~CMeetingTreeItem() = default;

// Lengths are written for 96 dpi; 12 becomes 18 at 144 dpi. During a layout the DPI held in
// m_nLayoutDpi is used, otherwise it is asked for.
int CMeetingTreeItem::Scale(int length) const {
    const int dpi = m_nLayoutDpi ? m_nLayoutDpi : RowDpi();
    return dpi == 96 ? length : MulDiv(length, dpi, 96);
}

int CMeetingTreeItem::RowDpi() const {
    // A rebuild asks the window once for all its rows.
    CRowLayoutMemo* memo = CRowLayoutMemo::Current();
    if (!memo) return GetDpi();
    return memo->WindowDpi(m_pWindow, [this] { return static_cast<int>(GetDpi()); });
}

// The held pointer is set only while RebuildSubItems runs. At other times the result can be null
// when the manager has no meeting with this ID.
MeetingInfo* CMeetingTreeItem::Meeting() const {
    return m_pLayoutMeeting ? m_pLayoutMeeting : CMeetingMgr::GetInstance()->GetMeetingByEventID(m_strEventID);
}

// Takes off the 30 left of the text and the 12 right of the buttons: 400 pixels at 96 dpi leave
// 358. It must run before RebuildSubItems, which reads the result.
void CMeetingTreeItem::SetItemWidth(int clientWidth) { m_nContentWidth = clientWidth - Scale(12) - Scale(30); }

// The passed meeting only saves a lookup: it is used when its ID is this row's, and otherwise the
// manager is asked. A row without a tree item is left alone, and one without a meeting ends up
// with just its padding.
void CMeetingTreeItem::RebuildSubItems(MeetingInfo* meeting) {
    if (m_tvItem.IsEmpty()) return;
    // The DPI cannot change while the row is placed; a row scales some thirty lengths.
    const int outerDpi = m_nLayoutDpi;
    if (!outerDpi) m_nLayoutDpi = RowDpi();
    RemoveAllSubItems();
    // The height always includes the 6 above and the 8 below the content, so the next line starts
    // at m_nHeight - Scale(8).
    m_nHeight = Scale(6) + Scale(8);
    // Looked up once for the whole layout: the day's set does not change while the row is placed.
    m_pLayoutMeeting = meeting && meeting->EventID == m_strEventID
                           ? meeting
                           : CMeetingMgr::GetInstance()->GetMeetingByEventID(m_strEventID);
    if (m_pLayoutMeeting) {
        LayoutTitleLine();
        LayoutTime();
        LayoutHost();
        LayoutLocation();
        UpdateActionBar();
    }
    // Cleared so that nothing after the layout uses a pointer to a meeting the manager may since
    // have replaced.
    m_pLayoutMeeting = nullptr;
    m_tvItem.SetHeight(m_nHeight);
    // The title, host and location lines each ask for the button at a different height (6 or 10).
    // This last pass puts every button at 8, whichever line placed it last.
    for (int id : kButtonIds) {
        if (QZ::CViewSubItem* button = GetItemByCtrlID(id)) {
            button->SetBounds(button->m_x, Scale(8), button->m_cx, button->m_cy, QZ::TKL_ALIGN_RIGHT,
                              QZ::TKL_ALIGN_TOP);
        }
    }
    // Puts back the former value, normally 0, so that the next layout asks for the DPI afresh.
    m_nLayoutDpi = outerDpi;
}

// Adds a line at the text indent and returns its height, which the caller adds to m_nHeight. The
// sub item must be a CTextViewSubItem because the cast is unchecked. Normally the line is as wide
// as its text, up to maxWidth; with fullWidth it takes all of maxWidth, however short the text.
int CMeetingTreeItem::TextLine(QZ::CViewSubItem* sub, int y, int maxWidth, bool fullWidth) {
    RECT r{};
    static_cast<CTextViewSubItem*>(sub)->CalcTextRect(r, m_bSelected);
    const int height = Height(r);
    const int width = fullWidth ? std::max(0, maxWidth) : std::min(Width(r), maxWidth);
    sub->SetBounds(Scale(30), y, width, height, QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
    AddSubItem(sub);
    return height;
}

void CMeetingTreeItem::LayoutTitleLine() {
    MeetingInfo* m = Meeting();
    if (!m) return;
    int logoHeight = 0;
    if (IsOnline(*m)) {
        auto* logo = new QZ::CViewSubItem(m_pWindow, kLogoId);
        logo->SetBKPic(QZ::CTklApp::GetPic(m_bSelected ? 50387 : 20011));
        logo->SetBounds(Scale(10), Scale(10), Scale(12), Scale(12), QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
        AddSubItem(logo);
        logoHeight = Scale(12);
    }
    // The button comes before the subject because its width, 0 when there is none, limits how far
    // the subject may reach.
    const int bw = LayoutActionButton(*m, Scale(12), Scale(6), m_nContentWidth);
    // Stands in for the text height when the meeting has no title, so the row keeps a first line.
    int lineHeight = Scale(19);
    if (!m->EventTitle.empty()) {
        auto* subject = new CMeetingSubjectView(m_pWindow);
        subject->SetText(m->EventTitle);
        subject->SetHint(m->EventTitle);
        RECT r{};
        subject->CalcTextRect(r, m_bSelected);
        lineHeight = Height(r);
        subject->SetBounds(Scale(30), Scale(6), std::min(Width(r), m_nContentWidth - Scale(10) - bw), lineHeight,
                           QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
        AddSubItem(subject);
    }
    // The logo and subject sit side by side, so only the taller one counts.
    m_nHeight += std::max(logoHeight, lineHeight);
}

void CMeetingTreeItem::LayoutTime() {
    MeetingInfo* m = Meeting();
    if (!m) return;
    int height = 0;
    // A month of 0 marks a time that was not filled in. The line is then left out and only its gap
    // of 3 is added.
    if (m->StartTime.wMonth != 0 && m->EndTime.wMonth != 0) {
        auto* time = new CMeetingTimeView(m_pWindow);
        time->SetTimes(m->StartTime, m->EndTime, m->DayRelation);
        // At 96 dpi, after a title 19 high, m_nHeight is 14 + 19 = 33 and y is 33 - 8 + 3 = 28:
        // the 6 on top, the title and the gap.
        height = TextLine(time, m_nHeight - Scale(8) + Scale(3), m_nContentWidth);
    }
    m_nHeight += Scale(3) + height;
}

void CMeetingTreeItem::LayoutHost() {
    MeetingInfo* m = Meeting();
    if (!m || m->HostEmail.empty()) return;
    // Asks for the same button again, mainly to learn its width. PlaceButton finds the existing
    // one by its ID, so no second button appears.
    const int bw = LayoutActionButton(*m, Scale(12), Scale(10), m_nContentWidth);
    auto* host = new CMeetingHostView(m_pWindow);
    const std::u16string text = MakeHostText(m->HostEmail);
    host->SetText(text);
    host->SetHint(text);
    m_nHeight += TextLine(host, m_nHeight - Scale(8), m_nContentWidth - Scale(10) - bw, true);
}

void CMeetingTreeItem::LayoutLocation() {
    MeetingInfo* m = Meeting();
    if (!m || m->Location.empty()) return;
    // As in LayoutHost, this finds the button already placed and gives the width to keep free.
    const int bw = LayoutActionButton(*m, Scale(12), Scale(10), m_nContentWidth);
    auto* location = new CMeetingLocationView(m_pWindow);
    location->SetText(m->Location);
    location->SetHint(m->Location);
    m_nHeight += TextLine(location, m_nHeight - Scale(8), m_nContentWidth - Scale(10) - bw, true);
}

void CMeetingTreeItem::UpdateActionBar() {
    MeetingInfo* m = Meeting();
    if (!m) return;
    const int y = m_nHeight - Scale(8);
    auto* detail = new CMeetingDetailView(m_pWindow);
    // The detail line is present for every meeting that is found.
    m_nHeight += std::max(0, TextLine(detail, y, m_nContentWidth));
    const CKelvoServiceProvider* config = CKelvoServiceProvider::getInstance();
    // The link shares the detail line's y at the opposite edge, so it adds nothing to the row's
    // height.
    if (m->HasSipUrl && config->m_bJoinInMeravo && config->m_bJoinByBridge) LayoutJoinInMeravoLink(*m, y);
}

// Picks at most one link. For an online meeting the host gets it when the meeting is current or
// the selected day is not after today, and an attendee when it is current or the day is today. For
// any other meeting only the host gets it, and only while the meeting is current and the service
// enabled.
void CMeetingTreeItem::LayoutJoinInMeravoLink(const MeetingInfo& m, int y) {
    if (m.IsSessionType16) return;
    const bool current = m.Status == 1;
    const SYSTEMTIME day = SelectedDay();
    int id = 0;
    if (IsOnline(m)) {
        if (m.IsHost && (current || !IsAfterToday(day))) id = kRoomHostLinkId;
        if (!m.IsHost && (current || IsToday(day))) id = kRoomAttendeeLinkId;
    } else if (m.IsHost && current && ServiceEnabled()) {
        id = kRoomHostLinkId;
    }
    if (!id) return;
    auto* link = static_cast<CTQRJoinInMeravoView*>(GetItemByCtrlID(id));
    const bool added = link == nullptr;
    if (added) link = new CTQRJoinInMeravoView(m_pWindow, id);
    RECT r{};
    link->CalcTextRect(r, m_bSelected);
    // With right alignment the first argument is the distance from the right edge, not an x from
    // the left.
    link->SetBounds(Scale(12), y, std::min(Width(r), m_nContentWidth), Height(r), QZ::TKL_ALIGN_RIGHT,
                    QZ::TKL_ALIGN_TOP);
    // A link found by its ID is already in the row's list and must not be added twice.
    if (added) AddSubItem(link);
}

// Chooses the button by role and by whether the meeting can be joined through the bridge, and
// returns the width it takes, 0 for none. An attendee of a meeting that is not online gets no
// button, while a host can still get a Start button.
int CMeetingTreeItem::LayoutActionButton(const MeetingInfo& m, int rightMargin, int y, int maxWidth) {
    if (m.IsSessionType16) return 0;
    const bool room = m.HasSipUrl && CKelvoServiceProvider::getInstance()->m_bJoinByBridge;
    if (m.IsHost) {
        return room ? LayoutRoomStartButton(m, rightMargin, y, maxWidth)
                    : LayoutStartButton(m, rightMargin, y, maxWidth);
    }
    if (!IsOnline(m)) return 0;
    return room ? LayoutRoomJoinButton(m, rightMargin, y, maxWidth) : LayoutJoinButton(m, rightMargin, y, maxWidth);
}

int CMeetingTreeItem::LayoutStartButton(const MeetingInfo& m, int rightMargin, int y, int maxWidth) {
    const bool current = m.Status == 1;
    if (IsOnline(m)) {
        // A host can start from a past day's list as well as today's; for a later day the meeting
        // must be current.
        return PlaceButton(kStartId, 145, 146, m, current || !IsAfterToday(SelectedDay()), rightMargin, y, maxWidth);
    }
    CKelvoServiceProvider* config = CKelvoServiceProvider::getInstance();
    config->getConfigService();
    // A meeting that is not online needs more: starting it online must not be switched off, it
    // must have an attendee, and below it must be current with the service enabled.
    if (config->m_bDisableStartOnlineForOfflineMeeting || !CMeetingMgr::GetInstance()->IsExistMeetingAttendee(m))
        return 0;
    return PlaceButton(kStartId, 147, 148, m, current && ServiceEnabled(), rightMargin, y, maxWidth);
}

int CMeetingTreeItem::LayoutRoomStartButton(const MeetingInfo& m, int rightMargin, int y, int maxWidth) {
    const bool current = m.Status == 1;
    // The online case follows the same day rule as LayoutStartButton; otherwise the meeting must
    // be current and the service enabled.
    const bool shown = IsOnline(m) ? current || !IsAfterToday(SelectedDay()) : current && ServiceEnabled();
    return PlaceButton(kRoomStartId, 145, 146, m, shown, rightMargin, y, maxWidth);
}

int CMeetingTreeItem::LayoutJoinButton(const MeetingInfo& m, int rightMargin, int y, int maxWidth) {
    // Stricter than the host's rule: on a past day the attendee has no button unless the meeting
    // is current.
    return PlaceButton(kJoinId, 143, 144, m, m.Status == 1 || IsToday(SelectedDay()), rightMargin, y, maxWidth);
}

int CMeetingTreeItem::LayoutRoomJoinButton(const MeetingInfo& m, int rightMargin, int y, int maxWidth) {
    return PlaceButton(kRoomJoinId, 143, 144, m, m.Status == 1 || IsToday(SelectedDay()), rightMargin, y, maxWidth);
}

// Makes the button on the first call of a layout and reuses it on later ones, so it may be called
// once for each line. The returned width is in scaled pixels, ready to be taken off a text line's
// width.
int CMeetingTreeItem::PlaceButton(int ctrlId, UINT textId, UINT hintId, const MeetingInfo& m, bool shown,
                                  int rightMargin, int y, int maxWidth) {
    auto* button = static_cast<CMeetingActionView*>(GetItemByCtrlID(ctrlId));
    // An existing button is hidden and shrunk first, so that if it is no longer to be shown it
    // neither draws nor takes up room.
    if (button) {
        button->SetVisible(false);
        button->SetBounds(rightMargin, y, 0, 0, QZ::TKL_ALIGN_RIGHT, QZ::TKL_ALIGN_TOP);
    }
    if (!shown) return 0;
    if (!button) {
        button = new CMeetingActionView(m_pWindow, ctrlId);
        AddSubItem(button);
    }
    button->SetVisible(true);
    // The meeting's status serves as the button's kind and picks its pictures; a meeting in
    // progress disables it.
    button->SetAction(Str(textId), Str(hintId), m.Status, m.InProgress);
    RECT r{};
    button->CalcTextRect(r, m_bSelected);
    const int width = std::min(Width(r), maxWidth);
    button->SetBounds(rightMargin, y, width, Height(r), QZ::TKL_ALIGN_RIGHT, QZ::TKL_ALIGN_TOP);
    return width;
}

void CMeetingTreeItem::DrawItem(HDC hdc, RECT rc, int state) {
    SetBkMode(hdc, TRANSPARENT);
    m_rcLastDraw = rc;
    DrawBackground(hdc, rc, state);
    DrawAllSubItem(hdc, rc, state);
}

// A skin picture replaces the colours altogether. Otherwise the low 12 bits of the state choose
// them, and 0x1000 says that something in the row's branch is selected. State 0x1004 is an idle
// row in a selected branch, filled flat with the selected top colour; 0x1002 is a hot one, and the
// hot gradient wins.
void CMeetingTreeItem::DrawBackground(HDC hdc, RECT rc, int state) {
    if (m_pSkinPic) {
        m_pSkinPic->Draw(hdc, rc, state);
        return;
    }
    COLORREF top = m_clrDefaultBk;
    COLORREF bottom = m_clrDefaultBk;
    switch (state & 0xFFF) {
        case 0:
        case 1:
        case 3:
            top = m_clrSelectedTop;
            bottom = m_clrSelectedBottom;
            break;
        case 2:
            top = m_clrHotTop;
            bottom = m_clrHotBottom;
            break;
        default:
            if (state & 0x1000) top = bottom = m_clrSelectedTop;
            break;
    }
    // The two vertices are opposite corners. The vertical mode blends from the first one's colour
    // at the top to the second's at the bottom, so equal colours give a flat fill.
    TRIVERTEX vertices[2] = {
        {rc.left, rc.top, Channel(GetRValue(top)), Channel(GetGValue(top)), Channel(GetBValue(top)), 0},
        {rc.right, rc.bottom, Channel(GetRValue(bottom)), Channel(GetGValue(bottom)), Channel(GetBValue(bottom)), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    GradientFill(hdc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void CMeetingTreeItem::DrawAllSubItem(HDC hdc, RECT rc, int state) {
    if (GetSubItems().empty()) {
        PLUGIN_LOG(3, "CMeetingTreeItem::DrawAllSubItem(), sub item list is empty.");
        return;
    }
    // Sub items are drawn in list order, so where two overlap the later one is on top.
    for (QZ::CViewSubItem* sub : GetSubItems()) sub->OnDrawItem(hdc, rc, state);
}

// --- CMeetingTreeCtrl ---

CMeetingTreeCtrl::~CMeetingTreeCtrl() = default;

// Gives null for an empty item, for one without data and for a row of another type, so callers
// must test the result.
CMeetingTreeItem* CMeetingTreeCtrl::RowOf(QZ::CTVItem item) {
    if (item.IsEmpty()) return nullptr;
    return dynamic_cast<CMeetingTreeItem*>(static_cast<QZ::CViewItem*>(item.GetData()));
}

// Climbs to the level 1 ancestor; an item already there, or an empty one, comes back unchanged.
QZ::CTVItem CMeetingTreeCtrl::TopLevelOf(QZ::CTVItem item) {
    while (!item.IsEmpty() && item.GetLevel() > 1) item = item.GetParent();
    return item;
}

int CMeetingTreeCtrl::ClientWidth() const {
    RECT rc{};
    GetClientRect(&rc);
    return Width(rc);
}

// The returned row has its tree item but no sub items yet; RelayoutItem must follow to fill it and
// set its height. Null comes back for a null meeting, an invalid control or a failed insert.
CMeetingTreeItem* CMeetingTreeCtrl::InsertMeetingItem(const MeetingInfo* meeting) {
    if (!meeting || !IsValid()) return nullptr;
    auto* row = new CMeetingTreeItem(meeting->EventID, GetTklWin(), static_cast<QZ::ITklEventSink*>(this));
    // Inserted with its data so the tree owns the row and deletes it with the item.
    QZ::CTVItem item = InsertItem(meeting->EventTitle, GetRoot(), row);
    if (item.IsEmpty()) {
        // No item holds the row after a failed insert, so it has to be deleted here.
        delete row;
        return nullptr;
    }
    item.SetState(1);
    // RebuildSubItems does nothing until this is set.
    row->m_tvItem = item;
    return row;
}

// Searches the top-level rows only. A row whose meeting the manager no longer knows is passed
// over, even if its own stored ID matches.
QZ::CTVItem CMeetingTreeCtrl::FindMeetingItem(const std::u16string& eventId) const {
    CMeetingMgr* mgr = CMeetingMgr::GetInstance();
    for (QZ::CTVItem item = GetRoot().GetFirstChild(); !item.IsEmpty(); item = item.GetNextSibling()) {
        CMeetingTreeItem* row = RowOf(item);
        if (!row) continue;
        const MeetingInfo* m = mgr->GetMeetingByEventID(row->GetEventID());
        if (m && m->EventID == eventId) return item;
    }
    return QZ::CTVItem();
}

// Looks only at direct children of the root, so a selection deeper in the tree gives null.
MeetingInfo* CMeetingTreeCtrl::GetSelectedMeeting() const {
    CMeetingTreeItem* row = RowOf(FindSelectedChild(GetRoot()));
    return row ? CMeetingMgr::GetInstance()->GetMeetingByEventID(row->GetEventID()) : nullptr;
}

void CMeetingTreeCtrl::RelayoutItem(CMeetingTreeItem* row, MeetingInfo* meeting) {
    if (row && !row->m_tvItem.IsEmpty()) LayoutRow(row, IsBranchSelected(row->m_tvItem), meeting);
}

// The flag and the width must be set before the rebuild: the flag picks the font the text is
// measured in and the logo picture, and the width limits each line.
void CMeetingTreeCtrl::LayoutRow(CMeetingTreeItem* row, bool selected, MeetingInfo* meeting) {
    if (!row || row->m_tvItem.IsEmpty()) return;
    row->m_bSelected = selected;
    row->SetItemWidth(ClientWidth());
    row->RebuildSubItems(meeting);
}

// Checks one level only; AnySelected goes through the whole subtree.
QZ::CTVItem CMeetingTreeCtrl::FindSelectedChild(QZ::CTVItem item) {
    if (item.IsEmpty()) return QZ::CTVItem();
    for (QZ::CTVItem child = item.GetFirstChild(); !child.IsEmpty(); child = child.GetNextSibling()) {
        if (child.GetState() & TVIS_SELECTED) return child;
    }
    return QZ::CTVItem();
}

namespace {
bool AnySelected(QZ::CTVItem item) {
    if (item.GetState() & TVIS_SELECTED) return true;
    for (QZ::CTVItem child = item.GetFirstChild(); !child.IsEmpty(); child = child.GetNextSibling()) {
        if (AnySelected(child)) return true;
    }
    return false;
}
}  // namespace

// Climbs to the top row before searching down, so an item also counts as selected when its parent
// or a sibling is.
bool CMeetingTreeCtrl::IsBranchSelected(QZ::CTVItem item) {
    if (item.IsEmpty()) return false;
    return AnySelected(TopLevelOf(item));
}

void CMeetingTreeCtrl::OnSelChanged(QZ::CTVItem item) {
    const QZ::CTVItem selected = GetSelectedItem();
    // Nothing selected any more: the row that was goes back to its plain layout.
    if (item.IsEmpty()) {
        if (!selected.IsEmpty()) LayoutRow(RowOf(TopLevelOf(selected)), false);
        return;
    }
    if (selected == item) return;
    const QZ::CTVItem top = TopLevelOf(item);
    const QZ::CTVItem oldTop = TopLevelOf(selected);
    // A move within one branch leaves its top row's selected state as it was, so its layout still
    // fits.
    if (oldTop == top) return;
    // The tree asks before it moves the selection: lay both rows out for the state they are about to have.
    LayoutRow(RowOf(top), true);
    // If nothing was selected before, oldTop is empty, RowOf gives null and LayoutRow returns at
    // once.
    LayoutRow(RowOf(oldTop), false);
}

// The order of the tests is the priority: plain beats selected, selected beats hot, and hot beats
// disabled. DrawBackground gives 0, 1 and 3 the same colours; 4 is the idle row.
int CMeetingTreeCtrl::GetItemDrawState(QZ::CTVItem item) const {
    const CMeetingTreeItem* row = RowOf(item);
    const UINT word = row ? row->m_uState : 0;
    if (word & QZ::TKL_ROW_PLAIN) return 0;
    if (item.GetState() & TVIS_SELECTED) return 1;
    if (word & QZ::TKL_ROW_HOT) return 2;
    if (word & QZ::TKL_ROW_DISABLED) return 3;
    return 4;
}

// Finds the item that follows in tree order: the first child, or else the next sibling of the item
// or of its nearest ancestor that has one. The group ends when there is none or it is at level 1.
// A top row with a child is therefore not the end, but its last childless descendant is.
bool CMeetingTreeCtrl::IsGroupEnd(QZ::CTVItem item) const {
    QZ::CTVItem next = item.GetFirstChild();
    for (QZ::CTVItem at = item; next.IsEmpty() && !at.IsEmpty(); at = at.GetParent()) next = at.GetNextSibling();
    return next.IsEmpty() || next.GetLevel() == 1;
}

LRESULT CMeetingTreeCtrl::OnCustomDraw(QZ::TklTreeDrawRecord* record, bool& handled) {
    handled = false;
    if (record->stage == QZ::TKL_CDDS_PREPAINT) {
        SetBkMode(record->hdc, TRANSPARENT);
        return 0;
    }
    if (record->stage != QZ::TKL_CDDS_ITEMPREPAINT) return 0;
    // A row outside the part being painted would leave nothing on the screen.
    RECT clip{}, shown{};
    // When the clip box cannot be read the row is painted anyway. A skipped row still counts as
    // handled, so the base class does not draw it either.
    if (GetClipBox(record->hdc, &clip) != ERROR && !IntersectRect(&shown, &clip, &record->rc)) {
        handled = true;
        return 0;
    }
    const QZ::CTVItem item(record->item);
    CMeetingTreeItem* row = RowOf(item);
    if (!row) return 0;
    int state = GetItemDrawState(item);
    // Kept above the low 12 bits so that DrawBackground can separate it from the item's own state.
    if (IsBranchSelected(item)) state |= 0x1000;
    RECT rc = record->rc;
    // The gap between groups is part of the last item's rectangle and is simply left unpainted by
    // the row.
    if (IsGroupEnd(item)) rc.bottom -= m_nItemGap;
    row->DrawItem(record->hdc, rc, state);
    handled = true;
    return 0;
}

void CMeetingTreeCtrl::OnSize() {
    // Must outlive the loop, so that all rows share one set of looked-up strings, text sizes and
    // DPI.
    CRowLayoutMemo memo;
    for (QZ::CTVItem item = GetRoot().GetFirstChild(); !item.IsEmpty(); item = item.GetNextSibling()) {
        RelayoutItem(RowOf(item));
    }
}

// Does the selecting itself and reports the message as handled, except with Ctrl or Shift held,
// when the click goes on to the next handler. A click on no item clears the selection.
bool CMeetingTreeCtrl::OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) {
    if ((GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_SHIFT) & 0x8000)) {
        return NextProcessWindowMessage(msg, wParam, lParam, result, mapId);
    }
    SetFocus();
    result = 0;
    HANDLE hit = nullptr;
    POINT pt{};
    if (!GetMouseDownHitInfo(&hit, &pt)) return true;
    // Set before the click is passed on, because SendMessageW returns only after the selection has
    // changed and handlers running meanwhile must already see it.
    m_bUserSelected = true;
    if (ClickSubItem(QZ::CTVItem(hit), msg, pt) == -1) {
        SendMessageW(GetHWND(), TVM_SELECTITEM, QZ::TKL_TVSI_ITEM_OR_NONE, 0);
        m_bUserSelected = false;
    }
    return true;
}

void CMeetingTreeCtrl::OnRButtonDown(LPARAM lParam) {
    SetFocus();
    // The casts keep the sign: a low word of 0xFFFF has to become -1, not 65535.
    const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    const QZ::CTVItem item = GetTVItemByMousePt(GetRoot(), pt);
    if (item.IsEmpty()) {
        SendMessageW(GetHWND(), TVM_SELECTITEM, QZ::TKL_TVSI_ITEM_OR_NONE, 0);
        m_bUserSelected = false;
        return;
    }
    // A right click on the selected item keeps the selection and is not passed to its sub items.
    if (item.GetState() & TVIS_SELECTED) return;
    m_bUserSelected = true;
    ClickSubItem(item, WM_RBUTTONDOWN, pt);
}

// Returns -1 for an empty item and 0 otherwise, even when the item has no meeting row.
int CMeetingTreeCtrl::ClickSubItem(QZ::CTVItem item, UINT msg, POINT pt) {
    if (item.IsEmpty()) return -1;
    if (CMeetingTreeItem* row = RowOf(item)) {
        row->m_uState = item.GetState();
        // The row gets the click before the selection moves, since OnSelChanged may lay the row
        // out again and replace the sub items that were under the mouse.
        row->OnButton(msg, pt);
    }
    SendMessageW(GetHWND(), TVM_SELECTITEM, QZ::TKL_TVSI_ITEM_OR_NONE, reinterpret_cast<LPARAM>(item.GetHandle()));
    return 0;
}

bool CMeetingTreeCtrl::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                            LRESULT& result, DWORD mapId) {
    switch (msg) {
        case TKLM_TREE_DRAWITEM: {
            auto* record = reinterpret_cast<QZ::TklTreeDrawRecord*>(lParam);
            if (!record) {
                result = 0;
                return true;
            }
            bool handled = false;
            result = OnCustomDraw(record, handled);
            // A record that was not handled, such as one for an item without a meeting row, goes
            // on to the base class for drawing.
            if (handled) return true;
            break;
        }
        case WM_SIZE:
            // The rows are laid out for the new width first, then the base class still gets the
            // message.
            OnSize();
            break;
        case WM_DESTROY:
        case 0x725:
            result = 0;
            return true;
        case WM_LBUTTONDOWN:
            return OnLButtonDown(msg, wParam, lParam, result, mapId);
        case WM_RBUTTONDOWN:
            OnRButtonDown(lParam);
            result = 0;
            return true;
        case WM_CHAR:
            // 13 is the Enter key, which opens the selected meeting's details. It is consumed even
            // with no observer or selection; other characters go to the base class.
            if (wParam != 13) break;
            if (m_pUIObserver) {
                if (const MeetingInfo* m = GetSelectedMeeting()) m_pUIObserver->ShowMeetingDetail(m->EventID);
            }
            result = 0;
            return true;
        default:
            break;
    }
    return QZ::CTKLTreeView::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}
