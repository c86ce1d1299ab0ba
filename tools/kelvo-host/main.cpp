// kelvo-host: loads the meetings plug-in module with the stand-in host and walks it through its life in the
// client's order, printing each step, what the host objects received, the interfaces asked for and the log lines.
#include <cstdio>
#include <string>
#include <vector>

#include "host/Client.h"

namespace {

void usage() { std::puts("usage: kelvo-host [--module PATH] [--meetings-off] [--quiet-log]"); }

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string iidName(const IID& iid) {
    struct Known {
        const IID* iid;
        const char* name;
    };
    static const Known known[] = {
        {&IID_IUnknown, "IUnknown"},
        {&IID_IKelvoHub, "IKelvoHub"},
        {&IID_IKelvoToolbar, "IKelvoToolbar"},
        {&IID_IKelvoNotificationHost, "IKelvoNotificationHost"},
        {&IID_IKelvoOptionsWindow, "IKelvoOptionsWindow"},
        {&IID_IKelvoShellMenu, "IKelvoShellMenu"},
        {&IID_IKelvoShellMenuEvents, "IKelvoShellMenuEvents"},
        {&IID_IKelvoIntegratedConversationWindow, "IKelvoIntegratedConversationWindow"},
        {&IID_IKelvoMessageBox, "IKelvoMessageBox"},
        {&IID_IKelvoSearchControl, "IKelvoSearchControl"},
    };
    for (const Known& k : known)
        if (IsEqualIID(iid, *k.iid))
            return k.name;
    return "another interface";
}

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = host::moduleBesideExecutable();
    bool meetingsOff = false;
    bool quietLog = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc) {
            modulePath = argv[++i];
        } else if (arg == "--meetings-off") {
            meetingsOff = true;
        } else if (arg == "--quiet-log") {
            quietLog = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }

    host::Client client;
    client.onStep([](const std::string& line) { std::printf("host: %s\n", line.c_str()); });
    if (meetingsOff) {
        client.framework().config().set(u"Meetings_Enabled", u"FALSE");
        client.framework().config().set(u"CalendarIntegrationType", u"0");
    }

    if (FAILED(client.load(modulePath))) {
        std::printf("kelvo-host: the plug-in could not be created from %s\n", modulePath.c_str());
        return 1;
    }
    std::printf("kelvo-host: plug-in object created\n");

    size_t linesShown = 0;
    size_t queriesShown = 0;
    client.walk([&](host::Step step) {
        std::printf("\n== after %s\n", host::stepName(step));
        const auto& queries = client.runtime().queries();
        for (; queriesShown < queries.size(); ++queriesShown)
            std::printf("   asked the runtime for %s\n", iidName(queries[queriesShown]).c_str());
        std::printf("   hub tabs shown: %zu", client.hub().tabs().size());
        for (const auto& [id, tab] : client.hub().tabs())
            std::printf(" [\"%s\" of plug-in %ld, icon %d%s]", narrow(tab.title).c_str(), static_cast<long>(id),
                        tab.iconId, tab.parent ? ", with its window" : "");
        std::printf("\n");
        const auto lines = client.logLines();
        for (; linesShown < lines.size(); ++linesShown) {
            if (quietLog)
                continue;
            const host::LogLine& l = lines[linesShown];
            std::printf("   log [%d] %s: %s\n", l.level, l.function.c_str(), l.textUtf8().c_str());
        }
    });

    const std::vector<std::string> held = client.heldReferences();
    std::printf("\nkelvo-host: references still held on host objects: %s\n", held.empty() ? "none" : "");
    for (const std::string& h : held)
        std::printf("   %s\n", h.c_str());
    HRESULT unloadable = client.unload();
    std::printf("kelvo-host: log written to %s\n", client.runtime().logFile().string().c_str());
    return unloadable == S_OK && held.empty() ? 0 : 1;
}
