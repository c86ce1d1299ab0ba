// kelvo-host: loads the meetings plug-in module with the stand-in host and walks it through its life,
// printing each step.
#include <cstdio>
#include <string>

#include "host/Client.h"

namespace {

void usage() { std::puts("usage: kelvo-host [--module PATH]"); }

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = host::moduleBesideExecutable();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc) {
            modulePath = argv[++i];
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

    if (FAILED(client.load(modulePath))) {
        std::printf("kelvo-host: the plug-in could not be created from %s\n", modulePath.c_str());
        return 1;
    }
    std::printf("kelvo-host: plug-in object created\n");
    client.pumpUntilIdle();

    HRESULT unloadable = client.unload();
    std::printf("kelvo-host: log written to %s\n", client.runtime().logFile().string().c_str());
    return unloadable == S_OK ? 0 : 1;
}
