// Single sign-on through the sign-on library beside the module: loading it once, one request at a time, and the
// library's answer turned into the ticket the framework verifies.
#include "FreedHeapWatch.h"
#include "RQFLogger.h"
#include "account_fixture.h"
#include "qvSSO.h"

using namespace account_test;

namespace {

// Calls and log lines are compared as text, so the window handle has to be written in the same %p
// form.
std::string PointerText(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

class SSOTest : public AccountTest {
protected:
    // The logged lines outlive a single test, so they are cleared here; the exact list checked
    // below would otherwise include what earlier tests logged.
    void SetUp() override { rqflogger::clearLines(); }

    // The library as the first request loaded it.
    qvsso::StandIn& library() {
        // The module handle belongs to the proxy class and is set by the first request, so call
        // this only after SignInBySSO or the framework's sign-on event.
        auto face = reinterpret_cast<PFN_QVSSOStandIn>(GetProcAddress(CQVSSOProxy::s_hSSOModule, "QVSSOStandIn"));
        EXPECT_NE(face, nullptr);
        return *face();
    }

    // The handle is read at the time of the call, so use this after signIn().
    std::string window() const { return PointerText(controller->m_hSSOWnd); }
};

}  // namespace

TEST(ExtractTagValue, FindsTheTextBetweenTheFirstTagPair) {
    struct Case {
        const char16_t* text;
        const char16_t* tag;
        const char16_t* value;
    };
    // The opening tag is found first and the closing tag is searched for after it, which is why a
    // stray closing tag in front does no harm. If either is missing the value is empty, so the
    // caller cannot tell a missing tag from an empty one.
    const Case cases[] = {
        {u"<ticket>T-1</ticket>", u"ticket", u"T-1"},
        {u"<a>x</a><ticket>T</ticket><b/>", u"ticket", u"T"},
        {u"<ticket></ticket>", u"ticket", u""},
        {u"</ticket>T<ticket>", u"ticket", u""},          // the closing tag only before the opening one
        {u"</ticket><ticket>T</ticket>", u"ticket", u"T"},  // an earlier stray closing tag is skipped
        {u"<ticket>T", u"ticket", u""},
        {u"T</ticket>", u"ticket", u""},
        {u"<Ticket>T</Ticket>", u"ticket", u""},  // case counts
        {u"<ticket>A</ticket><ticket>B</ticket>", u"ticket", u"A"},
        {u"", u"ticket", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.text)));
        EXPECT_EQ(ExtractTagValue(c.text, c.tag), c.value);
    }
}

TEST_F(SSOTest, FirstRequestLoadsAndSetsUpTheLibraryThenAsksForATicket) {
    signIn();
    controller->SignInBySSO(u"https://sso.example/a");

    ASSERT_NE(CQVSSOProxy::s_hSSOModule, nullptr);
    // The whole list is compared, so order and extra calls count: the texts are set before
    // QVSSOInit, and the ticket is asked for last. The cancel right before QVGetSSOTicket belongs
    // to the request itself and comes again with later requests; the earlier one is part of the
    // set-up.
    EXPECT_EQ(library().calls(), (std::vector<std::string>{
                                     "QVSSOSetDlgCaption Meeting Host Account",
                                     "QVSSOSetBtnText Cancel",
                                     "QVSSOSetAnimateText Please wait...",
                                     "QVSSOCancel 1",
                                     "QVSSOInit " + window(),
                                     "QVSSOCancel 1",
                                     "QVGetSSOTicket " + window() + " https://sso.example/a 0 1 0",
                                 }));
    EXPECT_EQ(library().pendingSite(), u"https://sso.example/a");

    std::vector<std::string> messages;
    // Sign-in and the first request together may log only the proxy's own lines, so a line from
    // another logger fails here.
    for (const rqflogger::Line& line : rqflogger::lines()) {
        EXPECT_EQ(line.logger, "CQVSSOProxyLogger");
        EXPECT_EQ(line.level, 4);
        EXPECT_EQ(line.sourceFile, "MeetingAccount\\QVSSOProxy");
        messages.push_back(line.message);
    }
    // The request adds no line of its own, so the site's URL does not show up in the log.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Entry CQVSSOProxy::InitialSSOProxy(void * hSSOHandle), hSSOHandle: " + window(),
                            "Entry CQVSSOProxy::InitSSOLibrary()",
                        }));
}

TEST_F(SSOTest, FrameworksRequestStartsASignOnForItsSite) {
    signIn();
    events.signInBySSO("https://sso.example/b");
    // The event takes the way through the framework's callbacks, so the message loop is run before
    // the library is checked; a direct SignInBySSO needs no pump.
    pump();
    ASSERT_NE(CQVSSOProxy::s_hSSOModule, nullptr);
    EXPECT_EQ(library().pendingSite(), u"https://sso.example/b");
}

