// The host's conversation toolbars and windows and the framework's conversations, as the screen-sharing and
// Meet Now tests rely on them.
#include <gtest/gtest.h>

#include <memory>

#include "HostTestSupport.h"
#include "host/SelectionContexts.h"

namespace {

// Both strings are allocated here and belong to the caller, who must release them with
// SysFreeString. The tooltip is an allocated empty string, not null.
KelvoToolbarButtonStruct Button(const char16_t* text, int picture) {
    KelvoToolbarButtonStruct b;
    b.text = SysAllocString(text);
    b.pictureId = picture;
    b.tooltip = SysAllocString(u"");
    b.colour = 0xFFFFFF;
    b.style = 1;
    return b;
}

TEST(ChatStandIns, AToolbarKeepsItsButtonsUntilItGoesAndOnlyAnEnabledButtonCanBePressed) {
    host::Client client;
    host::Toolbar& toolbar = client.toolbar();
    auto context = host::chatContext(7, {"bo@corp.example"});
    // The call reports that nobody took the toolbar, yet the toolbar is recorded with the very
    // context it was given.
    EXPECT_EQ(client.toolbarCreated(3, host::kChatToolbarName, context), E_NOINTERFACE);  // no plug-in loaded
    ASSERT_NE(toolbar.toolbar(3), nullptr);
    EXPECT_EQ(toolbar.toolbar(3)->context, context);

    BSTR name = SysAllocString(host::kChatToolbarName);
    BSTR buttonName = SysAllocString(u"Share");
    KelvoToolbarButtonStruct b = Button(u"Share screen", 50360);
    toolbar.AddButton(3, name, 11, 1, buttonName, b, nullptr, 0, 0);
    // Toolbar 4 was never announced with toolbarCreated and still takes a button. It carries the
    // same button id as toolbar 3, which shows below that buttons are kept per toolbar.
    toolbar.AddButton(4, name, 11, 1, buttonName, b, nullptr, 0, 0);
    toolbar.SetButtonEnabled(3, 11, 0, FALSE);
    ASSERT_NE(toolbar.button(3, 11), nullptr);
    EXPECT_EQ(toolbar.button(3, 11)->text, u"Share screen");
    EXPECT_EQ(toolbar.button(3, 11)->pictureId, 50360);
    EXPECT_FALSE(toolbar.button(3, 11)->enabled);
    EXPECT_FALSE(client.pressToolbarButton(3, 11));
    // Pressing fails for an absent button, 12, just as it does for the disabled 11.
    EXPECT_FALSE(client.pressToolbarButton(3, 12));
    // Two additions and one disabling make three. Creating the toolbar and the failed presses are
    // not logged as calls.
    ASSERT_EQ(toolbar.calls().size(), 3u);
    EXPECT_EQ(toolbar.calls()[2].operation, "SetButtonEnabled");

    client.toolbarDestroyed(3);
    EXPECT_EQ(toolbar.toolbar(3), nullptr);
    EXPECT_TRUE(toolbar.buttonsOf(3).empty());
    // Destroying toolbar 3 takes its own buttons and leaves the one on toolbar 4.
    EXPECT_EQ(toolbar.buttonsOf(4).size(), 1u);
    SysFreeString(b.text);
    SysFreeString(b.tooltip);
    SysFreeString(name);
    SysFreeString(buttonName);
}

TEST(ChatStandIns, ChatContextsCarryTheConversationIdAndOneItemPerParticipant) {
    auto context = host::chatContext(42, {"a@x", "b@x"});
    ATL::CComBSTR key(u"IntegratedConversationId");
    ASSERT_NE(context->GetProperty(key), nullptr);
    // The number 42 is stored as decimal text, so a reader has to parse it.
    EXPECT_EQ(std::u16string(context->GetProperty(key)), u"42");
    ASSERT_EQ(context->items.size(), 2u);
    EXPECT_EQ(std::u16string(context->items[1]->field3), u"b@x");
    // The id -1 stands for no conversation: the property is absent altogether, not the text "-1".
    EXPECT_EQ(host::chatContext(-1, {})->GetProperty(key), nullptr);
}

TEST(ChatStandIns, ConversationsAnswerByKindAndTellObserversOfRemovalAndCapabilities) {
    host::Client client;
    fw::World& world = client.framework();
    world.conversations().add({.id = 1, .participants = {"bo@x"}});
    world.conversations().add({.id = 2, .kind = fw::ConversationKind::Group, .participants = {"bo@x", "cy@x"}});
    world.conversations().add({.id = 3, .kind = fw::ConversationKind::PersistentChat, .restrictedSession = true,
                               .personalRoomState = 2});

    // getService fills a pointer to the base service type, so each result is cast down to the
    // interface asked for by name. The variable is reused, which is fine because each cast pointer
    // holds its own share.
    std::shared_ptr<RQFSolvane::SolvaneService> found;
    world.serviceFactory().getService(found, RQFSolvane::ConversationService::typeName());
    auto conversations = std::dynamic_pointer_cast<RQFSolvane::ConversationService>(found);
    world.serviceFactory().getService(found, RQFSolvane::InstantMessageConversationService::typeName());
    auto chats = std::dynamic_pointer_cast<RQFSolvane::InstantMessageConversationService>(found);
    ASSERT_TRUE(conversations && chats);

    // For an unknown id this service returns an expired weak pointer, while the chat service below
    // returns a plain null.
    EXPECT_TRUE(conversations->getConversationById(9).expired());
    auto room = conversations->getConversationById(3).lock();
    ASSERT_TRUE(room);
    EXPECT_EQ(*room->getCapabilities(), std::vector<std::string>{"PersistentChat"});
    // A conversation without capabilities has an empty list, not a null one.
    EXPECT_TRUE(conversations->getConversationById(1).lock()->getCapabilities()->empty());
    EXPECT_EQ(chats->getConversationById(2)->getType(), 1);
    EXPECT_EQ(chats->getConversationById(1)->getType(), 0);
    EXPECT_EQ(chats->getConversationById(9), nullptr);
    // Conversation 3 was added with restrictedSession alone, so it has a restricted session but no
    // restricted conversation.
    EXPECT_EQ(chats->getRestrictedConversation(3), nullptr);
    EXPECT_NE(chats->getRestrictedSession(3), nullptr);

    auto personal = room->getPersonalRoomMeeting();
    EXPECT_EQ(personal->getState(), 2);
    int changes = 0;
    auto subscription = personal->getChangeNotifier()->subscribe([&] { ++changes; });
    world.conversations().setPersonalRoomState(3, 1);
    // The change is checked after the queue has run, so callers must pump before they rely on the
    // callback.
    client.pumpUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(personal->getState(), 1);
    // The store can end a subscription from its side; the subscriber learns of it by finding its
    // handle expired.
    world.conversations().expirePersonalRoomSubscriptions(3);
    EXPECT_TRUE(subscription.expired());

    // Records the ids of removed conversations and counts capability changes; the other callbacks
    // do nothing.
    struct Observer : RQFSolvane::ConversationServiceObserver {
        std::vector<std::string> removed;
        int capabilityChanges = 0;
        void OnConversationsRemoved(std::shared_ptr<RQFSolvane::ConversationService>,
                                    std::shared_ptr<RQFSolvane::ConversationList> list) override {
            for (auto& c : *list)
                removed.push_back(c->getId());
        }
        void OnConversationsAdded(std::shared_ptr<RQFSolvane::ConversationService>,
                                  std::shared_ptr<RQFSolvane::ConversationList>) override {}
        void OnConversationActivated(std::shared_ptr<RQFSolvane::Conversation>) override {}
        void OnConversationStateChanged(std::shared_ptr<RQFSolvane::Conversation>) override {}
        void OnParticipantsChanged(std::shared_ptr<RQFSolvane::Conversation>) override {}
        void OnPersonalRoomChanged(std::shared_ptr<RQFSolvane::Conversation>) override {}
        void OnCapabilitiesChanged() override { ++capabilityChanges; }
        void OnServiceStateChanged(std::shared_ptr<RQFSolvane::SolvaneService>) override {}
        void OnBusinessObjectChanged(std::shared_ptr<RQFSolvane::SolvaneBusinessObject>,
                                     std::shared_ptr<std::vector<std::string>>) override {}
        void OnBusinessObjectRemoved(std::shared_ptr<RQFSolvane::SolvaneBusinessObject>) override {}
    };
    auto observer = std::make_shared<Observer>();
    conversations->addObserver(observer);
    // Adding the same observer again has no effect. Were it held twice, the one removal below
    // would be recorded twice.
    conversations->addObserver(observer);
    EXPECT_EQ(world.conversations().observerCount(), 1u);
    world.conversations().remove(2);
    world.conversations().capabilitiesChanged();
    client.pumpUntilIdle();
    // Observers see the conversation's text identity, not the number 2 it was added under.
    EXPECT_EQ(observer->removed, std::vector<std::string>{fw::ConversationStore::identity(2)});
    EXPECT_EQ(observer->capabilityChanges, 1);
    EXPECT_TRUE(conversations->getConversationById(2).expired());
    // One removal is enough despite the two additions: the next capability change leaves the count
    // at 1.
    conversations->removeObserver(observer);
    world.conversations().capabilitiesChanged();
    client.pumpUntilIdle();
    EXPECT_EQ(observer->capabilityChanges, 1);
}

}  // namespace
