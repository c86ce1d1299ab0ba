// The hand-over to the user-interface thread: at once on it, in order from elsewhere, nothing after the stop.
#include "events_fixture.h"

namespace events_test {
namespace {

TEST_F(EventsTest, HandOverRunsAtOnceOnTheUserInterfaceThreadAndInOrderFromAnother) {
    std::vector<int> ran;
    CUIThreadHandOver::Run([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0});
    EXPECT_TRUE(CUIThreadHandOver::OnUIThread());

    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        EXPECT_FALSE(CUIThreadHandOver::OnUIThread());
        for (int i = 1; i <= 3; ++i)
            CUIThreadHandOver::Run([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    worker.join();
    EXPECT_EQ(ran.size(), 1u);
    pump();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(EventsTest, HandedOverEventsStillQueuedAtTheStopAreDroppedAndLaterOnesToo) {
    auto owned = std::make_shared<int>(7);
    int ran = 0;
    std::thread([&, owned] { CUIThreadHandOver::Run([&ran, owned] { ++ran; }); }).join();
    CUIThreadHandOver::Stop();
    // What the dropped event owned went with it.
    EXPECT_EQ(owned.use_count(), 1);
    std::thread([&] { CUIThreadHandOver::Run([&ran] { ++ran; }); }).join();
    pump();
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace events_test
