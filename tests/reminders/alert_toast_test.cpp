// Meeting alerts from instant-message commands and invitation toasts, as the host receives them and as their
// buttons reach the framework; the address and query rules as tables of ordinary and hostile values.
#include "reminders_fixture.h"

#include "MIInvitationNotification.h"
#include "MIMeetingAlertNotification.h"
#include "MeetingPanel.h"
#include "MeetingPluginDlgMgr.h"
#include "MeetingTelemetryManager.h"

using namespace reminders_test;

namespace {

class AlertTest : public RemindersTest {
public:
    void SetUp() override {
        RemindersTest::SetUp();
        world.contacts().add({"bo@corp.example", "bo@mail.example", "Bo Host", "Lead", "", true, 2});
        win32::ClearShellExecuteCalls();
    }
    // The tab object the command path made goes while its windows can still go, as at unload.
    void TearDown() override {
        CMeetingPanel::ReleaseInstance();
        RemindersTest::TearDown();
    }
    // Takes the same way in as a command from the host. Of the codes used here, 142 is a reminder,
    // 143 an invitation, and 150 is ignored.
    void Receive(int code, const std::string& payload, const std::string& from = "bo@corp.example") {
        ImCmdInfo command;
        command.code = code;
        command.from = StringToWString(from);
        command.xml = StringToWString(payload);
        CMeetingPanel::GetInstance()->OnMeetingAlertMessage(command);
    }
    // Needs at least one toast in the host's list. Tests ask for it again before each click, since
    // a click can close the toast.
    const host::Toast& Last() { return host.toasts().back(); }
    size_t OpenCount() { return Open().size(); }
};

// The number and the key differ on purpose, 123 456 789 against 999, so a test can see which of
// them identifies the meeting.
const std::string kReminder =
    "<remindInfo><MeetingTopic>Budget &amp;amp; plans</MeetingTopic><StartTime>Dec 28, 10:00</StartTime>"
    "<MeetingNum>123 456 789</MeetingNum><MeetingKey>999</MeetingKey><MeetingID>id-1</MeetingID>"
    "<SiteURL>https://corp.meravo.example/corp</SiteURL>"
    "<JoinURL>https://corp.meravo.example/ulvar/joinmeeting.do?MTID=1</JoinURL></remindInfo>";

// The inner text is pasted in as it is, so callers must write it already escaped for XML.
std::string Invitation(const std::string& inner) { return "<inviteInfo>" + inner + "</inviteInfo>"; }

}  // namespace

TEST_F(AlertTest, AttendeeReminderNamesTheSenderAndIsKeyedByTheNumberWithoutSpaces) {
    Receive(142, kReminder);
    ASSERT_EQ(OpenCount(), 1u);
    const NotificationInfo& r = *Last().info;
    EXPECT_EQ(r.caption, u"Meeting reminder");
    EXPECT_EQ(r.primaryText, u"Budget & plans");  // escaped twice: libxml2 takes one level, the reader the other
    EXPECT_EQ(r.secondaryText, u"Dec 28, 10:00");
    EXPECT_EQ(r.body, u"Bo Host (Host)");
    EXPECT_EQ(r.button1Text, u"Join");
    EXPECT_EQ(r.button1Shown, 1);
    EXPECT_EQ(r.button2Shown, 0);
    EXPECT_EQ(r.detailsLink, u"Meeting details");
    auto toast = toasts.GetNotifications().begin()->second;
    EXPECT_EQ(toast->GetType(), 7);
    // The number wins over the key 999 and loses its spaces; the closing call below relies on that
    // form.
    EXPECT_EQ(toast->GetKey2(), "123456789");
    EXPECT_EQ(toast->GetKey(), "bo@corp.example");

    // The same alert again is not shown twice; as an invitation it is shown beside it.
    Receive(142, kReminder);
    EXPECT_EQ(OpenCount(), 1u);
    // The kind is part of a toast's identity: the invitation has the same sender and number as the
    // reminder and is still shown. Closing by number below then takes both.
    Receive(143, Invitation("<MeetingKey>123 456 789</MeetingKey>"));
    EXPECT_EQ(OpenCount(), 2u);
    CloseMeetingAlerts(u"123456789");
    EXPECT_EQ(OpenCount(), 0u);
}

