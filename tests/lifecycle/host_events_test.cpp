// Interface lookup with the meetings gate, and the host's events as the plug-in object routes them.
#include "MenuHost.h"
#include "lifecycle_fixture.h"

namespace lifecycle_test {
namespace {

using host::ComPtr;

struct Face {
    const char* name;
    IID iid;
    // True when the face is answered only while the gate is open. On the IKelvoHub row the value
    // has no effect, because expectTable expects a refusal there in both states.
    bool gated;
};

// A new face on the plug-in object needs a row here, or neither gate state is checked for it. The
// options window id is listed apart from the tab id because both must be answered.
const Face kFaces[] = {
    {"IKelvoOptionsWindowTab", IID_IKelvoOptionsWindowTab, false},
    {"options window id", IID_IKelvoOptionsWindow, false},
    {"IUnknown", IID_IUnknown, false},
    {"IKelvoPlugin", IID_IKelvoPlugin, false},
    {"IKelvoHubEvents", IID_IKelvoHubEvents, false},
    {"IKelvoShellMenuEvents", IID_IKelvoShellMenuEvents, false},
    {"IKelvoToolbarEvents", IID_IKelvoToolbarEvents, true},
    {"IKelvoShellMenu", IID_IKelvoShellMenu, true},
    {"IKelvoSearchAreaEvents", IID_IKelvoSearchAreaEvents, true},
    {"IKelvoIntegratedConversationWindowEvents", IID_IKelvoIntegratedConversationWindowEvents, true},
    {"IKelvoHub (not the plug-in's)", IID_IKelvoHub, true},
};

// Works out the expected answer for each row from the gate state. With the gate closed,
// IKelvoToolbarEvents is gated, so E_NOINTERFACE and a null pointer are expected, while
// IKelvoHubEvents is not gated and must still give S_OK.
void expectTable(host::Client& client, bool gateOpen) {
    for (const Face& f : kFaces) {
        // Starts as a non-null value so that a refusal has to write null itself; a lookup that
        // left the pointer alone would fail the null check below.
        void* p = reinterpret_cast<void*>(1);
        HRESULT hr = client.plugin()->QueryInterface(f.iid, &p);
        // The hub belongs to the host, so asking the plug-in for it must fail whatever the gate
        // says; this test comes before the gate rule.
        const bool expected = IsEqualIID(f.iid, IID_IKelvoHub) ? false : (!f.gated || gateOpen);
        EXPECT_EQ(hr, expected ? S_OK : E_NOINTERFACE) << f.name;
        EXPECT_EQ(p != nullptr, expected) << f.name;
        // A successful lookup adds a reference, which is given back here so that the table run
        // leaves the object's count as it was.
        if (p)
            static_cast<IUnknown*>(p)->Release();
    }
}

TEST_F(LifecycleTest, QueryInterfaceAnswersTheTableWithTheGateOpen) {
    ASSERT_EQ(client.initialise(), S_OK);
    expectTable(client, true);
    // The options-window id gives the options-window-tab face, and a face counts one reference on the object.
    auto tab = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindow);
    auto sameTab = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab.get(), sameTab.get());
    auto unknown = client.query<IUnknown>(IID_IUnknown);
    // COM identity: asking for IUnknown must give the same pointer as the object itself, or
    // callers could not tell whether two faces share one object.
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(client.plugin()));
    // AddRef returns the new count, so an AddRef and Release pair reads it without changing it.
    // With n references, before is n + 1; dropping tab leaves n - 1, and the second reading gives
    // n, which is before - 1. The other pointers are held at both readings and cancel out.
    const ULONG before = client.plugin()->AddRef();
    client.plugin()->Release();
    tab.reset();
    const ULONG after = client.plugin()->AddRef();
    client.plugin()->Release();
    EXPECT_EQ(after, before - 1);
}

// The settings are written before initialise so that the plug-in reads them closed. The IKelvoHub
// row is refused here too, but that is no effect of the gate.
TEST_F(LifecycleTest, QueryInterfaceRefusesTheFourGatedFacesWhileTheGateIsClosed) {
    closeGate();
    ASSERT_EQ(client.initialise(), S_OK);
    expectTable(client, false);
}