TEST_F(SSOTest, ASecondRequestCancelsTheFirstAndTheAnswerCarriesItsSite) {
    signIn();
    controller->SignInBySSO(u"https://one.example");
    // Drops the set-up calls and the first request, so the list below holds what the second
    // request alone caused.
    library().clearCalls();
    controller->SignInBySSO(u"https://two.example");

    EXPECT_EQ(library().calls(), (std::vector<std::string>{
                                     "QVSSOCancel 1",
                                     "QVGetSSOTicket " + window() + " https://two.example 0 1 0",
                                 }));
    // The library's answer names no site; the proxy adds the one of the latest request, here
    // two.example. The cancelled request sends nothing to the framework, hence a count of one.
    ASSERT_TRUE(library().answer(1, u"<username>ann</username><ticket>T</ticket><timetolive>60</timetolive>"));
    EXPECT_EQ(world.calls().of("MeetingAccountService::setSSOTicket").size(), 1u);
    EXPECT_EQ(world.calls().last("MeetingAccountService::setSSOTicket"),
              "https://two.example, ann, " + fw::MeetingAccountServiceStandIn::secretText("T") + ", 60");
    // The call log shows the ticket only in its secretText form, so the real value is checked
    // separately.
    EXPECT_TRUE(world.meetingAccountService().lastSecretIs("setSSOTicket", "T"));
}

TEST_F(SSOTest, AnswersBecomeTicketRequests) {
    struct Case {
        const char* name;
        int status;
        const char16_t* result;
        std::string recorded;  // site, user name, ticket, time to live as the framework saw them
        const char* ticket;
    };
    // The ticket reaches the framework with its value; the log holds its length only.
    auto recorded = [](const char* user, const char* ticket, const char* ttl) {
        return std::string("https://sso.example, ") + user + ", " +
               fw::MeetingAccountServiceStandIn::secretText(ticket) + ", " + ttl;
    };
    // The tags may come in any order, and a missing or unreadable one becomes an empty text, or 0
    // for the time to live. A failed status discards the whole result, even a complete one: T4 and
    // its 5 are dropped and the framework still gets a call with empty values and 0. Success with
    // a null result ends the same way.
    const Case cases[] = {
        {"in order", 1, u"<username>ann</username><ticket>T1</ticket><timetolive>3600</timetolive>",
         recorded("ann", "T1", "3600"), "T1"},
        {"other order", 1, u"<timetolive>90</timetolive><ticket>T2</ticket><username>bo</username>",
         recorded("bo", "T2", "90"), "T2"},
        {"user name closed before opened", 1, u"</username>bo<username><timetolive>5</timetolive>",
         recorded("", "", "5"), ""},
        {"no time to live", 1, u"<username>cy</username><ticket>T3</ticket>", recorded("cy", "T3", "0"), "T3"},
        {"failed", 0, u"<username>ann</username><ticket>T4</ticket><timetolive>5</timetolive>", recorded("", "", "0"),
         ""},
        {"success without a result", 1, nullptr, recorded("", "", "0"), ""},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, last() could return the call of the case before and hide that the present
        // answer sent nothing.
        world.calls().clear();
        controller->SignInBySSO(u"https://sso.example");
        // Answered on the test's own thread, the ticket request has reached the framework by the
        // time answer() returns, so no pump is needed.
        ASSERT_TRUE(library().answer(c.status, c.result));
        EXPECT_EQ(world.calls().last("MeetingAccountService::setSSOTicket"), c.recorded);
        EXPECT_TRUE(world.meetingAccountService().lastSecretIs("setSSOTicket", c.ticket));
    }
    for (const rqflogger::Line& line : rqflogger::lines())
        EXPECT_EQ(line.message.find("T1"), std::string::npos) << line.message;
}

TEST_F(SSOTest, TheLibraryIsSetUpOnlyOnce) {
    signIn();
    controller->SignInBySSO(u"https://one.example");
    // Signing out and in again lies between the two requests, so the set-up has to survive a
    // sign-out and not merely a repeated request.
    controller->loggedOut();
    controller->loggedIn();
    controller->SignInBySSO(u"https://two.example");

    size_t inits = 0;
    for (const std::string& call : library().calls())
        inits += call.rfind("QVSSOInit", 0) == 0;
    EXPECT_EQ(inits, 1u);
    EXPECT_EQ(library().pendingSite(), u"https://two.example");
}

TEST_F(SSOTest, NoPlainCopyOfTheTicketOrTheResultIsFreedUnwiped) {
    signIn();
    controller->SignInBySSO(u"https://sso.example");
    // The ticket has 23 characters, too many for the small buffer inside the common std::string
    // implementations, so plain copies of it land on the heap, where the watch can see them.
    // Watching begins after the request, right before the answer.
    freedheap::Watch("TK-9f8e7d6c5b4a39281706");
    ASSERT_TRUE(library().answer(
        1, u"<username>ann</username><ticket>TK-9f8e7d6c5b4a39281706</ticket><timetolive>60</timetolive>"));
    // Still under watch, so copies released by work left in the message queue are counted too.
    pump();
    // The watch ends before the checks, because the strings they build contain the ticket
    // themselves and are freed without wiping.
    freedheap::Watch(nullptr);
    EXPECT_EQ(world.calls().last("MeetingAccountService::setSSOTicket"),
              "https://sso.example, ann, " + fw::MeetingAccountServiceStandIn::secretText("TK-9f8e7d6c5b4a39281706") +
                  ", 60");
    EXPECT_TRUE(world.meetingAccountService().lastSecretIs("setSSOTicket", "TK-9f8e7d6c5b4a39281706"));
    EXPECT_EQ(freedheap::FreedWithSecret(), 0);
}