TEST_F(AlertTest, InvitationWithoutKeyUsesTheMeetingIdAndAsksToJoin) {
    // The empty key makes the meeting id step in as the second key, so that the toast can still be
    // told from others by the same sender.
    Receive(143, Invitation("<MeetingKey></MeetingKey><MeetingID>id-7</MeetingID><MeetingTopic>T</MeetingTopic>"),
            "nobody@corp.example");
    ASSERT_EQ(OpenCount(), 1u);
    const NotificationInfo& r = *Last().info;
    EXPECT_EQ(r.caption, u"Meeting invitation");
    EXPECT_EQ(r.body,
              u"nobody@corp.example (Host)\r\nhas invited you to attend a Meravo meeting. Do you want to join now?");
    EXPECT_EQ(r.button1Shown, 0);  // no site
    EXPECT_TRUE(r.detailsLink.empty());
    EXPECT_EQ(toasts.GetNotifications().begin()->second->GetKey2(), "id-7");
}

TEST_F(AlertTest, APayloadThatDoesNotParseStillShowsAToastByItsCode) {
    // Cut off inside the number. The partial value 1 isn't used: all fields stay empty and the
    // code alone picks the caption.
    Receive(142, "<remindInfo><MeetingNum>1");
    ASSERT_EQ(OpenCount(), 1u);
    EXPECT_EQ(Last().info->caption, u"Meeting reminder");
    EXPECT_TRUE(Last().info->primaryText.empty());
    EXPECT_EQ(Last().info->button1Shown, 0);
    Receive(142, "not xml");  // the same empty key: not shown beside it
    EXPECT_EQ(OpenCount(), 1u);
    Receive(150, kReminder);  // not an alert
    EXPECT_EQ(OpenCount(), 1u);
}

TEST_F(AlertTest, JoinUsesTheJoinAddressAndARefusalKeepsTheToast) {
    // An answer of 0 is the framework refusing to join. The toast then has to stay, so that the
    // user can press Join again, as the second click does.
    world.answers().set("joinMeetingByUrl", 0);
    Receive(142, kReminder);
    host.click(Last().id, 0);
    EXPECT_EQ(world.calls().last("joinMeetingByUrl"), "https://corp.meravo.example/ulvar/joinmeeting.do?MTID=1");
    EXPECT_EQ(OpenCount(), 1u);
    world.answers().set("joinMeetingByUrl", 1);
    host.click(Last().id, 0);
    EXPECT_EQ(OpenCount(), 0u);
}

TEST_F(AlertTest, WithoutASessionServiceJoinClosesAndTheDetailsLinkDoesNothing) {
    world.answers().set("getMeetingSessionService", 0);
    Receive(142, kReminder);
    // Code 4 is the details link and code 0 the first button. Without the service the link leaves
    // the toast open, while Join closes it without calling the framework, unlike a refused join,
    // which keeps it.
    host.click(Last().id, 4);
    EXPECT_EQ(OpenCount(), 1u);
    host.click(Last().id, 0);
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(world.calls().count("joinMeetingByUrl"), 0u);
    EXPECT_EQ(world.calls().count("openMeetingSitePage"), 0u);
}

TEST_F(AlertTest, DetailsLinkOpensTheSitePageAndStays) {
    Receive(142, kReminder);
    host.click(Last().id, 4);
    // The host and the site name both come from the site address, the type from the join address,
    // and the key is the number without its spaces.
    EXPECT_EQ(world.calls().last("openMeetingSitePage"),
              "meetinginfo&pagetype=reminder&sitetype=ulvar&siteurl=corp.meravo.example&sitename=corp&"
              "meetingkey=123456789");
    EXPECT_EQ(OpenCount(), 1u);
    // Code 5 closes an alert without joining; on an invitation toast the same code declines.
    host.click(Last().id, 5);
    EXPECT_EQ(OpenCount(), 0u);
}

