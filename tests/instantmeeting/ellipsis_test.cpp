// Fitting a name to the re-invitation dialog's limit and placing its declined text, measured in a given font.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "InstantMeetingReInvitation.h"

namespace {

HFONT Font(int height) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = 400;
    return CreateFontIndirectW(&lf);
}

}  // namespace

TEST(EllipsisName, TheFirstPrefixThatReachesTheLimitEndsInDotsAndNeverBeforeTheTextsStart) {
    HFONT font = Font(13);  // 7 pixels a character
    const struct {
        int limit;
        std::u16string name;
        std::u16string fitted;
    } cases[] = {
        {21, u"abcdef", u"..."},       // three characters reach it: all three become the dots
        {28, u"abcdef", u"a..."},
        {42, u"abcdef", u"abc..."},    // the whole name reaches it
        {43, u"abcdef", u"abcdef"},    // it never does
        {7, u"abcdef", u"..."},        // one character already reaches it
        {14, u"abcdef", u"..."},       // two do
        {14, u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInstantMeetingReInvitationDlg::GetEllipsisName(font, c.name, c.limit), c.fitted) << c.limit;
    EXPECT_EQ(CInstantMeetingReInvitationDlg::GetEllipsisName(nullptr, u"abcdef", 7), u"abcdef");
    DeleteObject(font);
}

TEST(DeclinedText, OneLineOnlyWhileNarrowerThanItsBox) {
    HFONT font = Font(1);  // 1 pixel a character: any width can be made
    const RECT header{10, 20, 400, 70};
    const struct {
        int dpi;
        size_t characters;
        RECT place;
    } cases[] = {
        {96, 280, {59, 36, 340, 56}},   // one line
        {96, 281, {59, 29, 340, 66}},   // as wide as the box: two lines
        {144, 421, {84, 44, 506, 74}},  // the box scales with the window: 422 at 144 dpi
        {144, 422, {84, 34, 506, 90}},
    };
    for (const auto& c : cases) {
        const RECT r = CInstantMeetingReInvitationDlg::GetDeclinedTextRect(font, std::u16string(c.characters, u'x'),
                                                                           header, c.dpi);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.place.left, c.place.top, c.place.right, c.place.bottom}))
            << c.dpi << " dpi, " << c.characters << " characters";
    }
    DeleteObject(font);
}
