/*
 * Prints the toasts the host has received, draws each as a card when pictures are on, and runs the
 * demo's reminder, join and alert steps. The steps share two pieces of state: g_toastsShown marks
 * how far the toast list has been printed, and m_reminderId carries the toast found by the
 * reminder step to the join step, which fails without it. Each step acts on the framework or the
 * clock, lets the client work off what is pending, then checks that the host saw the result.
 */
#include "ToastSteps.h"

#include <cstdio>
#include <vector>

#include <windows.h>

#include "Output.h"
#include "Shots.h"
#include "fw/MeetingWorld.h"
#include "win32/utf.h"

namespace demo {

namespace {

std::string utf8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// A text of the record under its label, each of its lines indented under the first.
void printLines(const char* label, const std::u16string& text) {
    if (text.empty())
        return;
    char head[32];
    // The label is padded to ten columns, so texts line up under each other; six spaces, the label
    // and one more space make 17 characters for a label of up to ten.
    std::snprintf(head, sizeof head, "      %-10s ", label);
    printBlock(head, utf8(text));
}

std::string clockText() {
    SYSTEMTIME t{};
    // GetLocalTime follows the ticks, so calls before and after the loop in moveToReminder give
    // different times.
    GetLocalTime(&t);
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// ---- the card ----

constexpr int kCardWidth = 360;
constexpr COLORREF kCardBack = RGB(250, 250, 250);
constexpr COLORREF kCardEdge = RGB(190, 190, 190);
constexpr COLORREF kText = RGB(30, 30, 30);
constexpr COLORREF kMuted = RGB(100, 100, 100);
constexpr COLORREF kLink = RGB(0, 102, 204);
constexpr COLORREF kMainButton = RGB(0, 120, 212);
constexpr COLORREF kOtherButton = RGB(225, 225, 225);

HFONT Font(int height, bool bold) {
    LOGFONTW lf{};
    // A negative height asks GDI for the height of the characters themselves; a positive one would
    // include the font's internal leading and give smaller text.
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    const char16_t face[] = u"Segoe UI";
    // The count includes the terminating zero, so nine characters are copied and the name ends
    // properly.
    for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

// The card is laid out at 96 dpi and drawn at the screen's: every length goes through px().
class Card {
public:
    // The drawing goes to a memory DC, whose recording pictureToast reads back. The transparent
    // mode keeps text from painting a box over the card or a button.
    explicit Card(int dpi) : m_dc(CreateCompatibleDC(nullptr)), m_dpi(dpi) { SetBkMode(m_dc, TRANSPARENT); }
    ~Card() {
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    // At 144 dpi a length of 16 becomes 24; at 96 it stays 16. MulDiv rounds to the nearest whole
    // pixel.
    int px(int length) const { return MulDiv(length, m_dpi, 96); }
    RECT px(const RECT& r) const { return {px(r.left), px(r.top), px(r.right), px(r.bottom)}; }

    void fill(const RECT& at96, COLORREF colour) {
        const RECT r = px(at96);
        FillRect(m_dc, &r, brush(colour));
    }
    void frame(const RECT& at96, COLORREF colour) {
        const RECT r = px(at96);
        FrameRect(m_dc, &r, brush(colour));
    }
    // One line of text at y, cut with an ellipsis; answers the next line's top.
    int line(const std::u16string& text, int y, int size, bool bold, COLORREF colour, UINT align = DT_LEFT) {
        // An empty text takes no room: y comes back unchanged and the next line moves up into its
        // place.
        if (text.empty())
            return y;
        HFONT f = Font(px(size), bold);
        m_objects.push_back(f);
        SelectObject(m_dc, f);
        SetTextColor(m_dc, colour);
        RECT r = px(RECT{16, y, kCardWidth - 16, y + size + 6});
        // DT_NOPREFIX draws an ampersand as it is instead of underlining the character after it.
        DrawTextW(m_dc, text.c_str(), -1, &r, align | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        return y + size + 8;
    }
    // The text cut into the lines that fit the card's width in that font, at word breaks where there are any.
    std::vector<std::u16string> wrap(const std::u16string& text, int size, bool bold) {
        HFONT f = Font(px(size), bold);
        m_objects.push_back(f);
        SelectObject(m_dc, f);
        // 328 units, the same width line() draws in, so a line that fits here is not cut there.
        const int width = px(kCardWidth - 32);
        // Measures with the font selected just above; the result would not hold for another size
        // or weight.
        auto fits = [&](const std::u16string& line) {
            SIZE extent{};
            GetTextExtentPoint32W(m_dc, line.c_str(), static_cast<int>(line.size()), &extent);
            return extent.cx <= width;
        };
        std::vector<std::u16string> lines;
        std::u16string line;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find(u' ', start);
            const std::u16string word = text.substr(start, end == std::u16string::npos ? end : end - start);
            start = end == std::u16string::npos ? text.size() : end + 1;
            const std::u16string longer = line.empty() ? word : line + u' ' + word;
            // A word that begins a line is taken even when it is too wide, so the loop always
            // moves on; line() then cuts it with an ellipsis.
            if (line.empty() || fits(longer)) {
                line = longer;
            } else {
                lines.push_back(line);
                line = word;
            }
        }
        // The last line has not been pushed by the loop. An empty text therefore gives one empty
        // line, not an empty list.
        lines.push_back(line);
        return lines;
    }
    void button(const RECT& at96, const std::u16string& text, bool main) {
        fill(at96, main ? kMainButton : kOtherButton);
        HFONT f = Font(px(12), true);
        m_objects.push_back(f);
        SelectObject(m_dc, f);
        SetTextColor(m_dc, main ? RGB(255, 255, 255) : kText);
        RECT t = px(at96);
        DrawTextW(m_dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

private:
    HBRUSH brush(COLORREF colour) {
        HBRUSH b = CreateSolidBrush(colour);
        m_objects.push_back(b);
        return b;
    }
    HDC m_dc;
    int m_dpi;
    // The fonts and brushes made while drawing. The card owns them, and its destructor deletes
    // them.
    std::vector<HGDIOBJ> m_objects;
};

}  // namespace

void printToast(const host::Toast& toast) {
    // A toast without a record has nothing to print, not even its id.
    if (!toast.info)
        return;
    const NotificationInfo& r = *toast.info;
    std::printf("   toast %ld%s:\n", static_cast<long>(toast.id), toast.closed ? " (closed)" : "");
    printLines("caption", r.caption);
    printLines("title", r.primaryText);
    printLines("second", r.secondaryText);
    printLines("body", r.body);
    printLines("countdown", r.statusText);
    // A button needs both its shown flag and a text to be listed; pictureToast applies the same
    // test. Type 1 marks the main button.
    if (r.button1Shown && !r.button1Text.empty())
        std::printf("      %-10s [%s]%s\n", "button 1", utf8(r.button1Text).c_str(), r.button1Type == 1 ? " (main)" : "");
    if (r.button2Shown && !r.button2Text.empty())
        std::printf("      %-10s [%s]%s\n", "button 2", utf8(r.button2Text).c_str(), r.button2Type == 1 ? " (main)" : "");
    if (!r.detailsLink.empty())
        std::printf("      %-10s <%s>\n", "link", utf8(r.detailsLink).c_str());
    if (!r.joinInMeravoLink.empty())
        std::printf("      %-10s <%s>\n", "join link", utf8(r.joinInMeravoLink).c_str());
    std::printf("      %-10s %s\n", "photo", r.photo ? "the contact's avatar" : "none");
}

std::string pictureToast(const host::Toast& toast, const std::string& name) {
    // Checked before the card is made, so no GDI objects are created when pictures are off.
    if (!shots().enabled() || !toast.info)
        return {};
    const NotificationInfo& r = *toast.info;
    Card card(shots().dpi());
    // The body's lines, each wrapped to the card as a toast shows it.
    std::vector<std::u16string> body;
    // Splits at each CR LF pair and steps over both characters; a single line feed does not split.
    // Text without a pair goes through once as a whole.
    for (size_t start = 0;;) {
        const size_t end = r.body.find(u"\r\n", start);
        const std::u16string line =
            r.body.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // Size 12 and normal weight must match the call that draws the body below, or the wrapped
        // lines would no longer fit.
        for (std::u16string& part : card.wrap(line, 12, false))
            body.push_back(std::move(part));
        if (end == std::u16string::npos)
            break;
        start = end + 2;
    }
    const bool link = !r.detailsLink.empty() || !r.joinInMeravoLink.empty();
    // The height is needed first, because the background is painted before the texts. Three body
    // lines, a countdown and no link give 80 + 60 + 20 + 52 = 212. The last 52 hold the button
    // row: 28 for the button, 16 below it and 8 above.
    const int height = 16 + 20 + 24 + 20 + static_cast<int>(body.size()) * 20 + (r.statusText.empty() ? 0 : 20) +
                       (link ? 20 : 0) + 52;
    const RECT all{0, 0, kCardWidth, height};
    card.fill(all, kCardBack);
    card.frame(all, kCardEdge);
    int y = 14;
    y = card.line(r.caption, y, 11, false, kMuted);
    y = card.line(r.primaryText, y, 15, true, kText);
    y = card.line(r.secondaryText, y, 12, false, kText);
    for (const std::u16string& line : body)
        y = card.line(line, y, 12, false, kText);
    y = card.line(r.statusText, y, 12, true, kMainButton);
    if (!r.detailsLink.empty())
        y = card.line(r.detailsLink, y, 12, false, kLink);
    if (!r.joinInMeravoLink.empty())
        y = card.line(r.joinInMeravoLink, y, 12, false, kLink);
    // The buttons the record shows, right-aligned, the main one last.
    std::vector<std::pair<std::u16string, bool>> buttons;
    if (r.button1Shown && !r.button1Text.empty())
        buttons.push_back({r.button1Text, r.button1Type == 1});
    if (r.button2Shown && !r.button2Text.empty())
        buttons.push_back({r.button2Text, r.button2Type == 1});
    int right = kCardWidth - 16;
    // Laid out from the right edge backwards. With two buttons the second spans 248 to 344 and the
    // first 144 to 240: each is 96 wide with a gap of 8.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const RECT b{right - 96, height - 44, right, height - 16};
        card.button(b, it->first, it->second);
        right -= 104;
    }
    // The recording is read while the card, and so its DC, still exists. The size is passed in
    // pixels, to match what was drawn through px().
    const std::vector<win32::DrawRecord> drawing = win32::Drawing(card.dc());
    return shots().take(drawing, card.px(kCardWidth), card.px(height), name);
}

// The answer false tells the caller to offer the name to another group of steps; true means the
// name was known, not that the step's checks passed.
bool ToastSteps::run(const std::string& step) {
    if (step == "reminder")
        moveToReminder();
    else if (step == "join")
        pressJoin();
    else if (step == "alert")
        receiveAlert();
    else
        return false;
    return true;
}

namespace {
// Shared by all the steps and kept for the whole run. It is a position in the host's toast list,
// so it relies on closed toasts staying in that list.
size_t g_toastsShown = 0;
}  // namespace

void showNewToasts(host::Client& client) {
    const auto& toasts = client.notifications().toasts();
    for (; g_toastsShown < toasts.size(); ++g_toastsShown) {
        const host::Toast& t = toasts[g_toastsShown];
        printToast(t);
        const std::string shot = pictureToast(t, "toast-" + std::to_string(t.id));
        if (!shot.empty())
            std::printf("   picture of the toast: %s\n", shot.c_str());
    }
}

void ToastSteps::moveToReminder() {
    // Earlier toasts are printed first, so what appears after the clock has moved belongs to this
    // step.
    showNewToasts(m_client);
    const size_t before = m_client.notifications().toasts().size();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int64_t nowSeconds = fw::localSeconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    const fw::Meeting* next = nullptr;
    const std::vector<fw::Meeting> day = world().meetings().onDay(now.wYear, now.wMonth, now.wDay);
    for (const fw::Meeting& m : day) {
        // Takes the first match, which is the next meeting as long as onDay lists them by start.
        // At 15:50:00 a meeting at 15:55 is passed over, since its reminder moment is already now,
        // and one at 16:00 is taken.
        if (m.start - 300 > nowSeconds) {
            next = &m;
            break;
        }
    }
    if (!next) {
        fail("no meeting of the day starts more than five minutes from now");
        return;
    }
    std::printf("   next meeting: \"%s\"; the clock moves from %s to five minutes before its start\n",
                utf8(next->title).c_str(), clockText().c_str());
    // One tick per second up to exactly 300 seconds before the start: from 15:50:00 to 15:55:00
    // for a meeting at 16:00. A single jump would not run what falls due on the way at its own
    // time.
    for (int64_t s = nowSeconds; s < next->start - 300; ++s)
        m_tick();
    std::printf("   clock: %s\n", clockText().c_str());
    const auto& toasts = m_client.notifications().toasts();
    if (!check(toasts.size() > before, "no reminder toast reached the host"))
        return;
    // The newest toast is taken to be the reminder; pressJoin finds it again by this id.
    m_reminderId = toasts.back().id;
    showNewToasts(m_client);
}

void ToastSteps::pressJoin() {
    const host::Toast* reminder = nullptr;
    for (const host::Toast& t : m_client.notifications().toasts())
        if (t.id == m_reminderId && !t.closed)
            reminder = &t;
    // Fails when the reminder step has not run, as the id is then still -1, and also when the
    // toast has been closed since.
    if (!reminder || !reminder->info) {
        fail("no reminder toast is open");
        return;
    }
    // Earlier joins may already be recorded, so the check compares against this count rather than
    // against zero.
    const size_t joins = world().calls().count("joinMeeting");
    std::printf("   the user presses [%s] on toast %ld\n", utf8(reminder->info->button1Text).c_str(), m_reminderId);
    m_client.notifications().click(m_reminderId, 0);
    // The click may leave work queued; it has to run before the calls are counted and the toast's
    // state is read.
    m_client.pumpUntilIdle();
    showNewCalls(m_client);
    check(world().calls().count("joinMeeting") > joins, "the framework was not asked to join the meeting");
    // Searched by id again instead of through the earlier pointer, which may no longer hold if the
    // click changed the list.
    for (const host::Toast& t : m_client.notifications().toasts())
        if (t.id == m_reminderId) {
            std::printf("   toast %ld is %s\n", m_reminderId, t.closed ? "closed" : "still open");
            check(t.closed, "the reminder toast stays open after its Join");
        }
}

namespace {

// "Monday, December 28, 2026 4:00 PM", as a reminder's start time reads.
std::string longStart(int64_t localSeconds) {
    // Starts at Thursday because day 0, 1970-01-01, was one. Day 20815 leaves 4 when divided by 7,
    // which is Monday.
    static const char* const kDays[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    const int64_t days = localSeconds / 86400;
    // Civil date from days since 1970-01-01.
    int64_t z = days + 719468;
    // The calendar repeats every 146097 days, or 400 years. Day 20815 becomes 740283, which is era
    // 5 with 9798 days left over.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days. For 9798 this gives year 26 of the era, and the next
    // line day 302 of that year, both counted from March.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March as 0. Day 302 gives 9, which is December, and the day of the
    // month comes out as 28.
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year before, so they add one: 26 + 5 * 400 + 0 is
    // 2026 for December.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    const int minutes = static_cast<int>((localSeconds % 86400) / 60);
    // Hours 0 and 12 are both written as 12; 16:00 becomes 4 and gets PM.
    const int hour12 = (minutes / 60) % 12 == 0 ? 12 : (minutes / 60) % 12;
    char text[80];
    std::snprintf(text, sizeof text, "%s, %s %d, %d %d:%02d %s", kDays[days % 7], kMonths[month - 1], day, year, hour12,
                  minutes % 60, minutes / 60 < 12 ? "AM" : "PM");
    return text;
}

}  // namespace

void ToastSteps::receiveAlert() {
    showNewToasts(m_client);
    const size_t before = m_client.notifications().toasts().size();
    // The host of the day's last online meeting that someone else hosts reminds its attendees; their copy of the
    // plug-in sends this for it.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const fw::Meeting* meeting = nullptr;
    std::vector<fw::Meeting> day = world().meetings().onDay(now.wYear, now.wMonth, now.wDay);
    // There is no break, so the last match of the day remains. The pointer stays valid because day
    // lives to the end of the method.
    for (const fw::Meeting& m : day)
        if (!m.isHost && !m.meetingKey.empty())
            meeting = &m;
    if (!meeting) {
        fail("the day has no online meeting another user hosts, to be reminded of");
        return;
    }
    const std::string& key = meeting->meetingKey;
    // A key of nine characters is grouped in threes, so 123456789 reads 123 456 789; one of
    // another length is sent as it is.
    const std::string number = key.size() == 9 ? key.substr(0, 3) + " " + key.substr(3, 3) + " " + key.substr(6) : key;
    const std::string site = meeting->siteUrl.empty() ? "https://corp.meet.example" : meeting->siteUrl;
    const std::string join = meeting->joinUrl.empty() ? site + "/j/" + key : meeting->joinUrl;
    const std::string topic = utf8(meeting->title);
    char gmtStart[32];  // the start as an OLE date, the demo's clock being on UTC
    // An OLE date counts days from a point 25569 days before 1970. December 28, 2026 4:00 PM is
    // 20815 days and two thirds after 1970, so it is written 46384.666667.
    std::snprintf(gmtStart, sizeof gmtStart, "%.6f", 25569.0 + static_cast<double>(meeting->start) / 86400.0);
    const std::string from = meeting->host;
    RQFSolvane::InstantMessageCommand command;
    command.from = from;
    command.to = world().signedInUser();
    command.type = 142;
    // The title, location and addresses are escaped because an ampersand or angle bracket in them
    // would break the markup. The duration goes out in whole minutes, so 3600 seconds become 60.
    command.payload = "<remindInfo><Location>" + fw::xmlEscaped(utf8(meeting->location)) + "</Location><Duration>" +
                      std::to_string((meeting->end - meeting->start) / 60) + "</Duration><GMTStart>" + gmtStart +
                      "</GMTStart><ServiceType>MeetingCenter</ServiceType><MeetingTopic>" + fw::xmlEscaped(topic) +
                      "</MeetingTopic><StartTime>" + longStart(meeting->start) + "</StartTime><MeetingNum>" + number +
                      "</MeetingNum><MeetingID>" + key + "</MeetingID><JoinURL>" + fw::xmlEscaped(join) +
                      "</JoinURL><SiteURL>" + fw::xmlEscaped(site) + "</SiteURL></remindInfo>";
    command.plainText = "Reminder: " + topic;
    command.htmlBody = "<p>Reminder: " + fw::xmlEscaped(topic) + "</p>";
    std::printf("   %s sends command 142 (attendee reminder of \"%s\" at %s) to %s\n", from.c_str(), topic.c_str(),
                longStart(meeting->start).c_str(), command.to.c_str());
    world().instantMessages().deliver(command);
    // The toast may be raised by work that delivery queues, so the check has to wait for the pump.
    m_client.pumpUntilIdle();
    check(m_client.notifications().toasts().size() > before, "no meeting-alert toast reached the host");
    showNewToasts(m_client);
}

}  // namespace demo
