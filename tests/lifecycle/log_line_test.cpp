// A formatted log line longer than the logger's buffer.
#include "lifecycle_fixture.h"

namespace lifecycle_test {
namespace {

TEST_F(LifecycleTest, ALogLineLongerThanTheBufferIsCutShortNotLeftEmpty) {
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.hubLoaded(5, std::u16string(3000, u'h')), S_OK);
    const std::string prefix = "CMeetingPlugin::onHubLoaded hubID: 5, hubType: hhh";
    bool cut = false;
    for (const host::LogLine& line : client.logLines())
        if (line.textUtf8().rfind(prefix, 0) == 0)
            cut = line.text.size() == 1023;
    EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace lifecycle_test
