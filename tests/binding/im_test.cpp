// Instant-message commands, capabilities and policies.
#include "BindingFixture.h"

namespace {

// Fills every text field and leaves only the type open, because the type is what the receiver's
// filter looks at.
RQFSolvane::InstantMessageCommand Command(int type) {
    return {.from = "host@corp", .to = "ana@corp", .type = type, .payload = "<remindInfo/>", .plainText = "t",
            .htmlBody = "<b>t</b>"};
}

// Start of the line the receiver logs per accepted command. Counting lines with this text counts
// deliveries, so changing the log text breaks these tests.
const char16_t kReceived[] = u"CInstantMessageCallback::onInstantMessageCommandReceived type=";

}  // namespace

TEST_F(BindingTest, SendPassesAddressTypePayloadHtmlAndTextInThatOrderAsUtf8) {
    connect();
    // The html comes before the plain text here. Both are strings, so swapping them would compile,
    // which is why each gets a distinct value that is checked in its own field below.
    EXPECT_TRUE(CInstantMessageMgr::GetInstance()->SendImCmd(u"bö@corp", 142, u"<remindInfo>é</remindInfo>",
                                                             u"<p>html</p>", u"plain"));
    auto sent = world.instantMessages().sent();
    ASSERT_EQ(sent.size(), 1u);
    // The UTF-16 letter ö becomes the two bytes C3 B6. The address and the payload each carry a
    // non-ASCII letter, since each is converted separately.
    EXPECT_EQ(sent[0].address, "b\xC3\xB6@corp");
    EXPECT_EQ(sent[0].type, 142);
    EXPECT_EQ(sent[0].payload, "<remindInfo>\xC3\xA9</remindInfo>");
    EXPECT_EQ(sent[0].htmlBody, "<p>html</p>");
    EXPECT_EQ(sent[0].plainText, "plain");
}

TEST_F(BindingTest, SendWithoutFactoryOrServiceSendsNothing) {
    // Nothing has been connected yet, so this covers the missing factory; the call after connect
    // covers a factory without the service.
    EXPECT_FALSE(CInstantMessageMgr::GetInstance()->SendImCmd(u"bo@corp", 143, u"x", u"", u""));
    world.withdrawService(RQFSolvane::InstantMessageConversationService::typeName());
    connect();
    EXPECT_FALSE(CInstantMessageMgr::GetInstance()->SendImCmd(u"bo@corp", 143, u"x", u"", u""));
    EXPECT_TRUE(world.instantMessages().sent().empty());
    // Once the service appears, the next request fetches it and registers the receiver.
    world.offerService(RQFSolvane::InstantMessageConversationService::typeName());
    EXPECT_TRUE(CInstantMessageMgr::GetInstance()->SendImCmd(u"bo@corp", 143, u"x", u"", u""));
    // Exactly one registration carrying both types, although three sends were tried, and made by
    // the same send that found the service.
    EXPECT_EQ(world.instantMessages().registrations(), (std::vector<std::vector<int>>{{142, 143}}));
}

TEST_F(BindingTest, ReceiverIsRegisteredOnceForBothTypes) {
    connect();
    CInstantMessageMgr* im = CInstantMessageMgr::GetInstance();
    // The first send fetches the service and registers; a second sign-in's readiness asks again.
    im->SendImCmd(u"bo@corp", 142, u"x", u"", u"");
    // Both calls ask again for something the send already did; the count below must stay at one.
    im->GetInstantMessageService();
    im->RegisterImCmdCallback();
    EXPECT_EQ(world.calls().count("addInstantMessageCommandReceivedCallback"), 1u);
    EXPECT_EQ(world.calls().last("addInstantMessageCommandReceivedCallback"), "142,143");
}