TEST_F(AlertTest, APersonalRoomAddressIsOpenedOnlyWhenItIsAWebAddress) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The addresses go into XML, so the first row's &amp; is read as a plain ampersand. The scheme
    // may be in upper case. Refused are local and share paths, other schemes, an address without a
    // host, one with a space, and backslashes in place of slashes.
    const Case cases[] = {
        {"https://rooms.example/ana?x=1&amp;y=2", true},
        {"HTTP://rooms.example/ana", true},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"\\\\server\\share\\run.exe", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://rooms.example/a b", false},
        {"https:\\\\rooms.example", false},
        {"not a url at all", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A refused address leaves its toast open, and every row uses the same sender and key.
        // Without this the next toast would be dropped as a duplicate.
        toasts.CloseAllNotifications();
        win32::ClearShellExecuteCalls();
        Receive(143, Invitation(std::string("<MeetingKey>k</MeetingKey><VDKJoinURL>") + c.url + "</VDKJoinURL>"));
        ASSERT_EQ(OpenCount(), 1u);
        // The room's address stands for the site: Join and the details link are offered without a site.
        EXPECT_EQ(Last().info->button1Shown, 1);
        EXPECT_EQ(Last().info->detailsLink, u"Meeting details");
        // The id is kept because both clicks need it. The link goes first, since a successful Join
        // closes the toast.
        const LONG id = Last().id;
        host.click(id, 4);  // the details link opens the room too, and stays
        host.click(id, 0);
        const auto calls = win32::ShellExecuteCalls();
        // Two calls for an accepted address: one from the link, one from Join.
        EXPECT_EQ(calls.size(), c.opened ? 2u : 0u);
        if (c.opened) {
            EXPECT_EQ(calls[0].verb, u"open");
            EXPECT_EQ(calls[0].show, SW_SHOW);
            EXPECT_EQ(OpenCount(), 0u);
        } else {
            EXPECT_EQ(OpenCount(), 1u);
            // A refused address must not be copied into the log either, as it comes from the
            // sender.
            for (const host::LogLine& line : runtime.logLines())
                EXPECT_EQ(line.textUtf8().find(c.url), std::string::npos);
        }
        EXPECT_EQ(world.calls().count("openMeetingSitePage"), 0u);
    }
}

