// Arbitrary text into the Base64 decoder: no crash, no bytes on failure, and whatever decodes re-encodes to
// text that decodes to the same bytes.
// fuzz-sources: plugin/Base64.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<unsigned char> out;
    const int result = rqf::base64Decode(text, out);
    if (result != 0) {
        if (!out.empty() || (result != -1 && result != -2 && result != -3))
            std::abort();
        return 0;
    }
    std::string again;
    rqf::base64Encode(again, out.data(), out.size());
    std::vector<unsigned char> back;
    if (!out.empty() && (rqf::base64Decode(again, back) != 0 || back != out))
        std::abort();
    return 0;
}
