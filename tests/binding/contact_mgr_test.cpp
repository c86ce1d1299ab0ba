// The Meetings tab's contact look-ups.
#include "BindingFixture.h"

TEST_F(BindingTest, ContactManagerBeforeTheFactoryAnswersDefaults) {
    // The contact exists in the world, so the default answers below come from the missing factory
    // and not from a failed look-up.
    world.contacts().add({.uri = "bo@corp", .email = "bo@mail.example", .displayName = "Bo"});
    CContactMgr* contacts = CContactMgr::GetInstance();
    EXPECT_EQ(contacts->GetContactByUri(u"bo@corp"), nullptr);
    EXPECT_EQ(contacts->GetContactByEmail(u"bo@mail.example"), nullptr);
    // Without a contact the email address itself is the display name, so callers have something to
    // show.
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"bo@mail.example"), u"bo@mail.example");
    EXPECT_EQ(contacts->GetContactPresence(u"bo@corp"), 3);
    EXPECT_EQ(contacts->GetSelfAccount(), nullptr);
    EXPECT_EQ(contacts->GetSelfUserName(), u"");
    EXPECT_EQ(world.calls().all().size(), 0u);
}

TEST_F(BindingTest, ContactManagerLooksUpByAddressAndEmail) {
    world.contacts().add({.uri = "bo@corp", .email = "bo@mail.example", .displayName = "Bö Li", .presence = 2});
    world.contacts().add({.uri = "ghost@corp", .hasPresence = false});
    connect();
    CContactMgr* contacts = CContactMgr::GetInstance();
    ASSERT_NE(contacts->GetContactByUri(u"bo@corp"), nullptr);
    // The address and the email lead to one and the same contact object.
    EXPECT_EQ(contacts->GetContactByUri(u"bo@corp"), contacts->GetContactByEmail(u"bo@mail.example"));
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"bo@mail.example"), u"Bö Li");
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"stranger@mail.example"), u"stranger@mail.example");
    EXPECT_EQ(contacts->GetContactPresence(u"bo@corp"), 2);
    // 3 is the answer when there is no presence to read, be it a contact without one or an unknown
    // address.
    EXPECT_EQ(contacts->GetContactPresence(u"ghost@corp"), 3);
    EXPECT_EQ(contacts->GetContactPresence(u"stranger@corp"), 3);
    EXPECT_TRUE(logged(u"GetContact() FindOrCreateContactByUri [bo@corp]"));
    EXPECT_TRUE(logged(u"GetContact() FindOrCreateContactByEmailAddress [bo@mail.example]"));
    // Each look-up line must name the same source, whichever look-up wrote it; lines without
    // GetContact() are passed over.
    for (const auto& line : client.logLines()) {
        if (line.text.find(u"GetContact()") != std::u16string::npos) {
            EXPECT_EQ(line.sourceFile, "MeetingTab/ContactMgr");
        }
    }
}

TEST_F(BindingTest, ContactServiceAppearingLaterIsFetchedByTheNextCall) {
    world.contacts().add({.uri = "bo@corp"});
    world.withdrawService(RQFSolvane::ContactService::typeName());
    connect();
    EXPECT_EQ(CContactMgr::GetInstance()->GetContactByUri(u"bo@corp"), nullptr);
    // The null answer was not kept: the manager asks its factory again, with no second connect().
    world.offerService(RQFSolvane::ContactService::typeName());
    EXPECT_NE(CContactMgr::GetInstance()->GetContactByUri(u"bo@corp"), nullptr);
}

TEST_F(BindingTest, OwnNameFromTheAccountOfTheModesType) {
    world.account(1200, "ana.dpl");
    world.account(1201, "ana");
    connect();
    world.config().set(u"PresenceServerType", u"Meravo");
    EXPECT_EQ(CContactMgr::GetInstance()->GetSelfUserName(), u"ana");
    // PresenceServerType stays Meravo, so this key takes precedence: the name moves from account
    // 1201 to 1200. The mode is read at each call, without a new connect().
    world.config().set(u"IsEnforceDplModeForMeetingService", u"true");
    EXPECT_EQ(CContactMgr::GetInstance()->GetSelfUserName(), u"ana.dpl");
    EXPECT_EQ(world.calls().last("getAccount"), "1200");
    world.removeAccount(1200);
    // Account 1201 still exists, but there is no fallback to it.
    EXPECT_EQ(CContactMgr::GetInstance()->GetSelfUserName(), u"");
}

// A second initialisation with another framework's factory: every process-wide object looks there next, and what
// it registered with the first framework is given back.
TEST_F(BindingTest, AReplacedFactoryIsWhereEveryBindingLooksNext) {
    world.contacts().add({.uri = "bo@corp", .email = "bo@mail.example", .displayName = "Bo Old"});
    world.config().set(u"CalendarIntegrationType", u"2");
    connect();
    CContactMgr* contacts = CContactMgr::GetInstance();
    CInstantMessageMgr* im = CInstantMessageMgr::GetInstance();
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"bo@mail.example"), u"Bo Old");
    EXPECT_EQ(provider()->getCalendarIntegrationType(), 2);
    // Puts the holder and the message manager to use on the first framework, so that the switch
    // has registrations to give back.
    holder()->Start();
    EXPECT_TRUE(im->SendImCmd(u"bo@corp", 142, u"x", u"", u""));

    // As a local, other is destroyed before the fixture's own world, while the process-wide
    // objects live on; hence the releases at the end.
    fw::World other;
    other.contacts().add({.uri = "bo@corp", .email = "bo@mail.example", .displayName = "Bo New"});
    other.config().set(u"CalendarIntegrationType", u"3");
    RQFSolvane::ServiceFactory* factory = &other.serviceFactory();
    provider()->SetServiceFactory(factory);
    holder()->SetServiceFactory(factory);
    im->SetServiceFactory(factory);
    contacts->SetServiceFactory(factory);

    EXPECT_EQ(world.meetingService().tqrCallbacks().size(), 0u);
    EXPECT_EQ(world.calls().count("removeInstantMessageCommandReceivedCallback"), 1u);
    // The same email gives the new name, so a contact found through the first factory must not be
    // reused after the switch.
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"bo@mail.example"), u"Bo New");
    EXPECT_EQ(provider()->getCalendarIntegrationType(), 3);
    holder()->Start();
    EXPECT_EQ(other.calls().count("MeetingService::start"), 1u);
    EXPECT_TRUE(im->SendImCmd(u"bo@corp", 143, u"y", u"", u""));
    // One command in each world: the second went out through the new factory alone.
    EXPECT_EQ(other.instantMessages().sent().size(), 1u);
    EXPECT_EQ(world.instantMessages().sent().size(), 1u);
    // Given back before the other framework goes, as the unload does.
    holder()->Release();
    im->UnregisterImCmdCallback();
    provider()->ResetToDefaults();
    contacts->SetServiceFactory(nullptr);
}