TEST_F(BindingTest, DeliveredCommandsReachTheReceiverOnlyWhileSignedInAndNeverAfterUnload) {
    connect();
    CInstantMessageMgr* im = CInstantMessageMgr::GetInstance();
    // Fetching the service is what registers the receiver here; no send is needed.
    im->GetInstantMessageService();
    auto& messages = world.instantMessages();

    // Dropped and not kept for later: the total after sign-in is 2 and does not include this
    // command.
    messages.deliver(Command(142));  // before sign-in: dropped
    client.pumpUntilIdle();
    EXPECT_EQ(loggedCount(kReceived), 0u);

    // Sign-in only opens the gate in the receiver; the registration stays as it was.
    im->SetSignedIn(true);
    messages.deliver(Command(142));
    messages.deliver(Command(143));
    messages.deliver(Command(150));  // a type the receiver did not ask for
    client.pumpUntilIdle();
    EXPECT_TRUE(logged(u"type=142 from=host@corp"));
    EXPECT_TRUE(logged(u"type=143 from=host@corp"));
    // Three commands were delivered but 150 is not in the registered list, so two lines are
    // logged.
    EXPECT_EQ(loggedCount(kReceived), 2u);

    im->SetSignedIn(false);
    messages.deliver(Command(143));
    client.pumpUntilIdle();
    EXPECT_EQ(loggedCount(kReceived), 2u);

    // A command already on its way when the module unloads is not delivered either.
    im->SetSignedIn(true);
    // Only queued at this point. Unregistering before the loop is pumped must cancel it even
    // though the user is signed in, so the count stays at 2.
    messages.deliver(Command(142));
    im->UnregisterImCmdCallback();
    client.pumpUntilIdle();
    EXPECT_EQ(loggedCount(kReceived), 2u);
    EXPECT_TRUE(messages.registrations().empty());
    EXPECT_EQ(world.calls().count("removeInstantMessageCommandReceivedCallback"), 1u);
}

TEST_F(BindingTest, CapabilityAndPolicyAnswersPerAddress) {
    // No factory yet, so all three questions must answer false.
    EXPECT_FALSE(CCapabilityHelper::GetInstance()->HasCapability(u"bo@corp"));
    EXPECT_FALSE(CPolicyHelper::GetInstance()->QueryContactPolicy(u"bo@corp"));
    EXPECT_FALSE(CPolicyHelper::GetInstance()->QueryContactPolicyFlag(u"bo@corp"));

    world.presence().setCapability("bo@corp", 26, true);
    // The helper asks for policy 0, and the stored value 1 makes the answer false for cy. For bo
    // nothing is stored and the answer is true, while the policy flag checked below is false when
    // nothing is stored.
    world.presence().setPolicy("cy@corp", 0, 1);
    world.presence().setPolicyFlag("bo@corp", true);
    connect();
    EXPECT_TRUE(CCapabilityHelper::GetInstance()->HasCapability(u"bo@corp"));
    EXPECT_FALSE(CCapabilityHelper::GetInstance()->HasCapability(u"cy@corp"));
    // Shows that the capability number 26 and the address both reach the framework, so a false
    // answer comes from there and not from an early return.
    EXPECT_EQ(world.calls().last("hasCapability"), "26, cy@corp");
    EXPECT_TRUE(CPolicyHelper::GetInstance()->QueryContactPolicy(u"bo@corp"));
    EXPECT_FALSE(CPolicyHelper::GetInstance()->QueryContactPolicy(u"cy@corp"));
    EXPECT_EQ(world.calls().last("getContactPolicy"), "0, cy@corp");
    EXPECT_TRUE(CPolicyHelper::GetInstance()->QueryContactPolicyFlag(u"bo@corp"));
    EXPECT_FALSE(CPolicyHelper::GetInstance()->QueryContactPolicyFlag(u"cy@corp"));

    // The capability and the flag for bo were true just before, so the false answers show that
    // earlier results are not reused once the service is gone.
    world.withdrawService(RQFSolvane::PresenceService::typeName());
    EXPECT_FALSE(CCapabilityHelper::GetInstance()->HasCapability(u"bo@corp"));
    EXPECT_FALSE(CPolicyHelper::GetInstance()->QueryContactPolicyFlag(u"bo@corp"));
}

TEST_F(BindingTest, EscapedAddressComesBackPlain) {
    // The doubled backslash is C++ escaping: the text holds \40, which stands for the @ inside the
    // name. The real @ before chat stays as it is.
    EXPECT_EQ(CBuddyListMgr::GetInstance()->UnescapeJid(u"bo\\40corp.example@chat"), u"bo@corp.example@chat");
}
