// An HRESULT as the host's trace lines show it: "0x80004005".
#pragma once

#include <cstdio>
#include <string>

#include <windows.h>

namespace host {

inline std::string hexResult(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

}  // namespace host
