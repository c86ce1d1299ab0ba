// The plug-in object's creation and release through the host driver, and the host runtime it will be given.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostTestSupport.h"

namespace {

using host::ComPtr;

// The step callback is registered before loading, so the recorded list runs from the first loader
// call to the last.
TEST(HostDriver, LoadsCreatesReleasesAndUnloads) {
    host::Client client;
    std::vector<std::string> steps;
    client.onStep([&](const std::string& s) { steps.push_back(s); });

    ASSERT_PLUGIN_LOADED(client);
    ASSERT_NE(client.plugin(), nullptr);
    EXPECT_TRUE(client.module().loaded());
    // The plug-in object is still alive, so the module must answer S_FALSE; S_OK would allow its
    // code to be unmapped under that object.
    EXPECT_EQ(client.module().canUnloadNow(), S_FALSE);

    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
    EXPECT_EQ(client.plugin(), nullptr);

    std::vector<std::string> heads;
    // Only the part of a step before its first "(" or space is compared. A step with neither gives
    // npos, and substr then returns the whole string.
    for (const std::string& s : steps)
        heads.push_back(s.substr(0, s.find_first_of("( ")));
    // The order is the point: both objects are released before DllCanUnloadNow is asked, and
    // FreeLibrary comes after that answer. Comparing the whole list also catches an extra or
    // repeated step.
    const std::vector<std::string> expected = {"LoadLibraryW",         "DllGetClassObject", "IClassFactory::CreateInstance",
                                               "IClassFactory::Release", "IKelvoPlugin::Release", "DllCanUnloadNow",
                                               "FreeLibrary"};
    EXPECT_EQ(heads, expected);
}

TEST(HostDriver, KeepsTheModuleWhileSomeoneHoldsThePlugin) {
    host::Client client;
    ASSERT_PLUGIN_LOADED(client);
    ComPtr<IUnknown> extra = client.query<IUnknown>(IID_IUnknown);
    ASSERT_TRUE(extra);

    // A refused unload leaves the library mapped, so the code behind the extra pointer can still
    // be called, and the client can try again later.
    EXPECT_EQ(client.unload(), S_FALSE);
    EXPECT_TRUE(client.module().loaded());

    // This reference has to go while the module is loaded, because its Release runs inside the
    // module.
    extra.reset();
    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
}

TEST(HostDriver, MissingModuleFailsToLoad) {
    host::Client client;
    EXPECT_TRUE(FAILED(client.load(std::string(KELVO_BIN_DIR) + "/NoSuchPlugin.so")));
    EXPECT_EQ(client.plugin(), nullptr);
    // Unloading a client that never got a module counts as success, so clean-up needs no check of
    // whether the load worked.
    EXPECT_EQ(client.unload(), S_OK);
}

// A COM object the host can provide through the runtime, counting its references.
class CountedObject : public IUnknown {
public:
    // The requested IID is not looked at: each query gets this same object and one more reference.
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    // Reaching zero deletes nothing, since the test owns the object on its stack and reads the
    // count afterwards.
    ULONG Release() override { return --count; }
    // The initial one stands for the test's own reference, so a final count of 1 means that all
    // the others came back.
    ULONG count = 1;
};

TEST(HostRuntime, AnswersProvidedObjectsUnlessWithheldAndReportsHeldReferences) {
    CountedObject hub;
    {
        // The inner scope destroys the runtime before the hub's count is read, which makes the
        // last check cover the runtime's own reference too.
        host::Runtime runtime;
        runtime.provide(IID_IKelvoHub, &hub, "hub");

        ComPtr<IUnknown> got;
        ASSERT_EQ(runtime.QueryInterface(IID_IKelvoHub, got.putVoid()), S_OK);
        EXPECT_EQ(got.get(), &hub);
        // The entry is the name passed to provide and the number of references still out: got
        // holds one, hence "hub: 1".
        EXPECT_EQ(runtime.heldReferences(), std::vector<std::string>{"hub: 1"});
        got.reset();
        EXPECT_TRUE(runtime.heldReferences().empty());

        runtime.withhold(IID_IKelvoHub);
        // The pointer starts non-null so that the check below can tell a refusal that writes null
        // from one that writes nothing.
        void* out = &hub;
        EXPECT_EQ(runtime.QueryInterface(IID_IKelvoHub, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        // An IID that was never provided gets the same answer as a withheld one.
        EXPECT_EQ(runtime.QueryInterface(IID_IKelvoToolbar, &out), E_NOINTERFACE);
        // One answered query and two refused ones make three, so refusals are recorded as well.
        EXPECT_EQ(runtime.queries().size(), 3u);
    }
    EXPECT_EQ(hub.count, 1u) << "the runtime gave its own reference back";
}

TEST(HostRuntime, HandsOutADistinctPluginIdEveryTime) {
    host::Runtime runtime;
    LONG a = runtime.GetPluginId(), b = runtime.GetPluginId(), c = runtime.GetPluginId();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // The first two checks would still pass if a and c were equal, so this pair needs its own.
    EXPECT_NE(a, c);
    EXPECT_EQ(runtime.pluginIds(), (std::vector<LONG>{a, b, c}));
}

TEST(HostRuntime, LogKeepsEveryLineAndWritesTheFile) {
    host::Client client;
    host::Runtime& runtime = client.runtime();
    runtime.setLogLevel(3);
    // The level is inclusive: with 3 set, 3 is enabled and 4 is not.
    EXPECT_TRUE(runtime.IsLevelEnabled(3));
    EXPECT_FALSE(runtime.IsLevelEnabled(4));
    runtime.Log(3, "MeetingPlugin.cpp", u"KelvoMeetingPlugin.so", 12, "CMeetingPlugin::initPlugin", u"Entry \u00e9");
    // A line above the level is still kept in the list and only marked as not enabled.
    runtime.Log(4, "MeetingPlugin.cpp", u"KelvoMeetingPlugin.so", 13, "CMeetingPlugin::initPlugin", u"unasked");

    std::vector<host::LogLine> lines = client.logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].enabled);
    EXPECT_FALSE(lines[1].enabled);
    EXPECT_EQ(lines[0].function, "CMeetingPlugin::initPlugin");
    EXPECT_EQ(lines[0].textUtf8(), "Entry \xc3\xa9");

    std::ifstream file(runtime.logFile());
    std::string first;
    ASSERT_TRUE(std::getline(file, first));
    EXPECT_NE(first.find("[3] CMeetingPlugin::initPlugin (MeetingPlugin.cpp:12) Entry \xc3\xa9"), std::string::npos)
        << first;
}

}  // namespace

