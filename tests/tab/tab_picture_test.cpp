// The Meetings tab as the screen pictures it through the host.
#include "tab_fixture.h"
#include "win32/screen.h"

namespace {

using tabtest::TabTest;

}  // namespace

namespace {

// The message area's picture as the screen shows it: the day's illustration, not a placeholder box.
TEST_F(TabTest, ADayWithoutMeetingsIsPicturedWithItsIllustration) {
    world().answers().set("isMeetingAccountReady", 0);
    world().answers().set("isCalendarReady", 0);
    open();
    struct Case {
        int dayMove;
        COLORREF mark;  // what only the picture of that message holds
    } cases[] = {{0, RGB(0xD0, 0x40, 0x40)}, {1, RGB(0xB8, 0xB8, 0xB8)}};
    for (const Case& c : cases) {
        if (c.dayMove) {
            // The account comes back: the plain picture of an empty day.
            world().answers().unset("isMeetingAccountReady");
            world().answers().unset("isCalendarReady");
            pressHeader(20025);
        }
        ShowWindow(client.hub().window(), SW_SHOWNA);
        client.pumpUntilIdle();
        QZ::CTklWin* picture = control(20033)->GetDlgItem(50312);
        ASSERT_NE(picture, nullptr);
        RECT r{};
        GetWindowRect(picture->GetHWND(), &r);
        POINT origin{0, 0};
        ClientToScreen(tab(), &origin);
        OffsetRect(&r, -origin.x, -origin.y);
        const win32::screen::Image image = win32::screen::RenderWindow(tab());
        int marks = 0, box = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                marks += image.At(x, y) == c.mark;
                box += image.At(x, y) == RGB(0xD0, 0xD0, 0xD0) || image.At(x, y) == RGB(0xD0, 0x80, 0x80);
            }
        const int area = (r.right - r.left) * (r.bottom - r.top);
        EXPECT_GT(marks, 50) << c.dayMove;
        EXPECT_LT(box, area / 10) << c.dayMove;
        // Its corners are the white of the page.
        EXPECT_EQ(image.At(r.left + 2, r.top + 2), RGB(255, 255, 255)) << c.dayMove;
        EXPECT_EQ(image.At(r.right - 3, r.bottom - 3), RGB(255, 255, 255)) << c.dayMove;
    }
}

}  // namespace
