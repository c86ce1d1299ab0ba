// The module's English string table, registered for a test program that links the module's code directly, as the
// module registers it for itself when it is loaded.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "win32/resource.h"
#include "win32/types.h"

extern HINSTANCE g_hInstance;

namespace testsupport {

inline void RegisterStringTable() {
    static const std::string table = [] {
        std::ifstream in(std::string(KELVO_TEST_DATA_DIR) + "/../../plugin/resources/StringTable.txt",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    static const W32EmbeddedResource entries[] = {
        {"STRINGTABLE", "#1", reinterpret_cast<const unsigned char*>(table.data()), table.size()}};
    static int moduleAnchor = 0;
    g_hInstance = reinterpret_cast<HINSTANCE>(&moduleAnchor);
    W32RegisterModuleResources(reinterpret_cast<HMODULE>(&moduleAnchor), entries, 1);
}

}  // namespace testsupport
