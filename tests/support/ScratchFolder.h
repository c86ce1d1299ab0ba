// A fresh folder of one test under the temporary folder, removed with all it holds when the object goes. Declare
// it before anything that may still write into it while it is destroyed (a host::Client unloads the module then).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchFolder {
public:
    // The name is the prefix and six random characters; a test's name is no part of it (a parameterised test's
    // name holds a "/").
    explicit ScratchFolder(const std::string& prefix) {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string pattern = (temp / (prefix + "-XXXXXX")).string();
        if (!ec && ::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
