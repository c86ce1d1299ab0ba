/*
 * Plays the one-to-one chat's screen-share steps and holds the dialog, toolbar and telemetry
 * helpers that the Meet Now steps use too. A step presses buttons as the user, raises
 * desktop-share events as the framework and checks what came of it. chat must come first, since it
 * creates the toolbar whose Share button is pressed; confirm needs the reminder opened by share,
 * and accept needs a toast left open by invitation. The printing helpers remember what they last
 * showed, so report() prints only changes.
 */
#include "SharingSteps.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "Output.h"
#include "Shots.h"
#include "ToastSteps.h"
#include "fw/DesktopShareEvents.h"
#include "host/SelectionContexts.h"
#include "tkl/TklWindow.h"
#include "win32/testing.h"
#include "win32/utf.h"

namespace demo {

namespace {

const std::string kPeer = "bo.lindqvist@corp.example";
const std::string kInviter = "chen.wei@corp.example";
constexpr int kConversation = 1001;
constexpr LONG kToolbar = 501;
constexpr LONG kChatWindow = 601;

struct DialogName {
    int layout;
    const char* name;
};
// The layouts printDialogs() looks for; a dialog missing from this table is not printed, even when
// a step clicks in it.
const DialogName kDialogs[] = {{40220, "share reminder"}, {40233, "starting"}, {40236, "re-invitation"},
                               {40251, "leave"},          {20138, "warning"}};

std::string u8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

}  // namespace

// Every visible control of the dialog that shows a text, in creation order.
void describeControls(QZ::CTklWin* win, std::string& out) {
    for (QZ::CTklWin* child : win->GetChildren()) {
        // Skipping here also skips the children, so nothing inside a hidden container is listed.
        if (!child->IsWindowVisible())
            continue;
        const std::string& kind = child->GetKind();
        std::u16string text = child->GetText();
        if (!text.empty() && (kind == "static" || kind == "button" || kind == "check")) {
            // Line breaks become spaces to keep one output line per control; a CR LF pair leaves
            // two spaces.
            for (char16_t& c : text)
                if (c == u'\r' || c == u'\n')
                    c = u' ';
            // A check box carries its state, as in "[check x]" when ticked and "[check _]" when
            // not.
            out += "\n     [" + kind + (kind == "check" ? (child->GetCheck() ? " x" : " _") : "") + "] " + u8(text);
            if (!child->GetTooltip().empty() && kind == "static")
                out += "  (tooltip: " + u8(child->GetTooltip()) + ")";
        }
        // Reached for controls without text and of other kinds too, so a plain container still
        // yields its children, right after itself.
        describeControls(child, out);
    }
}

namespace {
// What was last printed of each toolbar and each dialog, so that a step prints only what it changed, and the
// dialogs already pictured in the state they show.
std::map<LONG, std::string> g_toolbarsShown;
// Keyed by window, so a second dialog of the same layout is printed in its own right.
std::map<HWND, std::string> g_dialogsShown;
std::set<std::string> g_dialogsPictured;
}  // namespace

void printDialog(HWND dialog, const char* name, int layout) {
    QZ::CTklWin* win = QZ::CTklWin::FromHWND(dialog);
    std::string controls;
    describeControls(win, controls);
    const std::string text = std::string(name) + " (" + std::to_string(layout) + ") \"" + u8(win->GetText()) +
                             "\"" + controls;
    // On first sight the map supplies an empty string, which never equals the text, as that holds
    // at least the brackets and quotes.
    if (g_dialogsShown[dialog] == text)
        return;
    g_dialogsShown[dialog] = text;
    std::printf("   dialog on screen: %s\n", text.c_str());
    // The key is the layout and its controls without the title: a dialog that only changes its
    // title is printed again but not pictured again, and two windows showing the same controls
    // share one picture.
    if (g_dialogsPictured.insert(std::to_string(layout) + controls).second) {
        const std::string shot = shots().take(dialog, std::string("dialog-") + std::to_string(layout));
        if (!shot.empty())
            std::printf("   picture of the dialog: %s\n", shot.c_str());
    }
}

HWND findDialog(int layoutId) {
    for (HWND hwnd : win32::LiveWindows()) {
        QZ::CTklWin* win = QZ::CTklWin::FromHWND(hwnd);
        // Windows that the toolkit does not know give null and are passed over. A window with a
        // parent is not taken for a dialog, and of several matches the first in the list wins.
        if (win && !win->GetParent() && win->GetElementID() == layoutId && IsWindowVisible(hwnd))
            return hwnd;
    }
    return nullptr;
}


// Runs the loop after the callback, so dialogs, toasts and calls caused by the events can be
// checked at once.
void SharingSteps::raise(const char* what, const std::function<void(fw::DesktopShareEvents&)>& event) {
    std::printf("   the framework reports: %s\n", what);
    fw::DesktopShareEvents events(world());
    event(events);
    m_client.pumpUntilIdle();
}

bool clickDialogControl(host::Client& client, int layoutId, int ctrlId, const char* what) {
    HWND dialog = findDialog(layoutId);
    // Each lookup passes null on to the next, so one test below covers a dialog that is not found
    // and a control that is not found.
    QZ::CTklWin* win = dialog ? QZ::CTklWin::FromHWND(dialog) : nullptr;
    QZ::CTklWin* control = win ? win->GetDlgItem(ctrlId) : nullptr;
    if (!control) {
        fail(std::string("the user cannot click ") + what + ": the dialog is not open");
        return false;
    }
    std::printf("   the user clicks %s\n", what);
    // The click may close the dialog, so none of the three pointers is used after it.
    control->Click();
    client.pumpUntilIdle();
    return true;
}

bool SharingSteps::click(int layoutId, int ctrlId, const char* what) {
    return clickDialogControl(m_client, layoutId, ctrlId, what);
}

// Does not run the loop after the press, unlike clickDialogControl(), so the share step pumps
// before it looks for the reminder.
void SharingSteps::pressShare() {
    for (const host::ToolbarButton& b : m_client.toolbar().buttonsOf(kToolbar))
        if (b.buttonName == u"Share" && m_client.pressToolbarButton(kToolbar, b.pluginId))
            return;
    fail("the chat shows no Share button the user could press");
}

// True means that the name is known, not that the step went well; failures are left for
// takeFailure().
bool SharingSteps::run(const std::string& step) {
    if (step == "chat") {
        // The conversation must exist before the window selects it and the toolbar's context names
        // it.
        world().conversations().add({.id = kConversation, .participants = {kPeer}});
        m_client.conversationWindowCreated(kChatWindow);
        m_client.conversationSelected(kChatWindow, kConversation);
        m_client.toolbarCreated(kToolbar, host::kChatToolbarName, host::chatContext(kConversation, {kPeer}));
        size_t buttons = 0;
        for (const host::ToolbarButton& b : m_client.toolbar().buttonsOf(kToolbar))
            buttons += b.buttonName == u"Share" || b.buttonName == u"AddMeetingButton";
        check(buttons == 2, "the chat's toolbar does not show Share screen and Meet Now");
    } else if (step == "share") {
        pressShare();
        m_client.pumpUntilIdle();
        check(findDialog(40220) != nullptr, "no share reminder came on screen");
    } else if (step == "confirm") {
        // Taken before the click, because the log also holds the calls of earlier shares and only
        // a higher count shows a new one.
        const size_t shares = world().calls().count("startDesktopShare");
        click(40220, 40245, "Continue in the share reminder");
        check(world().calls().count("startDesktopShare") > shares, "the framework was not asked to share");
    } else if (step == "started") {
        raise("the share is starting", [](auto& e) { e.showStartingDialog(true); });
        check(findDialog(40233) != nullptr, "no starting dialog came on screen");
        // Printed while the dialog is still up; the events that follow may close it before
        // report() runs.
        printDialogs();
        raise("the share has started", [](auto& e) { e.started("chat-1001"); });
        raise("the chat window is to be minimised", [](auto& e) { e.requestMinimizeWindow(); });
        raise("the contact has joined", [](auto& e) { e.userJoined(); });
        // Calling an empty std::function throws, hence the test. The clock moves after the start
        // event, so the share has lasted 95 seconds by the time the later steps end it.
        if (m_advance)
            m_advance(95);
    } else if (step == "leave") {
        raise("the user asks to leave the share", [](auto& e) { e.userTryLeave(); });
        // The leave dialog is printed before the click that answers it.
        printDialogs();
        click(40251, 40256, "Continue in the leave dialog");
    } else if (step == "ended") {
        // Counted before all three closing events, so a record sent on any of them satisfies the
        // check.
        const size_t records = world().telemetry().sent().size();
        raise("the chat is to be reopened", [](auto& e) { e.requestRestoreWindow(); });
        raise("the share has stopped", [](auto& e) { e.sharingStopped(); });
        raise("the session has ended", [](auto& e) { e.ended(); });
        check(world().telemetry().sent().size() > records, "no telemetry record of the share went");
    } else if (step == "declined") {
        // Goes through the reminder by itself, so it needs the chat step but not share or confirm
        // before it.
        pressShare();
        click(40220, 40245, "Continue in the share reminder");
        raise("the contact declined", [](auto& e) { e.declined(kPeer); });
        check(findDialog(40236) != nullptr, "no re-invitation dialog came on screen");
        printDialogs();
        click(40236, 40250, "Cancel in the re-invitation dialog");
        // Raised once the re-invitation has been cancelled, so the warning is the outcome of a
        // separate event and not of the decline.
        raise("the share could not start (error 101)", [](auto& e) { e.error(101); });
        check(findDialog(20138) != nullptr, "no warning came on screen");
        printDialogs();
        click(20138, 20141, "OK in the warning");
    } else if (step == "invitation") {
        const size_t toasts = m_client.notifications().toasts().size();
        raise("a contact invites the user to view a screen share", [](auto& e) { e.invitationReceived(kInviter); });
        check(m_client.notifications().toasts().size() > toasts, "no invitation toast reached the host");
    } else if (step == "accept") {
        const auto& toasts = m_client.notifications().toasts();
        const host::Toast* toast = nullptr;
        // No break on a match, so the last open toast in the list is taken; with toasts 1 closed,
        // 2 open and 3 open, that is 3.
        for (const host::Toast& t : toasts)
            if (!t.closed)
                toast = &t;
        if (!toast) {
            fail("no invitation toast is open");
        } else {
            const size_t accepted = world().calls().count("acceptDSInvitation");
            std::printf("   the user clicks Join on toast %ld\n", static_cast<long>(toast->id));
            // The toast is not used after this call, as the click may change the list it points
            // into.
            m_client.notifications().click(toast->id, 1);
            m_client.pumpUntilIdle();
            check(world().calls().count("acceptDSInvitation") > accepted, "the invitation was not accepted");
            // Plays the viewed share from start to end within this step, so no share is left
            // running after it.
            raise("the share the user views has started", [](auto& e) { e.started("viewer-1"); });
            raise("the share the user views has stopped", [](auto& e) { e.sharingStopped(); });
            raise("the session has ended", [](auto& e) { e.ended(); });
        }
    } else {
        return false;
    }
    // chat has not run the loop yet; this does its pending work before report(). An unknown name
    // has already returned.
    m_client.pumpUntilIdle();
    return true;
}

void printToolbarButtons(host::Client& client) {
    for (const auto& [id, toolbar] : client.toolbar().toolbars()) {
        std::string line = "toolbar " + std::to_string(id) + " \"" + u8(toolbar.name) + "\":";
        const std::vector<host::ToolbarButton> buttons = client.toolbar().buttonsOf(id);
        if (buttons.empty())
            line += " no plug-in buttons";
        for (const host::ToolbarButton& b : buttons)
            line += " [" + u8(b.buttonName) + " \"" + u8(b.text) + "\", picture " + std::to_string(b.pictureId) +
                    ", " + (b.enabled ? "enabled" : "disabled") + "]";
        // The whole line is compared, so one button going from enabled to disabled prints the full
        // toolbar again. The memory is shared by all callers, so a toolbar printed by one step
        // class is not repeated by another.
        if (g_toolbarsShown[id] == line)
            continue;
        g_toolbarsShown[id] = line;
        std::printf("   %s\n", line.c_str());
    }
}

// Both counters are left at the end of their lists, so a second call with nothing new prints
// nothing. Each caller keeps its own pair.
void printUsageAndTelemetry(host::Client& client, size_t& usageShown, size_t& recordsShown) {
    const auto& usage = client.runtime().usageCounts();
    for (; usageShown < usage.size(); ++usageShown)
        std::printf("   usage counted: %s %s %d\n", u8(usage[usageShown].category).c_str(),
                    u8(usage[usageShown].feature).c_str(), usage[usageShown].count);
    const std::vector<fw::SentTelemetryRecord> records = client.framework().telemetry().sent();
    for (; recordsShown < records.size(); ++recordsShown) {
        const fw::SentTelemetryRecord& r = records[recordsShown];
        std::printf("   telemetry record \"%s\":", r.eventName.c_str());
        for (const fw::TelemetryField& f : r.fields)
            std::printf(" %s=%s", f.key.c_str(), f.value.c_str());
        std::printf("\n");
    }
}

void SharingSteps::printButtons() { printToolbarButtons(m_client); }

void SharingSteps::printDialogs() {
    // Goes by the table and not by the open windows, so dialogs come out in table order and at
    // most one per layout.
    for (const DialogName& d : kDialogs)
        if (HWND dialog = findDialog(d.layout))
            printDialog(dialog, d.name, d.layout);
}

void SharingSteps::report() {
    printButtons();
    printDialogs();
    const std::vector<LONG>& minimized = m_client.conversationWindows().minimized();
    // The counter is a member and moves with the list, so each minimise request is printed once
    // across all reports.
    for (; m_minimizedShown < minimized.size(); ++m_minimizedShown)
        std::printf("   conversation window %ld minimised\n", static_cast<long>(minimized[m_minimizedShown]));
    printUsageAndTelemetry(m_client, m_usageShown, m_recordsShown);
}

}  // namespace demo
