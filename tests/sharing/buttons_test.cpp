// The Share button of a chat toolbar: whether it is shown and enabled, by configuration, DPL mode, the peer's share
// capability and the kind of conversation; and how the buttons follow toolbar events and notifications.
#include "sharing_fixture.h"

namespace sharing_test {
namespace {

// One row of the Share button table. The defaults stand for an ordinary chat toolbar whose peer
// can share, with the button shown and enabled, so a row names just what departs from that. The
// rows use designated initialisers, which must follow the order of these members, so a member
// moved or inserted here can stop the table from compiling.
struct ButtonCase {
    const char* name;
    fw::ConversationInfo conversation;
    // False puts -1 into the toolbar's context in place of the id. The conversation itself is
    // still registered under its own id.
    bool withId = true;
    const char16_t* toolbarName = host::kChatToolbarName;
    const char16_t* meetingsEnabled = u"TRUE";
    // Null leaves the key out of the configuration, which is not the same as setting it to false.
    // With pChatShare false, a persistent chat keeps a disabled button while pChatMeeting is unset
    // and loses it once pChatMeeting is false.
    const char16_t* pChatShare = nullptr;  // unset
    const char16_t* pChatMeeting = nullptr;
    bool dpl = false;
    bool peerShareable = true;
    bool shown = true;
    // Compared for shown buttons only: a row with shown set to false ends before this is looked
    // at.
    bool enabled = true;
};

using fw::ConversationKind;

// The rows separate two outcomes. An excluded conversation, id 0 or the contact card toolbar hides
// the button, while an unshareable peer, DPL mode or a group of two participants leaves it visible
// but disabled. Persistent chats mix both: with pChatShare false the button is disabled as long as
// meetings are available, and hidden when either Meetings_Enabled or pChatMeeting is false.
const ButtonCase kButtonCases[] = {
    {.name = "OneToOne", .conversation = {.id = 7, .participants = {kBo}}},
    {.name = "PeerNotShareable", .conversation = {.id = 7, .participants = {kBo}}, .peerShareable = false,
     .enabled = false},
    {.name = "DplMode", .conversation = {.id = 7, .participants = {kBo}}, .dpl = true, .enabled = false},
    {.name = "ConversationZero", .conversation = {.id = 0, .participants = {kBo}}, .shown = false},
    {.name = "NoConversationId", .conversation = {.id = 7, .participants = {kBo}}, .withId = false},
    {.name = "FirstExclusion", .conversation = {.id = 7, .participants = {kBo}, .restrictedConversation = true},
     .shown = false},
    {.name = "SecondExclusion", .conversation = {.id = 7, .participants = {kBo}, .restrictedSession = true},
     .shown = false},
    {.name = "GroupChatHasNoSinglePeer",
     .conversation = {.id = 7, .kind = ConversationKind::Group, .participants = {kBo, kCy}},
     .enabled = false},
    {.name = "PersistentShareOn",
     .conversation = {.id = 7, .kind = ConversationKind::PersistentChat, .participants = {kBo}},
     .toolbarName = host::kPersistentChatToolbarName, .pChatShare = u"true"},
    {.name = "PersistentShareOffMeetNowOn",
     .conversation = {.id = 7, .kind = ConversationKind::PersistentChat, .participants = {kBo}},
     .toolbarName = host::kPersistentChatToolbarName, .pChatShare = u"false", .enabled = false},
    {.name = "PersistentShareOffMeetingsOff",
     .conversation = {.id = 7, .kind = ConversationKind::PersistentChat, .participants = {kBo}},
     .toolbarName = host::kPersistentChatToolbarName, .meetingsEnabled = u"FALSE", .pChatShare = u"false",
     .shown = false},
    {.name = "PersistentShareOffMeetNowOff",
     .conversation = {.id = 7, .kind = ConversationKind::PersistentChat, .participants = {kBo}},
     .toolbarName = host::kPersistentChatToolbarName, .pChatShare = u"false", .pChatMeeting = u"false",
     .shown = false},
    {.name = "ContactCardToolbar", .conversation = {.id = 7, .participants = {kBo}},
     .toolbarName = host::kContactCardToolbarName, .shown = false},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the bytes of the structure.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ShareButton : public SharingTest, public ::testing::WithParamInterface<ButtonCase> {};

// Sets up the whole world of the row first and creates the toolbar last, then compares the one
// resulting button with the row.
TEST_P(ShareButton, IsShownAndEnabledByItsRules) {
    const ButtonCase& c = GetParam();
    signIn();
    // The configuration is written after the sign-in, so a row that turns a key off passes only if
    // the value is read later than that, not kept from the sign-in.
    world().config().set(u"Meetings_Enabled", c.meetingsEnabled);
    if (c.pChatShare)
        world().config().set(u"pChatShare", c.pChatShare);
    if (c.pChatMeeting)
        world().config().set(u"pChatMeeting", c.pChatMeeting);
    if (c.dpl)
        world().config().set(u"PresenceServerType", u"Other");
    world().desktopShare().shareableWith(kBo, c.peerShareable);

    world().conversations().add(c.conversation);
    client.toolbarCreated(3, c.toolbarName,
                          host::chatContext(c.withId ? c.conversation.id : -1, c.conversation.participants));
    client.pumpUntilIdle();

    const host::ToolbarButton* button = shareButton(3);
    // The look-up gives null for a hidden button. The assertion ends the test on a mismatch, so
    // the checks below run on a button that both exists and was expected.
    ASSERT_EQ(button != nullptr, c.shown);
    if (!button)
        return;
    EXPECT_EQ(button->enabled, c.enabled);
    EXPECT_EQ(button->text, u"Share screen");
    EXPECT_EQ(button->pictureId, 50360);
    EXPECT_EQ(button->style, 1);
    EXPECT_EQ(button->colour, 0xFFFFFF);
    EXPECT_EQ(button->tooltip, u"");
    EXPECT_EQ(button->toolbarName, c.toolbarName);
    // Compared with the flag rather than just expected, so the rows outside DPL mode also prove
    // that the line is absent.
    EXPECT_EQ(logged(3, "Enter CDesktopSharingController::isDesktopShareEnabledByConversation() in Dpl Mode, "
                        "disabling share capability permanently"),
              c.dpl);
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ShareButton, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// A toolbar gets its record when it is created, and before the first sign-in none is made. Toolbar
// 3 therefore stays without a button even when it is updated after the sign-in.
TEST_F(SharingTest, ToolbarsBeforeTheFirstSignInGetNothingAndAfterASignOutStillDo) {
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.start(), S_OK);
    ASSERT_EQ(client.hubLoaded(5), S_OK);
    world().conversations().add({.id = 7, .participants = {kBo}});
    client.toolbarCreated(3, host::kChatToolbarName, host::chatContext(7, {kBo}));
    client.toolbarUpdated(3, host::chatContext(7, {kBo}));
    EXPECT_EQ(shareButton(3), nullptr);

    ASSERT_EQ(client.signIn(), S_OK);
    client.toolbarUpdated(3, host::chatContext(7, {kBo}));
    EXPECT_EQ(shareButton(3), nullptr);  // updates make no record
    ASSERT_EQ(client.signOut(), S_OK);
    // A new toolbar id, so the button can only come from this creation. It shows that having
    // signed in once is enough, although the client is signed out by now.
    client.toolbarCreated(4, host::kChatToolbarName, host::chatContext(7, {kBo}));
    EXPECT_NE(shareButton(4), nullptr);
}

// Just kBo is marked as unable to share, so the enabled state of each button tells which peer was
// asked about.
TEST_F(SharingTest, EachButtonAsksAboutItsOwnPeerAndFollowsUpdatesAndNotifications) {
    signIn();
    world().desktopShare().shareableWith(kBo, false);
    openChatWith(3, 7, kBo);
    openChatWith(4, 8, kCy);
    EXPECT_FALSE(shareEnabled(3));
    EXPECT_TRUE(shareEnabled(4));

    // The first chat's toolbar now shows another peer; the button follows at the update.
    client.toolbarUpdated(3, host::chatContext(7, {kCy}));
    EXPECT_TRUE(shareEnabled(3));
    EXPECT_EQ(client.toolbar().calls().back().operation, "SetButtonEnabled");

    // An update that makes the chat an excluded one takes the button away; the record stays for the next.
    world().conversations().add({.id = 9, .participants = {kBo}, .restrictedSession = true});
    // The context names kCy, who can share, so the button disappears because of the restriction on
    // conversation 9 and not because of the peer.
    client.toolbarUpdated(4, host::chatContext(9, {kCy}));
    EXPECT_EQ(shareButton(4), nullptr);
    client.toolbarUpdated(4, host::chatContext(8, {kCy}));
    // An update is enough here, because toolbar 4 was created after the sign-in and its record
    // outlived the removal of the button.
    EXPECT_NE(shareButton(4), nullptr);

    // A share that has started disables every button; the next change gives them back.
    raise([](fw::DesktopShareEvents& e) { e.started("session-1"); });
    EXPECT_FALSE(shareEnabled(3));
    EXPECT_FALSE(shareEnabled(4));
    raise([](fw::DesktopShareEvents& e) { e.statusChanged(); });
    EXPECT_TRUE(shareEnabled(3));
    EXPECT_TRUE(shareEnabled(4));

    // After a notification too, each button asks about its own chat's peer, not the one of the toolbar updated last.
    client.toolbarUpdated(3, host::chatContext(7, {kBo}));
    client.toolbarUpdated(4, host::chatContext(8, {kCy}));
    raise([](fw::DesktopShareEvents& e) { e.presenceChanged(); });
    EXPECT_FALSE(shareEnabled(3));
    EXPECT_TRUE(shareEnabled(4));
    // The same check with the order reversed: now the toolbar updated last has the peer who cannot
    // share. A controller that remembered one last peer for all buttons would wrongly disable
    // toolbar 4 here, and would have enabled toolbar 3 above.
    client.toolbarUpdated(3, host::chatContext(7, {kBo}));
    raise([](fw::DesktopShareEvents& e) { e.statusChanged(); });
    EXPECT_FALSE(shareEnabled(3));
    EXPECT_TRUE(shareEnabled(4));
}

TEST_F(SharingTest, DestroyingTheLastToolbarEndsTheChatMonitorAndTheNotifications) {
    signIn();
    openChatWith(3, 7, kBo);
    EXPECT_EQ(world().contacts().subscriptionCount(kBo), 1u);
    // The watched peer changes: its change re-evaluates the buttons.
    world().desktopShare().shareableWith(kBo, false);
    world().contacts().fireChange(kBo);
    client.pumpUntilIdle();
    EXPECT_FALSE(shareEnabled(3));

    // Read now, because the button cannot be looked up once its toolbar is gone.
    const LONG shareId = shareButton(3)->pluginId;
    client.toolbarDestroyed(3);
    client.pumpUntilIdle();
    EXPECT_EQ(world().contacts().subscriptionCount(kBo), 0u);
    EXPECT_TRUE(client.toolbar().buttonsOf(3).empty());
    size_t removed = 0;
    for (const host::ToolbarCall& call : client.toolbar().calls())
        if (call.operation == "RemoveButton" && call.pluginId == shareId && call.toolbarId == 3)
            ++removed;
    // The empty button list above would look the same after a repeated removal, so the calls
    // themselves are counted.
    EXPECT_EQ(removed, 1u);

    // The next chat toolbar puts the controller back on the notification list.
    openChatWith(5, 8, kCy);
    raise([](fw::DesktopShareEvents& e) { e.started("s"); });
    // The button goes off only if the start notification reaches the controller, which proves that
    // it is registered again.
    EXPECT_FALSE(shareEnabled(5));
}

// The watch on a contact follows the selected conversation, not the newest toolbar. Creating
// toolbar 4 for conversation 8 while 7 is still the selected one leaves kBo watched and kCy not.
TEST_F(SharingTest, WithoutAConversationSelectionTheWatchedContactStays) {
    signIn();
    world().conversations().add({.id = 7, .participants = {kBo}});
    world().conversations().add({.id = 8, .participants = {kCy}});
    client.conversationSelected(100, 7);
    client.toolbarCreated(3, host::kChatToolbarName, host::chatContext(7, {kBo}));
    // No selection reported before the second chat: the first peer stays watched.
    client.toolbarCreated(4, host::kChatToolbarName, host::chatContext(8, {kCy}));
    client.pumpUntilIdle();
    EXPECT_EQ(world().contacts().subscriptionCount(kBo), 1u);
    EXPECT_EQ(world().contacts().subscriptionCount(kCy), 0u);
    client.conversationSelected(100, 8);
    client.toolbarUpdated(4, host::chatContext(8, {kCy}));
    // The watch moves rather than grows: the subscription to the former peer has to be dropped
    // when the new one is made.
    EXPECT_EQ(world().contacts().subscriptionCount(kBo), 0u);
    EXPECT_EQ(world().contacts().subscriptionCount(kCy), 1u);
}

}  // namespace
}  // namespace sharing_test
