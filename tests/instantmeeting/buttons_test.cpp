// The Meet Now button on the host's chat and contact-card toolbars: whether it is there, its text and whether it
// can be pressed, by toolbar, conversation, meeting service, personal room and configuration.
#include "instant_fixture.h"

#include <cctype>

using fw::ConversationKind;
using instant_test::InstantMeetingTest;

namespace {

// The defaults describe a plain, pressable Meet Now button, so a row names only what differs from
// that. Designated initialisers must follow the order of the members, so a new member's position
// matters to the rows.
struct ButtonCase {
    const char* name;
    const char16_t* toolbar;
    fw::ConversationInfo conversation;
    bool serviceEnabled = true;
    bool canStart = true;
    bool canJoin = true;
    const char16_t* pChatMeeting = nullptr;  // unset
    const char16_t* confMediaType = nullptr;
    // Expected:
    bool shown = true;
    const char16_t* text = u"Meet Now";
    bool enabled = true;
};

// Rows are best read against their neighbours. With personalRoomState 2 in a group the button
// joins and follows canJoin: it stays enabled with canStart false. With "bridgeonly" the same
// state falls back to Meet Now and stays enabled although canJoin is false. State 1 follows
// canStart, and a one-to-one chat keeps Meet Now even with state 2. For pChatMeeting both "false"
// and "0" hide the button, but only for persistent chats; the capability is compared with its
// case, so "persistentchat" does not count as one.
const ButtonCase kCases[] = {
    {.name = "one-to-one", .toolbar = host::kChatToolbarName, .conversation = {.id = 7, .participants = {"bo@x"}}},
    {.name = "one-to-one, cannot start", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 7, .participants = {"bo@x"}}, .canStart = false, .enabled = false},
    {.name = "service off", .toolbar = host::kChatToolbarName, .conversation = {.id = 7}, .serviceEnabled = false,
     .shown = false},
    {.name = "conversation id 0", .toolbar = host::kChatToolbarName, .conversation = {.id = 0}, .canJoin = false},
    {.name = "restricted conversation", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 7, .restrictedConversation = true}, .shown = false},
    {.name = "restricted session", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 7, .restrictedSession = true}, .shown = false},
    {.name = "group, room can be joined", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 8, .kind = ConversationKind::Group, .participants = {"bo@x", "cy@x"},
                      .personalRoomState = 2},
     .canStart = false, .text = u"Join in Meravo"},
    {.name = "group, room running but cannot join", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 2}, .canJoin = false,
     .text = u"Join in Meravo", .enabled = false},
    {.name = "group, room running, bridge only", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 2}, .canJoin = false,
     .confMediaType = u"bridgeonly"},
    {.name = "group, room can be started", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1}, .canStart = false,
     .enabled = false},
    {.name = "one-to-one with a running room", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 7, .personalRoomState = 2}, .canJoin = false},
    {.name = "persistent room, meetings allowed", .toolbar = host::kPersistentChatToolbarName,
     .conversation = {.id = 9, .kind = ConversationKind::PersistentChat, .personalRoomState = 2},
     .text = u"Join in Meravo"},
    {.name = "persistent room, meetings off", .toolbar = host::kPersistentChatToolbarName,
     .conversation = {.id = 9, .kind = ConversationKind::PersistentChat}, .pChatMeeting = u"false",
     .shown = false},
    {.name = "persistent capability with meetings off", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 9, .kind = ConversationKind::Group, .capabilities = {"PersistentChat"}},
     .pChatMeeting = u"0", .shown = false},
    {.name = "capability of another case", .toolbar = host::kChatToolbarName,
     .conversation = {.id = 9, .capabilities = {"persistentchat"}}, .pChatMeeting = u"false"},
};

}  // namespace

class ButtonTable : public InstantMeetingTest, public ::testing::WithParamInterface<ButtonCase> {};

// Everything the button depends on is set before the toolbar is created, so its first evaluation
// already sees the row's values. No pump follows, so the button must be right as soon as the
// fixture's chat() returns.
TEST_P(ButtonTable, ChatToolbarButtonFollowsTheTable) {
    const ButtonCase& c = GetParam();
    world().answers().set("MeetingService::isMeetingServiceEnabled", c.serviceEnabled ? 1 : 0);
    world().answers().set("MeetingSessionService::canStartMeeting", c.canStart ? 1 : 0);
    world().answers().set("MeetingSessionService::canJoinMeeting", c.canJoin ? 1 : 0);
    // A null pointer leaves the key out of the configuration altogether, which is a different case
    // from setting it to an empty value.
    if (c.pChatMeeting)
        world().config().set(u"pChatMeeting", c.pChatMeeting);
    if (c.confMediaType)
        world().config().set(u"ConfMediaType", c.confMediaType);
    signedIn();
    chat(3, c.conversation, c.toolbar);

    const host::ToolbarButton* button = meetNow(3);
    // The lookup gives null when the toolbar has no button. The assertion covers both directions,
    // and the return below is taken only by rows that expect none, before the pointer is used.
    ASSERT_EQ(button != nullptr, c.shown);
    if (!button)
        return;
    EXPECT_EQ(button->text, c.text);
    EXPECT_EQ(button->enabled, c.enabled);
    // These attributes are the same for every row: neither the conversation nor the service
    // changes them.
    EXPECT_EQ(button->pictureId, 50217);
    EXPECT_EQ(button->style, 2);
    EXPECT_EQ(button->colour, 0xFFFFFF);
    EXPECT_EQ(button->tooltip, u"");
    EXPECT_EQ(button->toolbarName, c.toolbar);
}

