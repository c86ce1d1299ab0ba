// The account dialog as the screen pictures it over a window at a higher resolution.
#include "account_dialog_fixture.h"
#include "win32/screen.h"

using namespace accountdlg;

namespace {

// Over a window at 144 dpi the dialog is at 144 dpi throughout: its frame, every control and their fonts, as the
// screen pictures it.
TEST_F(AccountDialogTest, OverAWindowAt144DpiTheWholeDialogIsAt144) {
    signIn();
    m_page = openPage();
    ASSERT_NE(m_page, nullptr);
    win32::SetWindowDpi(GetAncestor(m_page->GetHWND(), GA_ROOT), 144, false);
    RECT window{}, ok{}, password{};
    LOGFONTW font{};
    win32::screen::Image image;
    run({[&] {
        QZ::CTklWin* d = av::Dialog();
        ASSERT_NE(d, nullptr);
        GetClientRect(d->GetHWND(), &window);
        d->GetDlgItem(31034)->GetWindowRect(&ok);
        d->GetDlgItem(31039)->GetWindowRect(&password);
        GetObjectW(d->GetDlgItem(31034)->GetFont(), sizeof font, &font);
        image = win32::screen::RenderWindow(d->GetHWND());
    }});
    EXPECT_EQ(window.right, 606);
    EXPECT_EQ(window.bottom, 381);
    // At 96 dpi OK is 65 by 24 at (263, 220), the password 250 by 24 at (121, 29) of its row; each scales its
    // place and its size.
    EXPECT_EQ((std::vector<LONG>{ok.left, ok.top, ok.right, ok.bottom}), (std::vector<LONG>{395, 330, 493, 366}));
    EXPECT_EQ((std::vector<LONG>{password.left, password.top, password.right, password.bottom}),
              (std::vector<LONG>{182, 44, 557, 80}));
    EXPECT_EQ(font.lfHeight, -20);  // the layout's 10 pt
    // The caption bar spans the grown frame; OK's border stands where the button does.
    ASSERT_EQ(image.width, 606);
    EXPECT_EQ(image.At(600, 5), RGB(0xC8, 0xC8, 0xC8));
    EXPECT_NE(image.At(395, 348), RGB(255, 255, 255));
    EXPECT_EQ(image.At(394 - 2, 348), RGB(255, 255, 255));
}

}  // namespace

namespace {

// The Delete prompt shows its info picture and its text on the band, not the band over them.
TEST_F(AccountDialogTest, TheDeletePromptShowsItsPictureAndTextOverItsBand) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    win32::screen::Image image;
    run({
        [] { av::Click(av::kDelete); },
        [&] {
            ASSERT_NE(av::Prompt(), nullptr);
            image = win32::screen::RenderWindow(av::Prompt()->GetHWND());
            av::ClickPrompt(av::kNo);
        },
    });
    ASSERT_EQ(image.width, 350);
    EXPECT_EQ(image.At(20, 55), RGB(0x04, 0x9F, 0xD9));  // the info picture at (13, 39)-(45, 71)
    int ink = 0;
    for (int y = 36; y < 76; ++y)
        for (int x = 54; x < 335; ++x) ink += GetRValue(image.At(x, y)) < 100;
    EXPECT_GT(ink, 100);  // "You must provide your host account information..."
}

}  // namespace