TEST_F(AlertTest, DetailsQueryEncodesEveryValue) {
    struct Case {
        const char* site;
        const char* join;
        const char* key;
        const char* query;
    };
    // Row two trims the spaces, drops the scheme whatever its case, and with no path takes the
    // site name from the first host label, Corp. Row three has & and = inside values; they come
    // out as %26 and %3D, so they can't add a parameter of their own. Row four shows that encoding
    // works on UTF-8 bytes: é gives %C3%A9. With everything empty the parameters are still all
    // there.
    const Case cases[] = {
        {"https://corp.example/site", "", "123",
         "meetinginfo&pagetype=reminder&sitetype=train&siteurl=corp.example&sitename=site&meetingkey=123"},
        {" HTTPS://Corp.Example/ ", "https://corp.example/ulvar/joinmeeting.do?x", "4 5",
         "meetinginfo&pagetype=reminder&sitetype=ulvar&siteurl=Corp.Example&sitename=Corp&meetingkey=45"},
        {"evil.example/s&meetingkey=1#", "", "1&pagetype=x",
         "meetinginfo&pagetype=reminder&sitetype=train&siteurl=evil.example&sitename=s%26meetingkey%3D1%23&"
         "meetingkey=1%26pagetype%3Dx"},
        {"h\xC3\xA9.example", "", "k=\xE2\x82\xAC",
         "meetinginfo&pagetype=reminder&sitetype=train&siteurl=h%C3%A9.example&sitename=h%C3%A9&meetingkey=k%3D%E2%82%AC"},
        {"", "", "", "meetinginfo&pagetype=reminder&sitetype=train&siteurl=&sitename=&meetingkey="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        MeravoMeetingInfo data;
        data.SiteURL = StringToWString(c.site);
        data.JoinURL = StringToWString(c.join);
        // The spaces are taken out before Init, so the query builder receives the key in its final
        // form.
        data.MeetingKey = RemoveSpaces(StringToWString(c.key));
        CMeetingAlertNotification alert(&runtime);
        alert.Init(7, u"bo@corp.example", data.MeetingKey, data);
        EXPECT_EQ(WStringToString(alert.BuildMeetingDetailsUrl()), c.query);
    }
}

TEST_F(AlertTest, SiteAddressSplitsIntoHostAndSiteName) {
    struct Case {
        const char16_t* url;
        bool answer;
        const char16_t* host;
        const char16_t* site;
    };
    // The site name is the path without its trailing slash, sales in row two, or else the first
    // label of the host, corp in row one. A single word serves as both. Without a host the answer
    // is false.
    const Case cases[] = {
        {u"  HTTPS://corp.meravo.example/  ", true, u"corp.meravo.example", u"corp"},
        {u"http://corp.meravo.example/sales/", true, u"corp.meravo.example", u"sales"},
        {u"corp", true, u"corp", u"corp"},
        {u"///", false, u"(kept)", u"(kept)"},
        {u"", false, u"(kept)", u"(kept)"},
        {u"https:///path", false, u"(kept)", u"(kept)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.url));
        // Filled beforehand so that a failed split can be seen to leave both outputs untouched.
        std::u16string host = u"(kept)", site = u"(kept)";
        EXPECT_EQ(CMeetingAlertNotification::SplitSiteUrl(c.url, host, site), c.answer);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(site, c.site);
    }
}

TEST_F(AlertTest, SiteTypeNeedsTheSitesJoinPageAfterAScheme) {
    struct Case {
        const char* join;
        const char* type;
    };
    // The type is ulvar when the join address has a scheme, the same host as the site and the
    // /ulvar/ join page, all compared without regard to case. Another host or a missing scheme
    // falls back to train.
    const Case cases[] = {
        {"https://CORP.example/ULVAR/joinmeeting.do?MTID=1", "ulvar"},
        {"http://corp.example/ulvar/joinmeeting.do?", "ulvar"},
        {"https://other.example/ulvar/joinmeeting.do?", "train"},
        {"//corp.example/ulvar/joinmeeting.do?", "train"},
        {"", "train"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.join);
        MeravoMeetingInfo data;
        data.SiteURL = u"https://corp.example/s";
        data.JoinURL = StringToWString(c.join);
        CMeetingAlertNotification alert(&runtime);
        alert.Init(6, u"bo@corp.example", u"k", data);
        // The ampersands on both sides make the match cover the whole value and not just its
        // beginning.
        EXPECT_NE(WStringToString(alert.BuildMeetingDetailsUrl()).find(std::string("&sitetype=") + c.type + "&"),
                  std::string::npos);
    }
}

// ---- invitations ----

namespace {

struct Listener : IMeetingPluginUINotic {
    void Notify(bool started) override { notified.push_back(started); }
    std::vector<bool> notified;
};

}  // namespace

TEST_F(AlertTest, MeetingInvitationRecordAndAnswers) {
    Listener listener;
    CMeetingPluginUINoticMgr::GetInstance()->Add(&listener);
    toasts.ShowMeetingInvitationNotification("bo@corp.example");
    // A second invitation from the same address adds no toast while the first is open.
    toasts.ShowMeetingInvitationNotification("bo@corp.example");
    ASSERT_EQ(OpenCount(), 1u);
    const NotificationInfo& r = *Last().info;
    EXPECT_EQ(r.caption, u"Meeting Invitation");
    EXPECT_EQ(r.primaryText, u"Bo Host");
    EXPECT_EQ(r.secondaryText, u"Lead");
    EXPECT_EQ(r.body, u"Bo Host has invited you to attend a Meravo meeting. Would you like to join now?");
    // The buttons are the other way round from the alert toasts: Decline comes first, so Join is
    // reached with click code 1.
    EXPECT_EQ(r.button1Text, u"Decline");
    EXPECT_EQ(r.button1Type, 0);
    EXPECT_EQ(r.button2Text, u"Join");
    EXPECT_EQ(r.button2Type, 1);
    EXPECT_EQ(r.button2Shown, 1);
    EXPECT_EQ(r.button3Shown, 0);

    // A refused acceptance keeps the toast and tells the listeners nothing. They hear true after
    // the framework agrees, and the call count of 2 includes the refused try.
    world.answers().set("acceptMeetingInvitation", 0);
    host.click(Last().id, 1);
    EXPECT_EQ(OpenCount(), 1u);
    EXPECT_TRUE(listener.notified.empty());
    world.answers().set("acceptMeetingInvitation", 1);
    host.click(Last().id, 1);
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(listener.notified, std::vector<bool>{true});
    EXPECT_EQ(world.calls().count("acceptMeetingInvitation"), 2u);
    EXPECT_EQ(CMeetingTelemetryManager::GetInstance()->GetMeetingType(), "instant");
    // The listener is a local, so it has to be taken off the singleton before the test returns.
    CMeetingPluginUINoticMgr::GetInstance()->Remove(&listener);
}

TEST_F(AlertTest, InvitationCodesDeclineOrJustClose) {
    struct Case {
        bool share;
        int code;
        const char* declined;  // the framework call, or null
    };
    // Codes 0 and 5 both decline, so closing an invitation with 5 also answers the sender. Code 3
    // takes the toast away without any answer. Each kind has its own framework call.
    const Case cases[] = {
        {false, 0, "declineMeetingInvitation"}, {false, 5, "declineMeetingInvitation"}, {false, 3, nullptr},
        {true, 0, "declineDSInvitation"},       {true, 5, "declineDSInvitation"},       {true, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.share) + " code " + std::to_string(c.code));
        // The counts add up over the rows, so they are reset before each one.
        world.calls().clear();
        if (c.share)
            toasts.ShowDSInvitationNotification("nobody@corp.example");
        else
            toasts.ShowMeetingInvitationNotification("nobody@corp.example");
        ASSERT_EQ(OpenCount(), 1u);
        host.click(Last().id, c.code);
        EXPECT_EQ(OpenCount(), 0u);
        // Both calls are added up, so a decline sent through the wrong kind's call would be
        // noticed too.
        const size_t declines = world.calls().count("declineMeetingInvitation") + world.calls().count("declineDSInvitation");
        EXPECT_EQ(declines, c.declined ? 1u : 0u);
        if (c.declined) {
            EXPECT_EQ(world.calls().last(c.declined), "nobody@corp.example");
        }
    }
}

TEST_F(AlertTest, ScreenShareInvitationRecordAndJoin) {
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    // Set to values other than the defaults, so that the reset on joining can be seen below.
    telemetry->m_nSharer = 1;
    telemetry->m_strInitiationPoint = "chat_window";
    toasts.ShowDSInvitationNotification("nobody@corp.example");
    toasts.ShowMeetingInvitationNotification("nobody@corp.example");  // the same key as the other kind
    ASSERT_EQ(OpenCount(), 2u);
    // The share was shown first and is therefore at the front; the meeting invitation from the
    // same address stands behind it.
    const NotificationInfo& r = *host.toasts().front().info;
    EXPECT_EQ(r.caption, u"Share Screen Invitation");
    EXPECT_EQ(r.primaryText, u"nobody@corp.example");  // no contact: the key itself, no second line
    EXPECT_TRUE(r.secondaryText.empty());
    EXPECT_EQ(r.body, u"nobody@corp.example invites you to a screen share session. Do you want to join now?");
    host.click(host.toasts().front().id, 1);
    EXPECT_EQ(world.calls().last("acceptDSInvitation"), "nobody@corp.example");
    EXPECT_EQ(telemetry->m_nSharer, 0);
    EXPECT_TRUE(telemetry->m_strInitiationPoint.empty());
    // Joining the share closes that toast alone, although the other one has the same key.
    EXPECT_EQ(OpenCount(), 1u);
}

TEST(WebUrlTest, OnlyAbsoluteWebAddresses) {
    EXPECT_TRUE(IsWebUrl(u"https://a.example"));
    EXPECT_TRUE(IsWebUrl(u"http://user@a.example:8080/p?q#f"));
    // Apart from missing and foreign schemes, the list has addresses whose host is empty behind a
    // user mark or a port, and ones with line breaks or quotes in them.
    for (const char16_t* bad : {u"", u"a.example", u"ftp://a.example", u"https://@", u"https://:80",
                                u"https://a.example/\r\n", u"https://a.example/\"x\"", u"mailto:a@b"})
        EXPECT_FALSE(IsWebUrl(bad)) << WStringToString(bad);
    // Letters, digits and - . _ ~ stay as they are; the rest becomes % and two upper-case hex
    // digits. The percent sign is encoded too, so text that is already encoded would be encoded
    // twice.
    EXPECT_EQ(PercentEncode(u"aZ09-._~ /?&=%"), u"aZ09-._~%20%2F%3F%26%3D%25");
}

TEST_F(AlertTest, WithoutANotificationHostAShowIsRefusedAndLeavesNothing) {
    // With no host to show them, all three kinds below are refused: an invitation, an alert and a
    // calendar reminder. None may stay in the manager's list, where it would count as open and
    // block a later toast with the same key.
    toasts.SetNotificationHost(nullptr);
    toasts.ShowMeetingInvitationNotification("bo@corp.example");
    Receive(142, kReminder);
    ReminderInfo reminder;
    reminder.m_strEventID = u"m1";
    toasts.ShowMeetingReminderNotification(&reminder);
    EXPECT_TRUE(toasts.GetNotifications().empty());
    // Closing and updating name toasts that were not kept, and must pass without effect.
    toasts.CloseMeetingInvitationNotification("bo@corp.example");
    toasts.UpdateReminderNotification("m1", ReminderUpdateInfo{});
    EXPECT_TRUE(host.toasts().empty());
    // bo has a contact, so a photo callback could have been registered. None may be, as there is
    // no toast for it to update.
    EXPECT_EQ(world.calls().count("Contact::addContactPhotoCallback"), 0u);
}