// Named by its case, so the test's name holds no raw bytes.
namespace {
// GoogleTest finds this through ButtonCase's own namespace, so it has to be in the unnamed one as
// well.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, ButtonTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the rest is dropped: "conversation id 0" becomes
                             // "conversationid0". Names must also be unique, so two rows may not
                             // differ in punctuation or blanks alone.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// The client is initialised but not signed in. The conversation is known and would otherwise
// qualify, so the missing sign-in is the only reason for having no button.
TEST_F(InstantMeetingTest, BeforeTheFirstSignInToolbarsGetNoButtonAndTheirUpdatesChangeNothing) {
    ASSERT_EQ(client.initialise(), S_OK);
    world().conversations().add({.id = 7, .participants = {"bo@x"}});
    client.toolbarCreated(3, host::kChatToolbarName, host::chatContext(7, {"bo@x"}));
    client.toolbarCreated(4, host::kContactCardToolbarName, host::chatContext(-1, {"bo@x"}));
    client.toolbarUpdated(3, host::chatContext(7, {"bo@x"}));
    EXPECT_EQ(meetNow(3), nullptr);
    EXPECT_EQ(meetNow(4), nullptr);
    // An empty call list says more than the null lookups: the update did not try to set a text or
    // an enabled state either.
    EXPECT_TRUE(client.toolbar().calls().empty());
}

// One toolbar is taken through a text change, a removal and a return, each set off by a different
// source: the room's notifier, a capability change and a meeting error.
TEST_F(InstantMeetingTest, AButtonFollowsTheMeetingServiceAndTheRoomAtEveryRefresh) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .participants = {"bo@x"}, .personalRoomState = 1});
    ASSERT_NE(meetNow(3), nullptr);
    EXPECT_EQ(meetNow(3)->text, u"Meet Now");

    // The room's meeting starts: its change notifier refreshes the button.
    world().conversations().setPersonalRoomState(8, 2);
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3)->text, u"Join in Meravo");

    // The service goes away: the next refresh takes the button off; it comes back with the service.
    world().answers().set("MeetingService::isMeetingServiceEnabled", 0);
    world().conversations().capabilitiesChanged();
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3), nullptr);
    world().answers().set("MeetingService::isMeetingServiceEnabled", 1);
    // Setting the answer back does not refresh anything by itself; an event has to cause the next
    // evaluation.
    events().meetingError("s1", 3);  // an error re-evaluates every button
    client.pumpUntilIdle();
    ASSERT_NE(meetNow(3), nullptr);
    // The first add came with the toolbar and the second with the returning service. The change to
    // "Join in Meravo" added nothing, since it altered the existing button in place.
    EXPECT_EQ(toolbarCalls("AddButton"), 2u);
    EXPECT_EQ(toolbarCalls("RemoveButton"), 1u);
}

TEST_F(InstantMeetingTest, AnUpdateMovesTheToolbarToItsNewConversationAndAnUnknownToolbarStaysOff) {
    signedIn();
    // Conversation 9 is restricted, so moving the toolbar to it must take the button away. It is
    // added to the service before the update names it.
    world().conversations().add({.id = 9, .restrictedSession = true});
    chat(3, {.id = 7, .participants = {"bo@x"}});
    ASSERT_NE(meetNow(3), nullptr);
    client.toolbarUpdated(3, host::chatContext(9, {}));
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3), nullptr);

    // A second created event keeps the first record and its conversation: still none.
    client.toolbarCreated(3, host::kChatToolbarName, host::chatContext(7, {"bo@x"}));
    // Had the second event replaced the record, the toolbar would be back on conversation 7 and
    // the button would show again.
    EXPECT_EQ(meetNow(3), nullptr);

    // Toolbars the controller never saw created are not taken up by an update.
    client.toolbar().shown(5, host::kChatToolbarName, host::chatContext(7, {}));
    // The host already shows toolbar 5, but no created event was sent for it. The update alone
    // must not make a record or a button.
    client.toolbarUpdated(5, host::chatContext(7, {}));
    EXPECT_EQ(meetNow(5), nullptr);
    // Nor are toolbars of other names.
    client.toolbarCreated(6, u"SomeOtherToolbar", host::chatContext(7, {}));
    EXPECT_EQ(meetNow(6), nullptr);
}

