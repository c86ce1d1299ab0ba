// The account dialog's rules on texts: the site-name check, the user-name and password checks, the scheme and
// slash clean-up, display names, and the message of each account error code.
#include <gtest/gtest.h>

#include <string>

#include "../rows/rows_fixture.h"
#include "MeetingAccountGroups.h"
#include "SecureString.h"
#include "account_fixture.h"
#include "kelvoutils/StringUtils.h"

using namespace account_test;

namespace {

std::string U8(const std::u16string& s) { return kelvoutils::toString(s); }

class AccountRules : public AccountTest {
protected:
    // The base constructor has already set the plug-in runtime when this body runs, so the rows
    // load with it in place.
    AccountRules() { rowstest::Load(); }
};

}  // namespace

TEST_F(AccountRules, SiteNames) {
    struct Case {
        std::u16string typed;
        bool ok;
        std::string result;  // the cleaned site, or the message
    };
    const std::string invalid = "The Meravo site URL you entered is not valid. Verify the URL and then try again.";
    // Spaces and tabs go before the site is judged, inner ones too, so "acme . meravo.com" passes
    // as acme.meravo.com. The length edge is 128: 2 + 122 + 4 characters pass, while 2 + 123 + 4 =
    // 129 do not. A name with both '_' and '#' gets the general message, not the one about '_'.
    const Case cases[] = {
        {u"  acme . meravo.com \t", true, "acme.meravo.com"},
        {u"acme.meravo.com", true, "acme.meravo.com"},
        {u"acme", false, invalid},
        {u"acme.com", false, invalid},
        {u"my_site.meravo.com", false, "The site name cannot include '_' character."},
        {u"my_site#.meravo.com", false, invalid},
        {u"a/b.meravo.com", false, "The site name cannot include '/' character."},
        {u"   ", false, "Enter a valid Meravo site."},
        {u"Click here to specify a new site.", false, invalid},
        {u"Clickhere to specifyanew site.", false, invalid},  // compared without its spaces
        {u"a." + std::u16string(123, u'b') + u".com", false, "The site name must contain less than 128 characters."},
        {u"a." + std::u16string(122, u'b') + u".com", true, "a." + std::string(122, 'b') + ".com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.typed));
        // The check edits its argument in place, so each case works on a copy and c.typed stays
        // available for comparison.
        std::u16string site = c.typed;
        // A marker instead of an empty string shows whether the check wrote to the message:
        // success must leave it alone, and failure must leave the site exactly as typed, spaces
        // included.
        std::u16string message = u"(untouched)";
        EXPECT_EQ(CMeetingSite::CheckSiteName(site, message), c.ok);
        EXPECT_EQ(c.ok ? U8(site) : U8(message), c.result);
        if (c.ok)
            EXPECT_EQ(message, u"(untouched)");
        else
            EXPECT_EQ(site, c.typed);
    }
}

TEST_F(AccountRules, SchemesSlashesAndDisplayTexts) {
    // The scheme is matched without regard to case, but the rest keeps its own: the capital in
    // "Acme" survives. Other schemes, such as ftp, stay in the text.
    EXPECT_EQ(CMeetingSite::StripScheme(u"HTTPS://Acme.example"), u"Acme.example");
    EXPECT_EQ(CMeetingSite::StripScheme(u"Http://acme.example"), u"acme.example");
    EXPECT_EQ(CMeetingSite::StripScheme(u"ftp://acme.example"), u"ftp://acme.example");
    EXPECT_EQ(CMeetingSite::StripScheme(u""), u"");
    std::u16string site = u"acme.example///";
    CMeetingSite::TrimTrailingSlashes(site);
    EXPECT_EQ(site, u"acme.example");
    // A text of nothing but slashes shrinks to empty, so the trimming has to stop at the start of
    // the string.
    site = u"//";
    CMeetingSite::TrimTrailingSlashes(site);
    EXPECT_EQ(site, u"");
    // The display text ends at the first slash, not the last, so both path parts go.
    EXPECT_EQ(CMeetingSite::GetSiteDisplayText(u"acme.example/a/b"), u"acme.example");
    EXPECT_EQ(CMeetingSite::GetSiteDisplayText(u""), u"");
}

TEST_F(AccountRules, UserNamesAndPasswords) {
    struct UserCase {
        std::u16string typed;
        bool ok;
        std::string result;
    };
    // Surrounding blanks and line ends are trimmed first, so a text of blanks counts as missing.
    // 64 characters still pass and 65 are refused.
    const UserCase users[] = {
        {u"  ann \r\n", true, "ann"},
        {u" \t ", false, "Enter your username."},
        {std::u16string(64, u'u'), true, std::string(64, 'u')},
        {std::u16string(65, u'u'), false, "Your username must contain less than 64 characters."},
    };
    for (const UserCase& c : users) {
        std::u16string user = c.typed;
        std::u16string message;
        EXPECT_EQ(CUserDetails::CheckUserName(user, message), c.ok);
        EXPECT_EQ(c.ok ? U8(user) : U8(message), c.result);
    }

    struct PasswordCase {
        std::string typed;
        bool ok;
        std::string result;
    };
    // The length is measured after trimming: 32 characters with a space on each side are 34 as
    // typed and still pass, while 33 without spaces fail.
    const PasswordCase passwords[] = {
        {" s3cret ", true, "s3cret"},
        {"    ", false, "Enter your password."},
        {std::string(32, 'p'), true, std::string(32, 'p')},
        {" " + std::string(32, 'p') + " ", true, std::string(32, 'p')},
        {std::string(33, 'p'), false, "Your password must contain less than 32 characters."},
    };
    for (const PasswordCase& c : passwords) {
        // The trimmed password is read back through this same variable, so callers that keep using
        // it after a successful check get the text without its outer spaces.
        auto password = std::make_shared<rqf::SecureString>(c.typed);
        std::u16string message;
        EXPECT_EQ(CUserDetails::CheckPassword(password, message), c.ok);
        if (c.ok) {
            rqf::PlainTextBuffer plain;
            password->GetPlainText(plain);
            EXPECT_EQ(std::string(plain.CStr()), c.result);
        } else {
            EXPECT_EQ(U8(message), c.result);
        }
    }
}

TEST_F(AccountRules, ErrorMessagesByCode) {
    struct Case {
        int code;
        std::u16string server;
        std::string message;
    };
    const std::string certificate = "The meeting site certificate is not valid. Contact your system administrator for support.";
    // Code 0 gives no message even when the server sent a text. Code 5 and the codes without a
    // message of their own, here 99 and -1, show the server's text, and for 5 an empty text stays
    // empty. For 28 a leading "rapi.login - " is cut, but only up to the first dash, so "Account
    // expired - call us" keeps its second one. A text that merely begins with "rapi." and has no
    // dash stays whole.
    const Case cases[] = {
        {0, u"x", ""},
        {1, u"", "Cannot connect to the Meravo meeting server. Try again later."},
        {2, u"", "The Meravo site URL you entered is not correct. Verify the URL and then try again."},
        {5, u"Server says no", "Server says no"},
        {5, u"", ""},
        {6, u"", "The Meravo site URL is not valid. Verify the URL and then try again."},
        {7, u"", "Cannot verify your account. Check your username and password."},
        {8, u"", "Cannot verify your account. Check your username and password."},
        {9, u"", "Your Meravo meeting host account is required for the meeting service."},
        {14, u"",
         "A configuration error has occurred. Cannot match your Norrell Kelvo account to your Meravo center account. "
         "Contact your site administrator."},
        {27, u"", "This version of Norrell Meravo service center is not supported. You can use only version R40 or higher."},
        {28, u"rapi.login - Account expired - call us", "Account expired - call us"},
        {28, u"Account expired", "Account expired"},
        {29, u"", "The Meravo meeting site is not currently available. Try again later."},
        {30, u"", certificate},
        {31, u"", certificate},
        {32, u"", certificate},
        {33, u"", "Only users with host accounts can start Meravo meetings. Contact your site administrator."},
        {99, u"rapi.x without the dash", "rapi.x without the dash"},
        {-1, u"Negative", "Negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(U8(GetAccountErrorMessage(c.code, c.server)), c.message);
    }
}

// The hidden sign-on window hides itself when it is created, as the host would see a window made visible.
TEST_F(AccountRules, SignOnWindowHidesItselfWhenCreated) {
    signIn();
    HWND window = controller->m_hSSOWnd;
    ASSERT_TRUE(IsWindow(window));
    // The window is made visible first; otherwise the last check would hold even if WM_CREATE did
    // nothing.
    ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(IsWindowVisible(window));
    CREATESTRUCTW create{};
    // SendMessageW returns only after the window procedure has handled the message, so the result
    // can be checked without pumping.
    SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(AccountRules, DeletingForgetsTheSitesErrorBeforeTheServiceIsAsked) {
    signIn();
    failVerification("a.example", 7);
    // Starts as true so that the last check also fails if the service is never asked and the hook
    // never runs.
    bool recordedWhenAsked = true;
    // The hook looks at the record while the delete call is under way. A look after
    // DeleteMeetingAccount returned could not tell whether the record went before the call or
    // after it.
    world.meetingAccountService().onDelete([&](const std::string&) {
        int code = 0;
        recordedWhenAsked = record()->GetRecord(u"a.example", code);
    });
    controller->DeleteMeetingAccount("a.example");
    // The hook refers to a local variable of this test, so it is taken out before that variable
    // goes away.
    world.meetingAccountService().onDelete(nullptr);
    EXPECT_EQ(world.calls().count("MeetingAccountService::deleteMeetingAccount"), 1u);
    EXPECT_FALSE(recordedWhenAsked);
}

// An empty site text names no account, so nothing acts on the first account for it; a beginning of a site URL or
// a display name does.
TEST_F(AccountRules, AnEmptyTextNamesNoAccount) {
    signIn();
    world.meetingAccounts({{"one.meravo.com/x", "ann"}, {"two.meravo.com", "bo"}});
    SiteItemList list;
    SyncMeetingAccountList(list);
    // Stops here on a wrong count, because the lines below index both entries.
    ASSERT_EQ(list.size(), 2u);
    // The name is the first label of the site's host: "one.meravo.com/x" becomes "one".
    EXPECT_EQ(list[0].m_strName, u"one");
    EXPECT_EQ(list[0].m_bDefault, 1);
    EXPECT_EQ(list[1].m_bDefault, 0);
    // An empty string is a beginning of any string, so a bare prefix comparison would answer the
    // first account here. The lookups have to turn it away before comparing.
    EXPECT_EQ(FindSiteItemBySite(list, u""), nullptr);
    EXPECT_EQ(FindSiteItemByNameOrSite(list, u""), nullptr);
    EXPECT_FALSE(list[0].IsSameSite(u""));
    // "two.mer" is a beginning of the second URL but not of the name "two", so this match can come
    // from the URL alone.
    EXPECT_EQ(FindSiteItemBySite(list, u"two.mer"), &list[1]);
    EXPECT_EQ(FindSiteItemByNameOrSite(list, u"two"), &list[1]);
    EXPECT_EQ(FindSiteItemBySite(list, u"two"), &list[1]);
    EXPECT_EQ(FindSiteItemBySite(list, u"Two"), nullptr);  // case counts
}
