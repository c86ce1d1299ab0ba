/*
 * Reads the plug-in's meetings tab into a plain MeetingsTab and turns that into lines of text.
 * readMeetingsTab starts from the tab's window, finds the controls by id and passes the list and
 * the message view to their own readers. Controls that are missing leave their fields at the
 * defaults. describeMeetingsTab works from the result alone and touches no window. g_tab is shared
 * state: it is set for each reading and marks where the visibility test stops.
 */
#include "host/MeetingsTab.h"

#include "tkl/TklTree.h"
#include "tkl/TklWindow.h"
#include "win32/gdi.h"
#include "win32/utf.h"

#ifndef PRF_CLIENT
#define PRF_CLIENT 0x00000004
#endif

namespace host {

namespace {

constexpr int kHeader = 20032, kDate = 20029, kPrevious = 20024, kNext = 20025, kCalendar = 20028,
              kRefreshAnimation = 50342;
constexpr int kList = 20049, kTree = 20081;
constexpr int kMessage = 20033, kContainer = 50307, kPicture = 50312, kNoticeText = 50322, kMeetingsLink = 50325,
              kCalendarLink = 50335, kSpinner = 20152;
constexpr int kBar = 20053, kMeetNow = 20079;

// Ids of the parts within a list row, which are sub-items of the tree and not windows of their
// own. ReadRows takes a visible part with any other id, if it has text, for a button.
constexpr int kTitle = 2001, kTime = 2002, kHost = 2003, kLocation = 2004, kDetails = 2005, kHostLink = 2008,
              kAttendeeLink = 2009;

// Shown within the tab: the window and its parents up to the tab's own window carry WS_VISIBLE (the hub decides
// whether the tab itself is on screen).
HWND g_tab = nullptr;
// Checks the style bits itself because IsWindowVisible also counts the windows above the tab and
// would answer false while the hub is hidden. A null control counts as not shown.
bool Visible(QZ::CTklWin* win) {
    if (!win) return false;
    for (HWND h = win->GetHWND(); h && h != g_tab; h = GetParent(h))
        if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE)) return false;
    return true;
}

// Passes a null parent through, so lookups can be chained without a test at each level.
QZ::CTklWin* Child(QZ::CTklWin* parent, int id) { return parent ? parent->GetDlgItem(id) : nullptr; }

// Expects the rows as direct children of the tree's first root item; items nested deeper are not
// read.
void ReadRows(QZ::CTklWin* tree, MeetingsTab& out) {
    HWND hwnd = tree->GetHWND();
    auto root = reinterpret_cast<HANDLE>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (QZ::CTVItem item = QZ::CTVItem(root).GetFirstChild(); !item.IsEmpty(); item = item.GetNextSibling()) {
        auto* row = static_cast<QZ::CViewItem*>(item.GetData());
        // An item without data has no sub-items to read and gives no row.
        if (!row) continue;
        TabRow r;
        r.selected = (item.GetState() & TVIS_SELECTED) != 0;
        for (QZ::CViewSubItem* sub : row->GetSubItems()) {
            // A hidden part leaves its field empty, and describeMeetingsTab then omits the
            // optional ones.
            if (!sub->IsVisible()) continue;
            const std::u16string text = sub->GetText();
            switch (sub->GetCtrlID()) {
                case kTitle: r.title = text; break;
                case kTime: r.time = text; break;
                case kHost: r.host = text; break;
                case kLocation: r.location = text; break;
                case kDetails: r.details = text; break;
                case kHostLink:
                case kAttendeeLink: r.links.push_back({sub->GetCtrlID(), text, true}); break;
                default:
                    // Buttons draw their disabled look with check state 3.
                    if (!text.empty()) r.buttons.push_back({sub->GetCtrlID(), text, sub->GetCheck() != 3});
                    break;
            }
        }
        out.rows.push_back(r);
    }
}