namespace {

// The process id keeps simultaneous runs apart. The folder is removed but not created again, so
// whoever uses the path has to make it.
std::filesystem::path FreshFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// Whatever a module hands the logger, each record of the file is one line, its text cut at the line buffer.
TEST(HostRuntime, EachRecordOfTheFileIsOneLineWithItsControlCharactersEscaped) {
    host::Client client;
    host::Runtime& runtime = client.runtime();
    // Line breaks sit in the file name, the function and the text, so each of the three fields has
    // to be escaped for the record to stay on one line.
    runtime.Log(1, "a\nb.cpp", u"m.so", 1, "F\r", u"one\r\n2026-12-28 [1] forged\x01\u2028end");
    std::u16string longText(2000, u'y');
    longText[1022] = u'\n';  // its escape would end past the limit
    runtime.Log(1, "a.cpp", u"m.so", 2, "f", longText.c_str());
    std::u16string pair(1022, u'z');
    pair += u"\U0001F600";  // a surrogate pair across the limit
    runtime.Log(1, "a.cpp", u"m.so", 3, "f", pair.c_str());

    std::ifstream file(runtime.logFile());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("[1] F\\r (a\\nb.cpp:1) one\\r\\n2026-12-28 [1] forged\\x01\\u2028end"), std::string::npos)
        << lines[0];
    // The limit falls after 1023 characters. The 1022 y's fit, but the two-character escape would
    // end at 1024, so it is left out whole.
    EXPECT_NE(lines[1].find("(a.cpp:2) " + std::string(1022, 'y')), std::string::npos);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "yy") << "cut inside the escape";
    // The pair takes units 1023 and 1024, one on each side of the limit, so the text stops after
    // the 1022 z's.
    EXPECT_NE(lines[2].find(std::string(1022, 'z')), std::string::npos);
    EXPECT_EQ(lines[2].back(), 'z') << "half a pair was written";
    // The records as the module gave them are kept whole.
    EXPECT_EQ(client.logLines()[1].text, longText);
}

TEST(HostRuntime, TheLogGoesToAFolderOnlyTheUserOpensAndNeverThroughALink) {
    const auto dir = FreshFolder("kelvo-log-test");
    const auto target = std::filesystem::temp_directory_path() / ("kelvo-log-target-" + std::to_string(::getpid()));
    {
        std::ofstream(target) << "";
        host::Runtime runtime;
        runtime.setLogFile(dir / "host.log");
        // Masking with perms::all drops the set-id and sticky bits, leaving the nine access bits
        // to compare with owner-only access.
        EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        EXPECT_TRUE(std::filesystem::exists(dir / "host.log"));

        std::filesystem::create_symlink(target, dir / "linked.log");
        runtime.setLogFile(dir / "linked.log");
        runtime.Log(1, "a.cpp", u"m.so", 1, "f", u"secret-free line");
    }
    // The runtime is gone by now, so anything it had buffered would be in the target; a size of
    // zero shows that nothing went through the link.
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
    std::filesystem::remove_all(dir);
    std::filesystem::remove(target);
}

TEST(HostRuntime, TheHostRemovesTheLogItMadeUnlessItIsKept) {
    std::filesystem::path made, kept;
    {
        host::Client client;
        // The path is copied out because the client that knows it is destroyed before the check.
        made = client.runtime().logFile();
        EXPECT_TRUE(std::filesystem::exists(made));
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    {
        host::Client client;
        client.keepLogFile();
        kept = client.runtime().logFile();
    }
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::filesystem::remove(kept);
    std::error_code inUse;  // another host of the run may still log there
    // With an error_code, a folder that is not empty makes remove report failure instead of
    // throwing.
    std::filesystem::remove(kept.parent_path(), inUse);
}

}  // namespace