// The configuration is left alone here, so the missing meeting service is enough by itself to
// close the gate.
TEST_F(LifecycleTest, WithoutTheMeetingServiceTheGateIsClosed) {
    world().withdrawService("class RQFSolvane::MeetingService");
    ASSERT_EQ(client.initialise(), S_OK);
    expectTable(client, false);
}

// An id of 0 counts as no hub yet. Reports of 5 then 7 keep 5, while 0 then 7 keep 7, because the
// zero does not take the place.
TEST_F(LifecycleTest, TheFirstHubWithANonZeroIdIsKept) {
    struct Case {
        std::vector<LONG> reported;
        LONG kept;
    };
    for (const Case& c : {Case{{5, 7}, 5}, Case{{0, 7}, 7}}) {
        // Each case gets its own client, because the first kept id would otherwise decide the
        // second case as well.
        host::Client other;
        ASSERT_PLUGIN_LOADED(other);
        ASSERT_EQ(other.initialise(), S_OK);
        for (LONG id : c.reported)
            ASSERT_EQ(other.hubLoaded(id), S_OK);
        ASSERT_EQ(other.signIn(), S_OK);
        // The kept id is seen through the tab that sign-in adds, so there must be exactly one
        // before its hub id is read.
        ASSERT_EQ(other.hub().added().size(), 1u);
        EXPECT_EQ(other.hub().added()[0].hubId, c.kept);
        // The closing steps run in their usual order before other is destroyed at the end of the
        // round.
        other.signOut();
        other.stop();
        other.uninitialise();
    }
}

// Creating the tab a second time must put a child window into the new parent and size it to that
// parent's whole client area.
TEST_F(LifecycleTest, ASecondTabCreationReusesThePanelAndFillsTheNewParent) {
    signedIn(5);
    ASSERT_EQ(client.tabCreated(), 1);
    HWND first = client.hub().tabs().at(pluginId()).parent;
    HWND panel = GetWindow(first, GW_CHILD);
    ASSERT_TRUE(panel);

    // The host drops the tab's window; the next sign-in shows the tab again in a new one.
    ASSERT_EQ(client.signIn(), S_OK);
    ASSERT_EQ(client.tabCreated(), 1);
    HWND second = client.hub().tabs().at(pluginId()).parent;
    // If both sign-ins gave the same window, the size checks below would pass on the first layout
    // and prove nothing about the second.
    ASSERT_NE(second, first);
    HWND again = GetWindow(second, GW_CHILD);
    ASSERT_TRUE(again);
    RECT parentRect{}, panelRect{};
    GetClientRect(second, &parentRect);
    GetClientRect(again, &panelRect);
    // Only width and height are compared, as right minus left and bottom minus top, so the check
    // does not depend on where the panel sits.
    EXPECT_EQ(panelRect.right - panelRect.left, parentRect.right - parentRect.left);
    EXPECT_EQ(panelRect.bottom - panelRect.top, parentRect.bottom - parentRect.top);
}

// The events interface is called directly here so that the test can choose the plug-in id and the
// window handle itself.
TEST_F(LifecycleTest, TabCreationForAnotherPluginOrANonWindowDoesNothing) {
    signedIn(5);
    auto events = client.query<IKelvoHubEvents>(IID_IKelvoHubEvents);
    HWND parent = client.hub().window();
    // The window is real but the id belongs to someone else, so only the id check can stop a panel
    // from appearing in it.
    EXPECT_EQ(events->onHubTabCreated(pluginId() + 100, 0, parent), S_OK);
    // The id is right this time and the handle names no window. The answer is still S_OK, so the
    // proof lies in the absence of a child window and of a menu registration.
    EXPECT_EQ(events->onHubTabCreated(pluginId(), 0, reinterpret_cast<HWND>(0x7777)), S_OK);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    // Tab creation also registers the pop-up menu with the host, so an empty record shows that
    // neither call got that far.
    EXPECT_TRUE(client.shellMenuEvents().events().empty());
}

