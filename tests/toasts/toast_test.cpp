/*
 * Drives the notification manager against a test host and a manual clock, and checks which toasts
 * it keeps, refreshes and closes. A show passes the toast's record to the host, the manager keeps
 * the toast under the host's id, and host events return through the callback held weakly in that
 * record. Timers for reminders run only when a test moves the clock and pumps messages. The
 * manager is a singleton shared by the fixture's tests, so teardown closes all toasts before it
 * takes the host away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelvoServiceProvider.h"
#include "MINotification.h"
#include "MINotificationManager.h"
#include "fw/World.h"
#include "host/HostObjects.h"
#include "kelvoutils/FileUtils.h"
#include "win32/testing.h"

namespace {

// A toast of any type and identity whose answers a test sets.
class TestToast : public CMINotification {
public:
    TestToast(int type, std::string key2) : m_type(type), m_key2(std::move(key2)) {}

    // Notes the code before running the hook, because the hook may make the manager drop this very
    // toast. Members are still read after it, so the caller has to keep the object alive until
    // this returns.
    void OnButtonClicked(int code, int* bNeedClose) override {
        codes.push_back(code);
        if (onButton)
            onButton(code);
        // Only "stay" is written. Otherwise the value the manager passed in stands, and the toast
        // closes.
        if (stayOpen)
            *bNeedClose = 0;
    }
    void OnClicked() override { ++clicked; }
    void OnClosed() override {
        // Counted before the hook runs, so the hook already sees the new count.
        ++closed;
        if (onClosed)
            onClosed();
    }
    bool ShouldClose() override { return shouldClose; }
    int GetType() override { return m_type; }
    std::string GetKey2() override { return m_key2; }

    std::vector<int> codes;
    std::function<void(int)> onButton;
    std::function<void()> onClosed;
    bool stayOpen = false;
    bool shouldClose = false;
    int clicked = 0;
    int closed = 0;

private:
    int m_type;
    std::string m_key2;
};

// A toast that keeps every base behaviour.
class PlainToast : public CMINotification {
public:
    // Type and key can be constants, as this toast is used only for checks of the record and the
    // base class and is never shown.
    void OnButtonClicked(int, int*) override {}
    int GetType() override { return 3; }
    std::string GetKey2() override { return "k"; }
};

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override { toasts.SetNotificationHost(&host); }
    // Order matters: closing needs the host, so the host is removed afterwards. The service
    // provider is global as well and is detached here from the factory that a derived fixture set,
    // while that fixture's world still exists.
    void TearDown() override {
        toasts.CloseAllNotifications();
        toasts.SetNotificationHost(nullptr);
        CKelvoServiceProvider::getInstance()->ResetToDefaults();
        CKelvoServiceProvider::getInstance()->SetServiceFactory(nullptr);
    }

    // key2 is the identity used for duplicates and close requests; contact is the address used for
    // photos. A null text instead of the prefix turns the duplicate test off. The toast is
    // returned even when the manager or the host turned it down, so use IdOf to find out whether
    // it is held.
    std::shared_ptr<TestToast> Show(int type, const std::string& key2, const std::string& contact = "",
                                    bool checkDuplicate = true) {
        auto toast = std::make_shared<TestToast>(type, key2);
        toast->SetKey(contact);
        toasts.ShowMINotification(toast, checkDuplicate ? "already exist: " : nullptr);
        return toast;
    }
    // Searches by object, not by type and key, so two toasts with equal keys stay distinct. -1
    // means that the manager no longer holds it, or never did.
    LONG IdOf(const std::shared_ptr<CMINotification>& toast) const {
        for (const auto& [id, t] : toasts.GetNotifications())
            if (t == toast)
                return id;
        return -1;
    }
    // Asks the host, not the manager. A closed toast stays in the host's list with its flag set,
    // so it can still be examined after the manager has let it go.
    const host::Toast& HostToast(LONG id) const {
        for (const host::Toast& t : host.toasts())
            if (t.id == id)
                return t;
        static host::Toast none;
        return none;
    }
    // What the host does when the user closes a toast or clicks its body.
    void HostEvent(LONG id, bool close) {
        // Takes the callback from the record, the way the host reaches the manager. The id must
        // belong to a toast the host has shown. A failing assertion here leaves only this helper,
        // not the calling test.
        std::shared_ptr<OnNotificationCallback> callback = HostToast(id).info->callback.lock();
        ASSERT_TRUE(callback);
        if (close)
            callback->OnClosed(id);
        else
            callback->OnClicked(id);
    }

    // Runs the timers that fall due while the manual clock moves on.
    void Advance(std::chrono::milliseconds by) {
        // Small steps with a pump after each let a repeating timer fire once for each period
        // instead of once for the whole jump. The time is rounded up to full steps: 250 ms would
        // move the clock by 300.
        for (auto step = std::chrono::milliseconds(100); by.count() > 0; by -= step) {
            clock.advance(step);
            win32::PumpUntilIdle();
        }
    }

    // Declared first, so manual time is in force before the host is built and until after it is
    // destroyed.
    win32::ManualClock clock{2026, 12, 28, 9, 0, 0};
    host::NotificationHost host;
    CMINotificationManager& toasts = *CMINotificationManager::GetInstance();
};

TEST(ToastRecordTest, FreshRecordHasTheHostsDefaults) {
    PlainToast toast;
    std::shared_ptr<NotificationInfo> info = toast.GetNotificationInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info, toast.GetNotificationInfo());  // the same record, not a copy

    const NotificationInfo& r = *info;
    // The names go into the failure text, which would otherwise show two numbers without their
    // field.
    struct {
        const char* name;
        int32_t value, expected;
    } numbers[] = {
        {"button1Type", r.button1Type, 0}, {"button2Type", r.button2Type, 1},   {"button3Type", r.button3Type, 2},
        {"button4Type", r.button4Type, 3}, {"button1Shown", r.button1Shown, 1}, {"button2Shown", r.button2Shown, 1},
        {"button3Shown", r.button3Shown, 1}, {"button4Shown", r.button4Shown, 0}, {"value1", r.value1, 0},
        {"value2", r.value2, 1},           {"value3", r.value3, 0},             {"value4", r.value4, 0},
        {"value5", r.value5, 1},           {"value6", r.value6, 1},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.value, n.expected) << n.name;
    EXPECT_FALSE(r.flag1);
    EXPECT_FALSE(r.flag2);
    EXPECT_TRUE(r.flag3);
    EXPECT_FALSE(r.flag4);
    EXPECT_FALSE(r.flag5);
    for (int32_t v : r.joinLinkStyle)
        EXPECT_EQ(v, 0);
    const std::u16string* texts[] = {&r.spareText1, &r.caption,     &r.primaryText, &r.secondaryText, &r.body,
                                     &r.spareText2, &r.statusText,  &r.detailsLink, &r.spareText3,    &r.spareText4,
                                     &r.spareText5, &r.button1Text, &r.button2Text, &r.button3Text,   &r.button4Text,
                                     &r.spareText6, &r.joinInMeravoLink};
    for (const std::u16string* t : texts)
        EXPECT_TRUE(t->empty());
    EXPECT_FALSE(r.photo);
    // No callback exists until someone sets one; a host that locks it gets null.
    EXPECT_TRUE(r.callback.expired());
}

TEST(ToastRecordTest, BaseIgnoresWhatAToastDoesNotOverride) {
    PlainToast toast;
    // A copy of the record, not the pointer: GetNotificationInfo returns the same object each
    // time, so a second call would compare it with itself.
    NotificationInfo before = *toast.GetNotificationInfo();
    toast.OnClicked();
    toast.OnClosed();
    // The base class drops this data, so neither the join link nor the first button may change.
    toast.SetTQRInfo(true, "room@video.example", nullptr);
    EXPECT_FALSE(toast.ShouldClose());
    EXPECT_EQ(toast.GetTimerId(), 0);
    EXPECT_EQ(toast.GetKey(), "");
    const NotificationInfo& after = *toast.GetNotificationInfo();
    EXPECT_EQ(after.joinInMeravoLink, before.joinInMeravoLink);
    EXPECT_EQ(after.button1Shown, before.button1Shown);

    // Timer id and key, by contrast, are stored by the base class itself.
    toast.SetTimerId(42);
    toast.SetKey("ana@corp.example");
    EXPECT_EQ(toast.GetTimerId(), 42);
    EXPECT_EQ(toast.GetKey(), "ana@corp.example");
}

TEST(ToastRecordTest, CallbackIsHeldWeaklyAndExpiresWithItsOwner) {
    PlainToast toast;
    auto first = std::make_shared<CMINotificationCallback>();
    toast.SetCallback(first);
    EXPECT_EQ(toast.GetNotificationInfo()->callback.lock(), first);
    // The pointer locked in the line above is already gone, so a count of 1 shows that the record
    // adds no owner.
    EXPECT_EQ(first.use_count(), 1);

    auto second = std::make_shared<CMINotificationCallback>();
    toast.SetCallback(second);
    EXPECT_EQ(toast.GetNotificationInfo()->callback.lock(), second);
    // Drops the only owner, after which the record must not hand out a callback any more.
    second.reset();
    EXPECT_TRUE(toast.GetNotificationInfo()->callback.expired());
}

TEST_F(ToastTest, ShownToastIsKeptUnderTheHostsIdAndReportsBackToTheManager) {
    auto toast = Show(3, "inv-1");
    ASSERT_EQ(toasts.GetNotifications().size(), 1u);
    const LONG id = IdOf(toast);
    ASSERT_GE(id, 0);
    // Host and toast share one record, so a later change to it, such as a photo, needs no second
    // copy on the host's side.
    EXPECT_EQ(HostToast(id).info, toast->GetNotificationInfo());
    EXPECT_EQ(toast->GetNotificationInfo()->callback.lock(),
              std::static_pointer_cast<OnNotificationCallback>(toasts.GetCallback()));
    EXPECT_EQ(toast->GetTimerId(), 0);  // only reminders refresh
}

TEST_F(ToastTest, AToastOfTheSameTypeAndIdentityIsShownOnce) {
    struct Case {
        int type;
        const char* key;
        bool shownAgain;
    };
    // Each row against toasts (1,"ds"), (3,"inv"), (6,"mk") already on the screen.
    const Case cases[] = {
        {1, "ds", false}, {3, "inv", false}, {6, "mk", false},
        {7, "mk", true},   // the other alert type beside the first
        {3, "ds", true},   // same key, other type
        {3, "INV", true},  // identities compare exactly
        {3, "in", true},
    };
    // The screen is filled anew for each row, because an accepted toast would stay and spoil the
    // count for the next one. Row (7, "mk") makes four toasts; row (6, "mk") meets its equal and
    // leaves three.
    for (const Case& c : cases) {
        Show(1, "ds");
        Show(3, "inv");
        Show(6, "mk");
        ASSERT_EQ(toasts.GetNotifications().size(), 3u);
        Show(c.type, c.key);
        EXPECT_EQ(toasts.GetNotifications().size(), c.shownAgain ? 4u : 3u) << c.type << " " << c.key;
        toasts.CloseAllNotifications();
    }
}

TEST_F(ToastTest, ARefusedShowLeavesNoTrace) {
    Show(3, "inv");
    host.refuseShows(true);
    // Only weak pointers are kept. The shared pointer that Show returns dies with the statement,
    // so an expired one proves that the manager holds on to nothing, neither for a reminder nor
    // for an invitation.
    std::weak_ptr<TestToast> reminder = Show(5, "ev-1", "ana@corp.example");
    std::weak_ptr<TestToast> invitation = Show(1, "ds");
    EXPECT_EQ(toasts.GetNotifications().size(), 1u);
    EXPECT_TRUE(reminder.expired());
    EXPECT_TRUE(invitation.expired());
    EXPECT_EQ(host.toasts().size(), 1u);
}

TEST_F(ToastTest, ClickClosesTheToastUnlessItAsksToStay) {
    auto closing = Show(3, "inv-a");
    auto staying = Show(3, "inv-b");
    staying->stayOpen = true;  // e.g. joining failed
    // The ids are read before the clicks, since a toast that has been closed can't be looked up
    // afterwards.
    const LONG a = IdOf(closing), b = IdOf(staying);

    ASSERT_TRUE(host.click(a, 5));
    ASSERT_TRUE(host.click(b, 0));
    EXPECT_EQ(closing->codes, std::vector<int>{5});
    EXPECT_EQ(staying->codes, std::vector<int>{0});
    EXPECT_TRUE(HostToast(a).closed);
    EXPECT_FALSE(HostToast(b).closed);
    // Gone from the manager as well as closed at the host; the other toast keeps its id.
    EXPECT_EQ(IdOf(closing), -1);
    EXPECT_EQ(IdOf(staying), b);

    // Events for ids the manager does not hold reach no toast.
    toasts.OnButtonClicked(a, 0);
    toasts.OnButtonClicked(9999, 0);
    EXPECT_EQ(closing->codes, std::vector<int>{5});
}

TEST_F(ToastTest, AToastClosedByItsOwnActionSurvivesItsHandler) {
    std::weak_ptr<TestToast> weak;
    {
        // This pointer ends with the block, which leaves the manager as the only lasting owner.
        // One that lived on would keep the toast alive and make the test prove nothing.
        auto toast = Show(3, "inv");
        weak = toast;
        // The action leads to a Close request for this very toast, as a cancelled invitation does.
        toast->onButton = [this](int) { toasts.CloseMeetingInvitationNotification("inv"); };
    }
    const LONG id = IdOf(weak.lock());
    // The handler removes the toast from the manager while the toast's own code is still running.
    // The manager needs a reference of its own for the length of the call, and must cope with
    // finding the toast gone when it returns.
    ASSERT_TRUE(host.click(id, 0));
    // That extra reference has been given up again by now.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(toasts.GetNotifications().empty());
    EXPECT_TRUE(HostToast(id).closed);
}

TEST_F(ToastTest, CloseRequestsCloseOneToastOfTheirTypeAndKey) {
    // Reminders are not tested for duplicates.
    auto first = Show(5, "ev", "", false);
    auto second = Show(5, "ev", "", false);
    auto invitation = Show(3, "ev");
    auto ds = Show(1, "ds");
    auto alert = Show(7, "mk");
    ASSERT_EQ(toasts.GetNotifications().size(), 5u);
    // Ids rise in the order of showing, which makes the first reminder the one a close request
    // meets first.
    ASSERT_LT(IdOf(first), IdOf(second));

    // One request closes one toast: the second reminder stays, and so does the invitation with the
    // same key.
    toasts.CloseMeetingReminderNotification("ev");
    EXPECT_EQ(IdOf(first), -1);
    EXPECT_NE(IdOf(second), -1);
    EXPECT_NE(IdOf(invitation), -1);

    toasts.CloseMeetingAlertNotification(6, u"mk");  // other alert type
    EXPECT_NE(IdOf(alert), -1);
    toasts.CloseMeetingAlertNotification(7, u"mk");
    EXPECT_EQ(IdOf(alert), -1);
    toasts.CloseDSInvitationNotification("ds");
    EXPECT_EQ(IdOf(ds), -1);
    toasts.CloseMeetingInvitationNotification("ev");
    EXPECT_EQ(IdOf(invitation), -1);
    toasts.CloseMeetingInvitationNotification("missing");
    // Five were shown and four closed, so the second reminder is left. The unknown key changed
    // nothing.
    EXPECT_EQ(toasts.GetNotifications().size(), 1u);
}

TEST_F(ToastTest, ReminderRefreshesEveryFiveSecondsUntilItAsksToClose) {
    auto reminder = Show(5, "ev", "", false);
    auto invitation = Show(3, "inv");
    const LONG id = IdOf(reminder);
    EXPECT_NE(reminder->GetTimerId(), 0);

    // Ticks fall at 5 and 10 seconds; the extra half second keeps the check away from the edge.
    Advance(std::chrono::milliseconds(10500));
    EXPECT_EQ(HostToast(id).updates, 2);
    EXPECT_EQ(HostToast(IdOf(invitation)).updates, 0);  // only reminders refresh
    EXPECT_FALSE(HostToast(id).closed);

    // The clock now goes to 15.5 seconds. The tick at 15 asks ShouldClose first and closes instead
    // of updating, so the count of updates stays at 2.
    reminder->shouldClose = true;
    Advance(std::chrono::milliseconds(5000));
    EXPECT_TRUE(HostToast(id).closed);
    EXPECT_EQ(IdOf(reminder), -1);
    toasts.OnReminderTimer(id);  // a late tick finds nothing
    // Two more periods pass without an update, as the timer ended with the toast.
    Advance(std::chrono::milliseconds(10000));
    EXPECT_EQ(HostToast(id).updates, 2);
}

TEST_F(ToastTest, HostClicksAndClosesReachTheToastButLeaveItShown) {
    auto toast = Show(3, "inv");
    const LONG id = IdOf(toast);
    // These two events are only passed on to the toast. Unlike a button click, neither removes it
    // from the manager.
    HostEvent(id, false);
    HostEvent(id, true);
    EXPECT_EQ(toast->clicked, 1);
    EXPECT_EQ(toast->closed, 1);
    EXPECT_EQ(IdOf(toast), id);
}

TEST_F(ToastTest, SignOutClosesEveryToastAfterTellingIt) {
    std::vector<std::shared_ptr<TestToast>> shown = {Show(3, "a"), Show(5, "b", "", false), Show(6, "c")};
    std::vector<bool> hostClosedAtOnClosed;
    for (auto& toast : shown) {
        const LONG id = IdOf(toast);
        // Notes the host's state at the moment the toast is told. Three times false means that the
        // toast hears of the close before the host carries it out. The local vector is captured by
        // reference, which works because no toast is left for teardown to close.
        toast->onClosed = [this, id, &hostClosedAtOnClosed] { hostClosedAtOnClosed.push_back(HostToast(id).closed); };
    }
    toasts.CloseAllNotifications();
    EXPECT_TRUE(toasts.GetNotifications().empty());
    EXPECT_EQ(hostClosedAtOnClosed, (std::vector<bool>{false, false, false}));
    for (const host::Toast& t : host.toasts())
        EXPECT_TRUE(t.closed);
    // Told exactly once each, not once by the manager and again through the host.
    for (auto& toast : shown)
        EXPECT_EQ(toast->closed, 1);
}

class ToastPhotoTest : public ToastTest {
protected:
    void SetUp() override {
        // The base goes first, so the manager has its host before contacts and services are put in
        // place.
        ToastTest::SetUp();
        world.contacts().add({"ana@corp.example", "ana@mail.example", "Ana", "", "", true, 2});
        world.contacts().add({"bo@corp.example", "bo@mail.example", "Bo", "", "", true, 2});
        CKelvoServiceProvider::getInstance()->ResetToDefaults();
        CKelvoServiceProvider::getInstance()->SetServiceFactory(&world.serviceFactory());
    }
    void SetPhoto(const std::string& uri, const std::string& identifier, std::vector<unsigned char> image) {
        world.contacts().setPhoto(uri, identifier, std::move(image));
        // Runs what the change has left pending, so that the manager has been told by the time a
        // test looks at the records.
        world.dispatcher().runPending();
    }

    // Destroyed only after TearDown, which unsubscribes the remaining toasts and detaches the
    // provider from this world's factory.
    fw::World world;
    const std::string avatar = kelvoutils::FileUtils::getMediumAvatar64Identifier();
};

TEST_F(ToastPhotoTest, OnlyAUsableAvatarReachesEveryToastOfItsContact) {
    auto ana = Show(3, "inv-1", "ana@corp.example");
    // The same contact in other case: addresses are matched without regard to it.
    auto anaAgain = Show(1, "ds-1", "ANA@Corp.Example");
    auto bo = Show(3, "inv-2", "bo@corp.example");
    auto nobody = Show(3, "inv-3");

    // Neither a picture under another identifier nor an empty one under the right identifier
    // counts, and the host isn't asked to redraw.
    SetPhoto("ana@corp.example", "avatar_small_32", {1, 2, 3});
    SetPhoto("ana@corp.example", avatar, {});
    EXPECT_FALSE(ana->GetNotificationInfo()->photo);
    EXPECT_EQ(HostToast(IdOf(ana)).updates, 0);

    SetPhoto("ana@corp.example", avatar, {1, 2, 3});
    for (const auto& toast : {ana, anaAgain}) {
        ASSERT_TRUE(toast->GetNotificationInfo()->photo);
        EXPECT_EQ(toast->GetNotificationInfo()->photo->getIdentifier(), avatar);
        // The record alone isn't enough: the host must also be told to show the new picture.
        EXPECT_GE(HostToast(IdOf(toast)).updates, 1);
    }
    EXPECT_FALSE(bo->GetNotificationInfo()->photo);
    EXPECT_FALSE(nobody->GetNotificationInfo()->photo);
}

TEST_F(ToastPhotoTest, EachShownToastSubscribesOnceAndEachRemovedOneUnsubscribes) {
    fw::CallLog& calls = world.calls();
    Show(3, "inv-1", "ana@corp.example");
    Show(1, "ds-1", "ana@corp.example");
    host.refuseShows(true);
    Show(3, "inv-2", "ana@corp.example");  // refused: nothing asked of the contact
    host.refuseShows(false);
    // Two toasts of one contact subscribe separately, and the refused third adds nothing.
    EXPECT_EQ(calls.count("Contact::addContactPhotoCallback"), 2u);
    EXPECT_EQ(calls.last("Contact::requestPhoto"), "ana@corp.example, " + avatar);

    toasts.CloseMeetingInvitationNotification("inv-1");
    EXPECT_EQ(calls.count("Contact::removeContactPhotoCallback"), 1u);
    toasts.CloseAllNotifications();
    // Closing everything removes only the one subscription that is left, so both have now been
    // released, once each.
    EXPECT_EQ(calls.count("Contact::removeContactPhotoCallback"), 2u);
}

}  // namespace
