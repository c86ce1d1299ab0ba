// The Share command: the reminder dialog while the reminder is on, the share with the pressed chat's peer, the
// buttons while a share is asked for, and the screen-share telemetry it starts.
#include "fw/Events.h"
#include "sharing_fixture.h"
#include "win32/utf.h"

namespace sharing_test {
namespace {

constexpr int kCheck = 20142;
constexpr int kContinue = 40245;
constexpr int kCancel = 40246;

TEST_F(SharingTest, ThePressOpensTheReminderForThePeerAndContinueStoresTheChoiceAndShares) {
    signIn();
    openChatWith(3, 7, kBo);
    openChatWith(4, 8, kCy);
    ASSERT_TRUE(press(3));

    ASSERT_EQ(dialogs(kReminder).size(), 1u);
    EXPECT_FALSE(shareEnabled(3));
    EXPECT_FALSE(shareEnabled(4));
    EXPECT_EQ(world().calls().count("startDesktopShare"), 0u);
    EXPECT_EQ(control(dialog(kReminder), kCheck)->GetCheck(), 0);
    EXPECT_EQ(QZ::CTklWin::FromHWND(dialog(kReminder))->GetText(), client.runtime().GetProductName());

    // Clicking the box itself stores nothing.
    click(kReminder, kCheck);
    EXPECT_EQ(world().calls().count("setConfig"), 0u);
    click(kReminder, kContinue);
    EXPECT_EQ(dialog(kReminder), nullptr);
    EXPECT_EQ(world().calls().last("setConfig"), "DSReminderKey" + kUser + ", DSReminderDisable");
    EXPECT_EQ(world().calls().last("startDesktopShare"), kBo);
    // The buttons stay off until the framework reports on the share.
    EXPECT_FALSE(shareEnabled(3));

    // With the box left clear, Continue keeps the reminder on.
    raise([](fw::DesktopShareEvents& e) { e.ended(); });
    world().config().unset(u"DSReminderKey" + win32::Utf8ToUtf16(kUser));
    ASSERT_TRUE(press(4));
    click(kReminder, kContinue);
    EXPECT_EQ(world().calls().last("setConfig"), "DSReminderKey" + kUser + ", DSReminderEnable");
    EXPECT_EQ(world().calls().last("startDesktopShare"), kCy);
}

TEST_F(SharingTest, CancelAndTheCaptionCloseOfTheReminderShareNothingAndGiveTheButtonsBack) {
    signIn();
    openChatWith(3, 7, kBo);
    for (bool caption : {false, true}) {
        ASSERT_TRUE(press(3));
        ASSERT_NE(dialog(kReminder), nullptr);
        EXPECT_FALSE(shareEnabled(3));
        if (caption)
            SendMessageW(dialog(kReminder), WM_CLOSE, 0, 0);
        else
            click(kReminder, kCancel);
        client.pumpUntilIdle();
        EXPECT_EQ(dialog(kReminder), nullptr);
        EXPECT_TRUE(shareEnabled(3));
    }
    EXPECT_EQ(world().calls().count("startDesktopShare"), 0u);
    EXPECT_EQ(world().calls().count("setConfig"), 0u);
}

// While the reminder asks, nothing gives the Share buttons back: not the watched peer's change, a status, presence
// or account notification, nor a chat opened meanwhile. A press the host still reports from another chat asks again,
// for that chat's peer.
TEST_F(SharingTest, WhileTheReminderAsksTheButtonsStayOffAndAnotherChatsPressAsksForItsOwnPeer) {
    signIn();
    openChatWith(3, 7, kBo);
    openChatWith(4, 8, kCy);
    const LONG shareId = shareButton(3)->pluginId;
    ASSERT_TRUE(press(3));
    ASSERT_NE(dialog(kReminder), nullptr);

    world().contacts().fireChange(kCy);
    raise([](fw::DesktopShareEvents& e) { e.statusChanged(); });
    raise([](fw::DesktopShareEvents& e) { e.presenceChanged(); });
    fw::MeetingEvents(world()).delMeetingAccount("acme.meravo.com");
    client.pumpUntilIdle();
    openChatWith(5, 9, kDee);
    for (LONG toolbar : {3, 4, 5})
        EXPECT_FALSE(shareEnabled(toolbar)) << "toolbar " << toolbar;

    auto events = client.query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    events->onToolbarCommandExecuted(shareId, 0, host::chatContext(8, {kCy}), GUID{}, 0, 0);
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kReminder).size(), 1u);
    click(kReminder, kContinue);
    EXPECT_EQ(world().calls().count("startDesktopShare"), 1u);
    EXPECT_EQ(world().calls().last("startDesktopShare"), kCy);
}