TEST_F(LifecycleTest, TheTabRegistersThePopupMenuAndTheFirstShellMenuBecomesTheMainMenu) {
    closeGate();
    ASSERT_EQ(client.initialise(), S_OK);
    auto menuEvents = client.query<IKelvoShellMenuEvents>(IID_IKelvoShellMenuEvents);
    ASSERT_TRUE(menuEvents);
    BSTR main = SysAllocString(u"MainMenu");
    BSTR other = SysAllocString(u"ContactMenu");
    // Recorded even while the gate is closed.
    EXPECT_EQ(menuEvents->onMenuCreated(77, main, nullptr), S_OK);
    // A second menu follows so that the test can tell whether the first one, 77, keeps its place.
    EXPECT_EQ(menuEvents->onMenuCreated(78, other, nullptr), S_OK);
    // Unloading makes the next initialise read the settings afresh. The object itself lives on, so
    // menuEvents stays usable and the recorded menu id must survive.
    ASSERT_EQ(client.uninitialise(), S_OK);

    // Meetings come on; the same object is initialised again and the tab created.
    world().config().unset(u"Meetings_Enabled");
    world().config().unset(u"CalendarIntegrationType");
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.hubLoaded(5), S_OK);
    ASSERT_EQ(client.signIn(), S_OK);
    ASSERT_EQ(client.tabCreated(), 1);

    // Menus 77 and 78 were announced to the plug-in, not by it, so the only entry here is the
    // plug-in's own pop-up.
    ASSERT_EQ(client.shellMenuEvents().events().size(), 1u);
    const host::ShellMenuEvent& registered = client.shellMenuEvents().events()[0];
    EXPECT_EQ(registered.operation, "onMenuCreated");
    EXPECT_EQ(registered.menuName, u"MeetingMenu");
    EXPECT_TRUE(registered.hasContext);
    // The id told to the host must lead back to a live menu object, since later requests for the
    // pop-up carry only that id.
    EXPECT_NE(MenuHost::Find(registered.menuId), nullptr);

    // The main menu is 77: opening it adds the hub items; any other menu gets the contact items, none without a
    // contact.
    EXPECT_EQ(menuEvents->onMenuShowing(77, main, nullptr), S_OK);
    EXPECT_GE(itemsOf(77), 5u);  // six outside DPL mode
    EXPECT_EQ(menuEvents->onMenuShowing(78, other, nullptr), S_OK);
    EXPECT_EQ(itemsOf(78), 0u);
    // Closing a host menu takes the eight items out of it.
    EXPECT_EQ(menuEvents->onMenuClosed(78), S_OK);
    // Menu 78 held none of the items, yet eight removals are recorded: closing asks for each
    // removal without checking whether the item was added.
    EXPECT_EQ(client.shellMenu().removals(), 8u);
    // The strings belong to the test, which frees them only after the last call that passes them.
    SysFreeString(main);
    SysFreeString(other);
}

// The first menu the host announces is its main menu, even when it came while the gate was closed and another menu
// came after the gate opened: the tab's menu takes the recorded one.
TEST_F(LifecycleTest, TheMenuTakesTheFirstRecordedShellMenuWhenTheTabIsCreated) {
    world().withdrawService("class RQFSolvane::MeetingService");
    ASSERT_EQ(client.initialise(), S_OK);
    auto menuEvents = client.query<IKelvoShellMenuEvents>(IID_IKelvoShellMenuEvents);
    ASSERT_TRUE(menuEvents);
    BSTR main = SysAllocString(u"MainMenu");
    BSTR other = SysAllocString(u"ContactMenu");
    EXPECT_EQ(menuEvents->onMenuCreated(77, main, nullptr), S_OK);

    // The service returns without another initialise, so the gate has to open on the running
    // object.
    world().offerService("class RQFSolvane::MeetingService");
    // This menu arrives with the gate already open and must still not displace 77, which was
    // recorded first.
    EXPECT_EQ(menuEvents->onMenuCreated(78, other, nullptr), S_OK);
    ASSERT_EQ(client.hubLoaded(5), S_OK);
    ASSERT_EQ(client.signIn(), S_OK);
    ASSERT_EQ(client.tabCreated(), 1);

    EXPECT_EQ(menuEvents->onMenuShowing(77, main, nullptr), S_OK);
    EXPECT_GE(itemsOf(77), 5u);  // six outside DPL mode
    EXPECT_EQ(itemsOf(78), 0u);
    SysFreeString(main);
    SysFreeString(other);
}