// Creation is reported twice for the same toolbar id. The count of add calls is checked because a
// lookup of the button could not tell one from two.
TEST_F(InstantMeetingTest, ASecondCreationAddsNoSecondButton) {
    signedIn();
    chat(3, {.id = 7});
    client.toolbarCreated(3, host::kChatToolbarName, host::chatContext(7, {}));
    EXPECT_EQ(toolbarCalls("AddButton"), 1u);
}

// Unlike a chat toolbar, the contact card has its button added without asking the service first:
// it appears here although the service is off from the start.
TEST_F(InstantMeetingTest, TheContactCardGetsItsButtonAtOnceAndItsStateOnlyLater) {
    world().answers().set("MeetingService::isMeetingServiceEnabled", 0);
    signedIn();
    client.toolbarCreated(4, host::kContactCardToolbarName, host::chatContext(-1, {"bo@x"}));
    ASSERT_NE(meetNow(4), nullptr);
    EXPECT_EQ(meetNow(4)->text, u"Meet Now");
    // No state was sent with the creation, so the button still has what it was added with,
    // whatever the service says.
    EXPECT_EQ(toolbarCalls("SetButtonEnabled"), 0u);
    EXPECT_EQ(toolbarCalls("SetButtonText"), 0u);

    // The service reports itself disabled: the update greys it; a capability change brings it back.
    client.toolbarUpdated(4, host::chatContext(-1, {"bo@x"}));
    // A chat toolbar would lose its button in this situation; the contact card keeps it and only
    // greys it.
    EXPECT_FALSE(meetNow(4)->enabled);
    world().answers().set("MeetingService::isMeetingServiceEnabled", 1);
    world().conversations().capabilitiesChanged();
    client.pumpUntilIdle();
    EXPECT_TRUE(meetNow(4)->enabled);
    // Both refreshes changed the enabled state alone. The contact card's text stays as it was when
    // the button was added.
    EXPECT_EQ(toolbarCalls("SetButtonText"), 0u);

    // It is forgotten when it goes, without a removal of its button.
    client.toolbarDestroyed(4);
    EXPECT_EQ(toolbarCalls("RemoveButton"), 0u);
}

// The counterpart of the contact card: here the button is removed explicitly when the toolbar
// goes.
TEST_F(InstantMeetingTest, ADestroyedChatToolbarLosesItsButtonAndItsRecord) {
    signedIn();
    chat(3, {.id = 7});
    client.toolbarDestroyed(3);
    ASSERT_EQ(toolbarCalls("RemoveButton"), 1u);
    // Capability changes reach no toolbar now.
    const size_t calls = client.toolbar().calls().size();
    world().conversations().capabilitiesChanged();
    client.pumpUntilIdle();
    // If the record had survived, this refresh would address toolbar 3 and the number of calls
    // would grow.
    EXPECT_EQ(client.toolbar().calls().size(), calls);
}

// The interface is withheld before sign-in, so the client never gets hold of it. Both kinds of
// toolbar are then created, and neither may lead to a call.
TEST_F(InstantMeetingTest, WithoutTheHostsToolbarInterfaceNoButtonCallIsMade) {
    client.runtime().withhold(IID_IKelvoToolbar);
    signedIn();
    chat(3, {.id = 7});
    client.toolbarCreated(4, host::kContactCardToolbarName, host::chatContext(-1, {}));
    EXPECT_TRUE(client.toolbar().calls().empty());
}

TEST_F(InstantMeetingTest, AfterSignOutAndSignInNewChatToolbarsGetTheirButtonsAgain) {
    signedIn();
    chat(3, {.id = 7});
    ASSERT_NE(meetNow(3), nullptr);
    ASSERT_EQ(client.signOut(), S_OK);
    EXPECT_EQ(toolbarCalls("RemoveButton"), 0u);  // the host takes its toolbars down itself
    // The host's destroyed event arrives only after the sign-out, so it must be accepted in that
    // state too.
    client.toolbarDestroyed(3);
    ASSERT_EQ(client.signIn(), S_OK);
    client.pumpUntilIdle();
    // A new id is used, so the button comes from a new record made after the second sign-in and
    // not from a leftover of toolbar 3.
    chat(5, {.id = 7});
    EXPECT_NE(meetNow(5), nullptr);
    // The toolbar interface was taken once and is given back once, at unload.
    client.signOut();
    client.stop();
    client.uninitialise();
    // The shutdown has to run in full before this is checked, since a reference may rightly be
    // held until then.
    EXPECT_TRUE(client.heldReferences().empty());
}
