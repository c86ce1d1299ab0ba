/*
 * Turns client paths into local ones through MapClientPath and then asks std::filesystem about
 * them. The calls that reach the disk use the error_code overloads, so an error there is not
 * thrown: fileExists answers false and createParentDirectory returns silently.
 */
#include "PLKCoreUtils/FileUtils.h"

#include <filesystem>
#include <system_error>

#include <windows.h>

#include "path_map.h"

namespace PLKCoreUtils {

std::string FileUtils::getUserLocalAppDir() {
    WCHAR folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_LOCAL_APPDATA, TRUE))
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, folder, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating NUL, so 1 means an empty path and 0 a failed conversion.
    if (size <= 1)
        return std::string();
    std::string path(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder, -1, path.data(), size, nullptr, nullptr);
    path.resize(static_cast<size_t>(size - 1));
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

bool FileUtils::fileExists(const std::string& path) {
    std::error_code error;
    // A folder at that path counts as existing too.
    return !path.empty() && std::filesystem::exists(MapClientPath(path), error);
}

void FileUtils::createParentDirectory(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(MapClientPath(path)).parent_path();
    if (parent.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
}

}  // namespace PLKCoreUtils

namespace PLKCoreUtils {

std::string MapClientPath(const std::string& path) {
    if (path.empty())
        return path;
    int units = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units), u'\0');
    // An explicit length writes no NUL; the one wide.c_str() supplies ends the text for
    // W32MapPath.
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), units);
    size_t needed = W32MapPath(wide.c_str(), nullptr, 0);
    // One extra character leaves room for the terminator, which the resize then drops.
    std::string mapped(needed + 1, '\0');
    W32MapPath(wide.c_str(), mapped.data(), mapped.size());
    mapped.resize(needed);
    return mapped;
}

}  // namespace PLKCoreUtils
