// The host's search field in the attendee-reminder dialog as the screen pictures it.
#include <functional>

#include "commands_fixture.h"
#include "win32/screen.h"

namespace {

using commandstest::CommandsTest;
using commandstest::kDay;
using commandstest::MakeMeeting;

class SearchFieldTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // The meeting the user hosts, with one attendee the dialog preselects (shown by address: no contact).
        world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    }
};

}  // namespace

namespace {

// The host's search field as the screen shows it: its border, the attendees it holds, else its hint.
TEST_F(SearchFieldTest, TheSearchFieldShowsTheAttendeesItHoldsOrItsHint) {
    auto picture = [&](int id) {
        client.pumpUntilIdle();
        const host::SearchControlState* search = client.searchControl().find(id);
        return search ? win32::screen::RenderWindow(search->control) : win32::screen::Image{};
    };
    auto count = [](const win32::screen::Image& image, const std::function<bool(COLORREF)>& test) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += test(image.At(x, y));
        return n;
    };
    auto chip = [](COLORREF c) { return c == RGB(222, 238, 250); };
    auto ink = [](COLORREF c) { return GetRValue(c) < 200 && GetRValue(c) == GetBValue(c); };

    ASSERT_NE(openRemind(), nullptr);
    win32::screen::Image image = picture(1002);
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.At(0, image.height / 2), RGB(160, 160, 160));
    EXPECT_EQ(image.At(image.width - 1, image.height / 2), RGB(160, 160, 160));
    const int one = count(image, chip);
    EXPECT_GT(one, 100);  // the attendee, preselected
    EXPECT_GT(count(image, ink), 10);

    ASSERT_EQ(client.searchPicked(1002, {{"Cy Marlowe", "cy@corp.example", ""}}), S_OK);
    EXPECT_GT(count(picture(1002), chip), one + 400);  // a second label beside the first

    // Nobody held: the hint, in grey.
    ASSERT_EQ(client.searchControl().setSelection(1002, std::make_shared<KelvoSelectionContextStruct>()), S_OK);
    image = picture(1002);
    EXPECT_EQ(count(image, chip), 0);
    EXPECT_GT(count(image, [](COLORREF c) { return GetRValue(c) < 230 && GetRValue(c) >= 130; }), 10);
    EXPECT_EQ(count(image, [](COLORREF c) { return GetRValue(c) < 120; }), 0);
}

}  // namespace
