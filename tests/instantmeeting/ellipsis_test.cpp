// Fitting a name to the re-invitation dialog's limit, measured in a given font.
#include <gtest/gtest.h>

#include <windows.h>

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
