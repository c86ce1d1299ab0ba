// The Meetings tab's contact look-ups.
#include "BindingFixture.h"

TEST_F(BindingTest, ContactManagerBeforeTheFactoryAnswersDefaults) {
    world.contacts().add({.uri = "bo@corp", .email = "bo@mail.example", .displayName = "Bo"});
    CContactMgr* contacts = CContactMgr::GetInstance();
    EXPECT_EQ(contacts->GetContactByUri(u"bo@corp"), nullptr);
    EXPECT_EQ(contacts->GetContactByEmail(u"bo@mail.example"), nullptr);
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
    EXPECT_EQ(contacts->GetContactByUri(u"bo@corp"), contacts->GetContactByEmail(u"bo@mail.example"));
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"bo@mail.example"), u"Bö Li");
    EXPECT_EQ(contacts->GetDisplayNameByEmail(u"stranger@mail.example"), u"stranger@mail.example");
    EXPECT_EQ(contacts->GetContactPresence(u"bo@corp"), 2);
    EXPECT_EQ(contacts->GetContactPresence(u"ghost@corp"), 3);
    EXPECT_EQ(contacts->GetContactPresence(u"stranger@corp"), 3);
    EXPECT_TRUE(logged(u"GetContact() FindOrCreateContactByUri [bo@corp]"));
    EXPECT_TRUE(logged(u"GetContact() FindOrCreateContactByEmailAddress [bo@mail.example]"));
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
    world.offerService(RQFSolvane::ContactService::typeName());
    EXPECT_NE(CContactMgr::GetInstance()->GetContactByUri(u"bo@corp"), nullptr);
}

TEST_F(BindingTest, OwnNameFromTheAccountOfTheModesType) {
    world.account(1200, "ana.dpl");
    world.account(1201, "ana");
    connect();
    world.config().set(u"PresenceServerType", u"Meravo");
    EXPECT_EQ(CContactMgr::GetInstance()->GetSelfUserName(), u"ana");
    world.config().set(u"IsEnforceDplModeForMeetingService", u"true");
    EXPECT_EQ(CContactMgr::GetInstance()->GetSelfUserName(), u"ana.dpl");
    EXPECT_EQ(world.calls().last("getAccount"), "1200");
    world.removeAccount(1200);
    EXPECT_EQ(CContactMgr::GetInstance()->GetSelfUserName(), u"");
}