// A request reaches the pop-up only when both the menu id and the parent name fit. The refused
// ones also answer S_OK, so the test looks at the menu's items instead of the result.
TEST_F(LifecycleTest, PopupMenuRequestsReachItsMenuHostWithTheFlagsReversed) {
    signedIn(5);
    ASSERT_EQ(client.tabCreated(), 1);
    // The host learns the pop-up's id from its registration, and the test takes it from the same
    // place.
    const LONG popupId = client.shellMenuEvents().events().at(0).menuId;
    const MenuHost* popup = MenuHost::Find(popupId);
    ASSERT_NE(popup, nullptr);
    auto menu = client.query<IKelvoShellMenu>(IID_IKelvoShellMenu);
    ASSERT_TRUE(menu);

    BSTR parent = SysAllocString(u"MeetingContextMenu");
    BSTR elsewhere = SysAllocString(u"SomeOtherMenu");
    BSTR name = SysAllocString(u"Extra");
    BSTR text = SysAllocString(u"Extra item");
    BSTR renamed = SysAllocString(u"Renamed");
    // Of these three, 901 fits on both counts, 902 names another parent and 903 carries another
    // menu id, so one item is left.
    EXPECT_EQ(menu->addUpdateMenuItem(popupId, nullptr, 901, name, text, 0, TRUE, parent, nullptr, 3), S_OK);
    EXPECT_EQ(menu->addUpdateMenuItem(popupId, nullptr, 902, name, text, 0, TRUE, elsewhere, nullptr, 4), S_OK);
    EXPECT_EQ(menu->addUpdateMenuItem(popupId + 1, nullptr, 903, name, text, 0, TRUE, parent, nullptr, 5), S_OK);
    ASSERT_EQ(popup->Items().size(), 1u);
    EXPECT_EQ(popup->Items()[0].id, 901);
    EXPECT_EQ(popup->Items()[0].position, 3);

    // refreshItem (menu, item, text, flag A, flag B) reaches the host as (item, text, flag B, flag A).
    EXPECT_EQ(menu->refreshItem(popupId, 901, renamed, 1, 0), S_OK);
    EXPECT_EQ(popup->FindItem(901)->text, u"Renamed");
    // The call passed flag A as 1 and flag B as 0. B becomes the enabled state and A the other
    // flag, so the item ends up disabled with its flag set.
    EXPECT_FALSE(popup->FindItem(901)->enabled);
    EXPECT_TRUE(popup->FindItem(901)->flag);
    // This form carries no text, so the earlier text must stay. With A as 0 and B as 1 the two
    // states swap: enabled on, flag off.
    EXPECT_EQ(menu->refreshItemState(popupId, 901, 0, 1), S_OK);
    EXPECT_EQ(popup->FindItem(901)->text, u"Renamed");
    EXPECT_TRUE(popup->FindItem(901)->enabled);
    EXPECT_FALSE(popup->FindItem(901)->flag);

    // A removal meant for another menu must not touch an item that happens to have the same id.
    EXPECT_EQ(menu->removeMenuItem(popupId + 1, 901), S_OK);
    EXPECT_NE(popup->FindItem(901), nullptr);
    EXPECT_EQ(menu->removeMenuItem(popupId, 901), S_OK);
    EXPECT_EQ(popup->FindItem(901), nullptr);
    for (BSTR b : {parent, elsewhere, name, text, renamed})
        SysFreeString(b);
}