TEST_F(SharingTest, WithTheReminderOffThePressSharesAtOnceAndAFailedStartGivesTheButtonsBack) {
    world().config().set(u"DSReminderKey", u"dsReminderDISABLE");
    signIn();
    openChatWith(3, 7, kBo);
    ASSERT_TRUE(press(3));
    EXPECT_EQ(dialog(kReminder), nullptr);
    EXPECT_EQ(world().calls().last("startDesktopShare"), kBo);
    EXPECT_FALSE(shareEnabled(3));

    raise([](fw::DesktopShareEvents& e) { e.ended(); });
    world().answers().set("startDesktopShare", 0);
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().count("startDesktopShare"), 2u);
    EXPECT_TRUE(shareEnabled(3));
}

TEST_F(SharingTest, ACommandOfAnotherIdOrWithoutASinglePeerChangesNothing) {
    world().config().set(u"DSReminderKey", u"DSReminderDisable");
    signIn();
    openChatWith(3, 7, kBo);
    auto events = client.query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    const LONG shareId = shareButton(3)->pluginId;
    events->onToolbarCommandExecuted(shareId + 100, 0, host::chatContext(7, {kBo}), GUID{}, 0, 0);
    events->onToolbarCommandExecuted(shareId, 0, host::chatContext(7, {kBo, kCy}), GUID{}, 0, 0);
    events->onToolbarCommandExecuted(shareId, 0, nullptr, GUID{}, 0, 0);
    client.pumpUntilIdle();
    EXPECT_EQ(world().calls().count("startDesktopShare"), 0u);
    EXPECT_TRUE(shareEnabled(3));
    raise([](fw::DesktopShareEvents& e) { e.sharingStopped(); });
    ASSERT_EQ(shareRecords().size(), 1u);
    EXPECT_EQ(field(shareRecords()[0], "initiation_point"), "");
    EXPECT_EQ(field(shareRecords()[0], "role"), "viewer");
}

TEST_F(SharingTest, TheShareGoesToThePressedChatsPeerWhateverCameBetween) {
    world().config().set(u"DSReminderKey", u"DSReminderDisable");
    signIn();
    openChatWith(3, 7, kBo);
    openChatWith(4, 8, kCy);
    // An invitation from a third contact, and another chat's toolbar updated last.
    raise([](fw::DesktopShareEvents& e) { e.invitationReceived(kDee); });
    client.toolbarUpdated(3, host::chatContext(7, {kBo}));
    client.pumpUntilIdle();
    ASSERT_TRUE(press(4));
    EXPECT_EQ(world().calls().last("startDesktopShare"), kCy);
    // The enabling questions were each about a toolbar's own peer, never the inviter.
    for (const fw::Call& call : world().calls().of("isDesktopShareEnabled"))
        EXPECT_NE(call.args.at(0), kDee);
}

TEST_F(SharingTest, ASharerRecordCarriesOnlyItsOwnShare) {
    world().config().set(u"DSReminderKey", u"DSReminderDisable");
    win32::ManualClock clock(2026, 12, 28, 9, 0);
    signIn();
    openChatWith(3, 7, kBo);
    // A share that started and ended without a record, then one that failed: a request that never starts has no
    // duration of the one before.
    ASSERT_TRUE(press(3));
    raise([](fw::DesktopShareEvents& e) { e.started("session-0"); });
    clock.advance(std::chrono::seconds(30));
    raise([](fw::DesktopShareEvents& e) { e.ended(); });
    ASSERT_TRUE(press(3));
    raise([](fw::DesktopShareEvents& e) { e.error(6); });
    raise([](fw::DesktopShareEvents& e) { e.sharingStopped(); });
    ASSERT_EQ(shareRecords().size(), 1u);
    EXPECT_EQ(field(shareRecords()[0], "duration"), "0");
    EXPECT_EQ(field(shareRecords()[0], "connection_failed"), "true");
    world().telemetry().clear();
    ASSERT_TRUE(press(3));
    raise([](fw::DesktopShareEvents& e) { e.started("session-1"); });
    raise([](fw::DesktopShareEvents& e) { e.userJoined(); });
    clock.advance(std::chrono::milliseconds(61500));
    raise([](fw::DesktopShareEvents& e) { e.sharingStopped(); });
    ASSERT_EQ(shareRecords().size(), 1u);
    const fw::SentTelemetryRecord r = shareRecords()[0];
    EXPECT_EQ(field(r, "connection_failed"), "false");
    EXPECT_EQ(field(r, "role"), "sharer");
    EXPECT_EQ(field(r, "initiation_point"), "chat_window");
    EXPECT_EQ(field(r, "duration"), "61");
    EXPECT_EQ(field(r, "invited_viewers"), "1");
    ASSERT_EQ(client.runtime().usageCounts().size(), 2u);
}

}  // namespace
}  // namespace sharing_test
