#include "ToastSteps.h"

#include <cstdio>
#include <vector>

#include <windows.h>

#include "Shots.h"
#include "fw/MeetingWorld.h"
#include "win32/utf.h"

namespace demo {

namespace {

std::string utf8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Multi-line texts on one printed line each.
void printLines(const char* label, const std::u16string& text) {
    if (text.empty())
        return;
    std::string all = utf8(text);
    size_t start = 0;
    bool first = true;
    while (start <= all.size()) {
        size_t end = all.find("\r\n", start);
        const std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::printf("      %-10s %s\n", first ? label : "", line.c_str());
        first = false;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

std::string clockText() {
    SYSTEMTIME t{};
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
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    const char16_t face[] = u"Segoe UI";
    for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

class Card {
public:
    Card() : m_dc(CreateCompatibleDC(nullptr)) { SetBkMode(m_dc, TRANSPARENT); }
    ~Card() {
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }

    void fill(const RECT& r, COLORREF colour) {
        HBRUSH b = brush(colour);
        FillRect(m_dc, &r, b);
    }
    void frame(const RECT& r, COLORREF colour) { FrameRect(m_dc, &r, brush(colour)); }
    // One line of text at y, cut with an ellipsis; answers the next line's top.
    int line(const std::u16string& text, int y, int size, bool bold, COLORREF colour, UINT align = DT_LEFT) {
        if (text.empty())
            return y;
        HFONT f = Font(size, bold);
        m_objects.push_back(f);
        SelectObject(m_dc, f);
        SetTextColor(m_dc, colour);
        RECT r{16, y, kCardWidth - 16, y + size + 6};
        DrawTextW(m_dc, text.c_str(), -1, &r, align | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        return y + size + 8;
    }
    void button(const RECT& r, const std::u16string& text, bool main) {
        fill(r, main ? kMainButton : kOtherButton);
        HFONT f = Font(12, true);
        m_objects.push_back(f);
        SelectObject(m_dc, f);
        SetTextColor(m_dc, main ? RGB(255, 255, 255) : kText);
        RECT t = r;
        DrawTextW(m_dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

private:
    HBRUSH brush(COLORREF colour) {
        HBRUSH b = CreateSolidBrush(colour);
        m_objects.push_back(b);
        return b;
    }
    HDC m_dc;
    std::vector<HGDIOBJ> m_objects;
};

}  // namespace

void printToast(const host::Toast& toast) {
    if (!toast.info)
        return;
    const NotificationInfo& r = *toast.info;
    std::printf("   toast %ld%s:\n", static_cast<long>(toast.id), toast.closed ? " (closed)" : "");
    printLines("caption", r.caption);
    printLines("title", r.primaryText);
    printLines("second", r.secondaryText);
    printLines("body", r.body);
    printLines("countdown", r.statusText);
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
    if (!shots().enabled() || !toast.info)
        return {};
    const NotificationInfo& r = *toast.info;
    Card card;
    std::vector<std::u16string> body;
    for (size_t start = 0;;) {
        const size_t end = r.body.find(u"\r\n", start);
        body.push_back(r.body.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 2;
    }
    const bool link = !r.detailsLink.empty() || !r.joinInMeravoLink.empty();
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
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const RECT b{right - 96, height - 44, right, height - 16};
        card.button(b, it->first, it->second);
        right -= 104;
    }
    const std::vector<win32::DrawRecord> drawing = win32::Drawing(card.dc());
    return shots().take(drawing, kCardWidth, height, name);
}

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

void ToastSteps::showNewToasts() {
    const auto& toasts = m_client.notifications().toasts();
    for (; m_toastsShown < toasts.size(); ++m_toastsShown) {
        const host::Toast& t = toasts[m_toastsShown];
        printToast(t);
        const std::string shot = pictureToast(t, "toast-" + std::to_string(t.id));
        if (!shot.empty())
            std::printf("   picture of the toast: %s\n", shot.c_str());
    }
}

void ToastSteps::moveToReminder() {
    m_toastsShown = m_client.notifications().toasts().size();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int64_t nowSeconds = fw::localSeconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    const fw::Meeting* next = nullptr;
    const std::vector<fw::Meeting> day = world().meetings().onDay(now.wYear, now.wMonth, now.wDay);
    for (const fw::Meeting& m : day) {
        if (m.start - 300 > nowSeconds) {
            next = &m;
            break;
        }
    }
    if (!next) {
        std::printf("   no meeting of the day starts more than five minutes from now\n");
        return;
    }
    std::printf("   next meeting: \"%s\"; the clock moves from %s to five minutes before its start\n",
                utf8(next->title).c_str(), clockText().c_str());
    for (int64_t s = nowSeconds; s < next->start - 300; ++s)
        m_tick();
    std::printf("   clock: %s\n", clockText().c_str());
    const auto& toasts = m_client.notifications().toasts();
    if (toasts.size() == m_toastsShown) {
        std::printf("   no toast reached the host\n");
        return;
    }
    m_reminderId = toasts.back().id;
    showNewToasts();
}

void ToastSteps::pressJoin() {
    const host::Toast* reminder = nullptr;
    for (const host::Toast& t : m_client.notifications().toasts())
        if (t.id == m_reminderId && !t.closed)
            reminder = &t;
    if (!reminder || !reminder->info) {
        std::printf("   no reminder toast is open\n");
        return;
    }
    const size_t joins = world().calls().count("joinMeeting");
    std::printf("   the user presses [%s] on toast %ld\n", utf8(reminder->info->button1Text).c_str(), m_reminderId);
    m_client.notifications().click(m_reminderId, 0);
    m_client.pumpUntilIdle();
    if (world().calls().count("joinMeeting") > joins)
        std::printf("   the framework was asked to join: joinMeeting(%s)\n", world().calls().last("joinMeeting").c_str());
    else
        std::printf("   the framework was not asked to join\n");
    for (const host::Toast& t : m_client.notifications().toasts())
        if (t.id == m_reminderId)
            std::printf("   toast %ld is %s\n", m_reminderId, t.closed ? "closed" : "still open");
}

void ToastSteps::receiveAlert() {
    m_toastsShown = m_client.notifications().toasts().size();
    // What another user's copy of the plug-in sends for an attendee reminder of its meeting.
    const std::string from = "bo.lindqvist@corp.example";
    RQFSolvane::InstantMessageCommand command;
    command.from = from;
    command.to = world().signedInUser();
    command.type = 142;
    command.payload =
        "<remindInfo><Location>Room 2.01</Location><Duration>60</Duration><GMTStart>46384.5833</GMTStart>"
        "<ServiceType>MeetingCenter</ServiceType><MeetingTopic>Design review</MeetingTopic>"
        "<StartTime>Monday, December 28, 2026 2:00 PM</StartTime><MeetingNum>221 058 311</MeetingNum>"
        "<MeetingID>221058311</MeetingID><JoinURL>https://corp.meet.example/j/221058311</JoinURL>"
        "<SiteURL>https://corp.meet.example</SiteURL></remindInfo>";
    command.plainText = "Reminder: Design review";
    command.htmlBody = "<p>Reminder: Design review</p>";
    std::printf("   %s sends command 142 (attendee reminder) to %s\n", from.c_str(), command.to.c_str());
    world().instantMessages().deliver(command);
    m_client.pumpUntilIdle();
    if (m_client.notifications().toasts().size() == m_toastsShown)
        std::printf("   no toast reached the host\n");
    showNewToasts();
}

}  // namespace demo