// The message is painted by the view and not held in a child control, so the view is asked to
// paint into a memory DC and the text is taken from the drawing recorded for it.
void ReadMessage(QZ::CTklWin* view, MeetingsTab& out) {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(view->GetHWND(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // The recorded drawing is looked up by the DC, so it is read before DeleteDC.
    for (const win32::DrawRecord& r : win32::Drawing(dc))
        if (r.kind == win32::DrawRecord::Text && !r.text.empty()) out.paintedText.push_back(r.text);
    DeleteDC(dc);
    QZ::CTklWin* spinner = Child(view, kSpinner);
    out.spinnerShown = Visible(spinner);
    out.spinnerPlaying = spinner && spinner->IsAnimating();
    QZ::CTklWin* container = Child(view, kContainer);
    out.noticeShown = Visible(container);
    // With the container hidden the notice fields keep their defaults, so text left over in its
    // controls is not reported.
    if (!out.noticeShown) return;
    if (QZ::CTklWin* picture = Child(container, kPicture)) out.noticePicture = picture->GetPicture();
    if (QZ::CTklWin* text = Child(container, kNoticeText)) out.noticeText = text->GetText();
    // The visible link is the one reported; should both be visible, the calendar link wins because
    // it is read last.
    for (int id : {kMeetingsLink, kCalendarLink}) {
        QZ::CTklWin* link = Child(container, id);
        if (Visible(link)) out.noticeLink = link->GetText();
    }
}

std::string Utf8(const std::u16string& text) { return win32::Utf16ToUtf8(text); }

}  // namespace

MeetingsTab readMeetingsTab(HWND tab) {
    MeetingsTab out;
    QZ::CTklWin* panel = QZ::CTklWin::FromHWND(tab);
    // A window that has no panel gives a result with `exists` false, which describeMeetingsTab
    // answers with a single line.
    if (!panel) return out;
    out.exists = true;
    // Must be set before the first Visible call: otherwise the walk would not stop at this tab and
    // would go on into the hub, whose style may lack WS_VISIBLE, and everything would look hidden.
    g_tab = tab;
    if (QZ::CTklWin* header = Child(panel, kHeader)) {
        if (QZ::CTklWin* date = Child(header, kDate)) out.date = date->GetText();
        if (QZ::CTklWin* b = Child(header, kPrevious)) out.previousEnabled = b->IsWindowEnabled();
        if (QZ::CTklWin* b = Child(header, kNext)) out.nextEnabled = b->IsWindowEnabled();
        if (QZ::CTklWin* b = Child(header, kCalendar)) out.calendarChecked = b->GetCheck() != 0;
        if (QZ::CTklWin* a = Child(header, kRefreshAnimation)) {
            out.refreshAnimationShown = Visible(a);
            out.refreshAnimating = a->IsAnimating();
        }
    }
    QZ::CTklWin* list = Child(panel, kList);
    out.listShown = Visible(list);
    // The rows are read even while the list is hidden; listShown tells whether the user would see
    // them.
    if (QZ::CTklWin* tree = Child(list, kTree)) ReadRows(tree, out);
    QZ::CTklWin* message = Child(panel, kMessage);
    out.messageShown = Visible(message);
    // Read only when shown, so a hidden message view is not made to paint.
    if (message && out.messageShown) ReadMessage(message, out);
    QZ::CTklWin* bar = Child(panel, kBar);
    out.meetNowShown = Visible(bar);
    if (QZ::CTklWin* button = Child(bar, kMeetNow)) {
        out.meetNowEnabled = button->IsWindowEnabled();
        out.meetNowText = button->GetText();
    }
    return out;
}

std::vector<std::string> describeMeetingsTab(const MeetingsTab& tab) {
    std::vector<std::string> out;
    if (!tab.exists) return {"(no tab window)"};
    // With the previous button disabled and date "Today" this gives "[< disabled]  Today  [>]
    // [calendar]  [refresh]".
    out.push_back("[<" + std::string(tab.previousEnabled ? "" : " disabled") + "]  " + Utf8(tab.date) + "  [>" +
                  (tab.nextEnabled ? "" : " disabled") + "]  [calendar" + (tab.calendarChecked ? " open" : "") +
                  "]  [" + (tab.refreshAnimationShown ? "refreshing" : "refresh") + "]");
    if (tab.listShown) {
        // A row takes two to five lines: time with buttons, title, then host, location and links
        // if there are such. The selected row starts with ">".
        for (const TabRow& r : tab.rows) {
            std::string buttons;
            // A disabled button "Join" in a selected row at 10:00 gives "> 10:00  [Join,
            // disabled]".
            for (const TabButton& b : r.buttons)
                buttons += "  [" + Utf8(b.text) + (b.enabled ? "" : ", disabled") + "]";
            out.push_back(std::string(r.selected ? "> " : "  ") + Utf8(r.time) + buttons);
            out.push_back("    " + Utf8(r.title));
            if (!r.host.empty()) out.push_back("    " + Utf8(r.host));
            if (!r.location.empty()) out.push_back("    " + Utf8(r.location));
            std::string links = r.details.empty() ? std::string() : Utf8(r.details);
            // Details and links share one line, two spaces apart; the separator is left out when
            // nothing precedes the link.
            for (const TabButton& l : r.links) links += (links.empty() ? "" : "  ") + Utf8(l.text);
            if (!links.empty()) out.push_back("    " + links);
        }
    }
    if (tab.messageShown) {
        // The notice's own text is painted with the view; it is listed once, with its picture.
        for (const std::u16string& line : tab.paintedText)
            if (!(tab.noticeShown && line == tab.noticeText))
                out.push_back(std::string("  ") + (tab.spinnerShown ? "(spinner) " : "") + Utf8(line));
        if (tab.noticeShown) {
            out.push_back("  (picture " + std::to_string(tab.noticePicture) + ") " + Utf8(tab.noticeText));
            if (!tab.noticeLink.empty()) out.push_back("  link: " + Utf8(tab.noticeLink));
        }
    }
    // Stands outside the list and message blocks, so the button's line comes last whichever of
    // them is shown.
    if (tab.meetNowShown)
        out.push_back("[" + Utf8(tab.meetNowText) + (tab.meetNowEnabled ? "" : ", disabled") + "]");
    return out;
}

}  // namespace host