// The menu library tells the plug-in while its pop-up shows; the plug-in passes it on to the host's own events object,
// asked of the runtime each time and given back.
TEST_F(LifecycleTest, ThePopupMenuShowingAndClosingReachTheHostsShellMenuEvents) {
    signedIn(5);
    ASSERT_EQ(client.tabCreated(), 1);
    // Held by reference, so the later size checks see entries added after this line.
    const auto& events = client.shellMenuEvents().events();
    ASSERT_EQ(events.size(), 1u);
    const LONG popupId = events[0].menuId;
    // The lookup gives a const base pointer. The unchecked cast relies on the registered menu
    // being the pop-up that tab creation made.
    auto* popup = static_cast<PopupMenuHost*>(const_cast<MenuHost*>(MenuHost::Find(popupId)));
    ASSERT_NE(popup, nullptr);
    // Taken before the menu shows, so that any reference kept after showing or closing makes the
    // later comparison fail.
    const auto held = client.heldReferences();

    popup->ShowPopupMenu(nullptr, 0, 10, 10, std::make_shared<KelvoSelectionContextStruct>());
    // One registration plus one showing and one closing make three; both notices are in by the
    // time ShowPopupMenu returns.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].operation, "onMenuShowing");
    EXPECT_EQ(events[1].menuId, popupId);
    EXPECT_EQ(events[1].menuName, u"MeetingMenu");
    EXPECT_TRUE(events[1].hasContext);
    EXPECT_EQ(events[2].operation, "onMenuClosed");
    EXPECT_EQ(events[2].menuId, popupId);
    EXPECT_EQ(client.heldReferences(), held);

    // With the interface withheld the plug-in gets no events object, and showing the menu must
    // still work and simply report nothing.
    client.runtime().withhold(IID_IKelvoShellMenuEvents);
    popup->ShowPopupMenu(nullptr, 0, 10, 10, nullptr);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(LifecycleTest, OptionsWindowPagesAreAddedAndDroppedInTheirOrder) {
    signedIn(5);
    auto tab = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->onTabShown(), S_OK);
    // Showing the tab again must not add the pages twice: the record below still holds two calls,
    // not four.
    EXPECT_EQ(tab->onTabShown(), S_OK);
    const auto& calls = client.optionsWindow().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "addTab");
    EXPECT_EQ(calls[0].pageId, u"Meetings");
    EXPECT_EQ(calls[0].caption, u"Meetings");
    EXPECT_EQ(calls[1].pageId, u"Integration");
    EXPECT_EQ(calls[1].caption, u"Calendar");

    // Apply with nothing chosen stores nothing; Cancel takes both pages down.
    EXPECT_EQ(tab->onApply(), S_OK);
    // Opening and applying the page must not turn an absent setting into a stored default.
    EXPECT_FALSE(world().config().isSet(u"CalendarIntegrationType"));
    EXPECT_EQ(tab->onCancel(), S_OK);
    EXPECT_TRUE(client.optionsWindow().pages().empty());
    // Two additions and two removals make four, and the pages go in the order they came.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].operation, "removeTab");
    EXPECT_EQ(calls[2].pageId, u"Meetings");
    EXPECT_EQ(calls[3].pageId, u"Integration");

    // Unload gives the options window back.
    ASSERT_EQ(client.signOut(), S_OK);
    ASSERT_EQ(client.stop(), S_OK);
    ASSERT_EQ(client.uninitialise(), S_OK);
    // The test still holds tab at this point, but that is a reference on the plug-in. The list
    // counts what the plug-in holds on the host.
    EXPECT_TRUE(client.heldReferences().empty()) << ::testing::PrintToString(client.heldReferences());
}

// Slots the plug-in has no use for must still answer S_OK, because a COM caller reaches methods by
// their position in the interface.
TEST_F(LifecycleTest, TheIgnoredSlotsAnswerAndConversationSelectionIsLogged) {
    signedIn(5);
    auto conversation =
        client.query<IKelvoIntegratedConversationWindowEvents>(IID_IKelvoIntegratedConversationWindowEvents);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->onWindowCreated(42), S_OK);
    EXPECT_EQ(conversation->windowReserved5(1, 2, 3, 4, 5), S_OK);
    EXPECT_EQ(conversation->onConversationSelected(42, 1, 0, 0), S_OK);
    EXPECT_TRUE(logged(3, "CMeetingPlugin::onConversationSelected()"));
    EXPECT_EQ(conversation->onWindowDestroyed(43), S_OK);

    auto search = client.query<IKelvoSearchAreaEvents>(IID_IKelvoSearchAreaEvents);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchReserved15(), S_OK);
    // No panel before the tab is created: nothing reaches it.
    EXPECT_EQ(search->onSearchResultSelected(1001, nullptr), S_OK);
    // The log only grows, so this absence has to be checked before the tab is created and the same
    // call is made again.
    EXPECT_FALSE(loggedContaining("CMeetingPanel::OnSearchResult"));
    ASSERT_EQ(client.tabCreated(), 1);
    // The same call as before, now with a panel to receive it; the control id 1001 in the log line
    // shows that the argument arrived too.
    EXPECT_EQ(search->onSearchResultSelected(1001, nullptr), S_OK);
    EXPECT_TRUE(loggedContaining("CMeetingPanel::OnSearchResult control: 1001"));

    auto plugin = client.plugin();
    EXPECT_EQ(plugin->pluginReserved4(), S_OK);
    auto toolbar = client.query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->onToolbarDestroyed(3), S_OK);
    EXPECT_EQ(toolbar->toolbarReserved3(1, 2, 3, 4, 5, 6), S_OK);
}

}  // namespace
}  // namespace lifecycle_test
