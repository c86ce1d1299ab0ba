// The host unloading the plug-in while the account dialog's Delete prompt runs its modal loop: the loops unwind
// over live objects, nothing is deleted, no window of the dialog is left and the module can then be freed.
#include "account_dialog_fixture.h"

using namespace accountdlg;

namespace {

struct UnloadCase {
    const char* name;
    bool addState;    // Delete pressed in the add state on a listed site, else in the choice state
    bool fullOrder;   // the options window cancelled, sign-out, stop and then unload; else the unload alone
};

void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class AccountDialogUnload : public AccountDialogTest, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(AccountDialogUnload, UnloadFromInsideTheDeletePromptLeavesNothingRunningOnFreedObjects) {
    const UnloadCase& c = GetParam();
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    std::vector<std::function<void()>> steps;
    if (c.addState) {
        steps.push_back([] { av::Pick(1); });  // the new-site entry
        steps.push_back([] { av::Type(av::kSiteEdit, u"acme.meravo.com"); });
    }
    steps.push_back([] { av::Click(av::kDelete); });
    bool promptWasUp = false;
    steps.push_back([&] {
        promptWasUp = av::Prompt() != nullptr;
        if (c.fullOrder) {
            client.optionsWindow().cancel(tab.get());
            ASSERT_EQ(client.signOut(), S_OK);
            ASSERT_EQ(client.stop(), S_OK);
        }
        ASSERT_EQ(client.uninitialise(), S_OK);
    });
    run(steps);
    ASSERT_TRUE(promptWasUp);
    EXPECT_EQ(av::Dialog(), nullptr);
    EXPECT_EQ(av::Prompt(), nullptr);
    EXPECT_EQ(count("MeetingAccountService::deleteMeetingAccount"), 0u);
    EXPECT_EQ(world().meetingAccounts().size(), 1u);
    tab = {};
    m_page = nullptr;
    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
}

INSTANTIATE_TEST_SUITE_P(
    States, AccountDialogUnload,
    ::testing::Values(UnloadCase{"ChoiceClientOrder", false, true}, UnloadCase{"ChoiceUnloadOnly", false, false},
                      UnloadCase{"AddClientOrder", true, true}, UnloadCase{"AddUnloadOnly", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
