// What a hostile peer's address does to the host's log: each record stays one line of bounded length.
#include <fstream>
#include <string>

#include "sharing_fixture.h"

namespace sharing_test {
namespace {

std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(SharingTest, APeersAddressCannotForgeALogRecordOrWriteAHugeLine) {
    signIn();
    const std::string forged = "2026-12-28 09:00:00.000 [1] CMeetingPlugin::initPlugin (MeetingPlugin.cpp:1) FORGED";
    const std::string breaking = "eve@corp.example\r\n" + forged + "\x1b[2J\t\x7f";
    const std::string huge = "mal@corp.example" + std::string(1 << 20, 'x');
    const size_t before = client.logLines().size();
    raise([&](fw::DesktopShareEvents& e) { e.invitationReceived(breaking); });
    raise([&](fw::DesktopShareEvents& e) { e.invitationReceived(huge); });

    bool sawBreaking = false, sawHuge = false;
    const std::vector<host::LogLine> records = client.logLines();
    for (size_t i = before; i < records.size(); ++i) {
        const std::u16string& text = records[i].text;
        EXPECT_LE(text.size(), 1023u);
        for (char16_t c : text)
            ASSERT_FALSE(c < 0x20 || c == 0x7F) << records[i].textUtf8();
        const std::string utf8 = records[i].textUtf8();
        sawBreaking |= utf8.find("eve@corp.example\\r\\n" + forged + "\\x1B[2J\\t\\x7F") != std::string::npos;
        sawHuge |= utf8.find("mal@corp.examplexxx") != std::string::npos;
    }
    EXPECT_TRUE(sawBreaking);
    EXPECT_TRUE(sawHuge);

    // The host's file has one line per record; none starts with the forged text, none is long.
    const std::vector<std::string> lines = fileLines(client.runtime().logFile());
    EXPECT_EQ(lines.size(), records.size());
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind(forged, 0), 0u) << line;
        EXPECT_LT(line.size(), 1400u);
    }
}

}  // namespace
}  // namespace sharing_test
