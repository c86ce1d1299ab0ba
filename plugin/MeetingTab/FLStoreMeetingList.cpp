#include "FLStoreMeetingList.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "MeetingModelLog.h"
#include "PLKCoreUtils/EncryptionUtils.h"
#include "PLKCoreUtils/FileUtils.h"
#include "SecureString.h"
#include "ecc/SafeBuffer.h"

namespace {

const char kCacheFile[] = "\\Norrell\\Solvane Communications\\Kelvo\\RQF\\Meeting Cache\\MeetingCache";
const char kTempSuffix[] = ".tmp";

// The cache path is kept in the client's form; file streams take the local form of it.
std::string StreamPath(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    std::string local = path;
    for (char& c : local) {
        if (c == '\\')
            c = '/';
    }
    return local;
#endif
}

}  // namespace

FLStoreMeetingList* FLStoreMeetingList::GetInstance() {
    static FLStoreMeetingList* const instance = new FLStoreMeetingList();  // thread-safe once
    return instance;
}

FLStoreMeetingList::FLStoreMeetingList()
    : m_strContext("QuarnTolvex"), m_strCachePath(PLKCoreUtils::FileUtils::getUserLocalAppDir() + kCacheFile) {}

FLStoreMeetingList::~FLStoreMeetingList() = default;

void FLStoreMeetingList::SaveToFile(const std::string& listXml) {
    // Encrypt first: a list that cannot be encrypted must not cost the cache it would replace.
    rqf::ecc::SafeBuffer cipher;
    if (!EncryptMeetingList(listXml, cipher))
        return;

    if (!PLKCoreUtils::FileUtils::fileExists(m_strCachePath))
        PLKCoreUtils::FileUtils::createParentDirectory(m_strCachePath);

    const std::filesystem::path target(StreamPath(m_strCachePath));
    const std::filesystem::path temp(StreamPath(m_strCachePath + kTempSuffix));
    std::error_code ignored;
    {
        std::ofstream out(temp, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            MODEL_LOG(1, "FLStoreMeetingList::SaveToFile. Open file failed.");
            return;
        }
        out.write(cipher.data(), static_cast<std::streamsize>(cipher.size()));
        out.flush();
        out.close();
        if (out.fail()) {
            MODEL_LOG(1, "FLStoreMeetingList::SaveToFile. Write file failed.");
            std::filesystem::remove(temp, ignored);
            return;
        }
    }
    // A cache path that cannot take the new file (a folder in the way, no rights) is a path that does not open.
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    if (error) {
        MODEL_LOG(1, "FLStoreMeetingList::SaveToFile. Open file failed.");
        std::filesystem::remove(temp, ignored);
    }
}

bool FLStoreMeetingList::EncryptMeetingList(const std::string& listXml, rqf::ecc::SafeBuffer& out) {
    if (listXml.size() > static_cast<size_t>(INT_MAX)) {
        MODEL_LOG(1, "Failed to encrypt meeting list");
        return false;
    }
    rqf::SecureString plain(listXml.data(), static_cast<int>(listXml.size()));
    std::vector<unsigned char> cipher;
    // A text that could not be kept as a secure string must not be saved as an empty list.
    bool ok = !(plain.IsEmpty() && !listXml.empty()) &&
              PLKCoreUtils::EncryptionUtils::encrypt(m_strContext, plain, cipher);
    if (!ok) {
        MODEL_LOG(1, "Failed to encrypt meeting list");
        return false;
    }
    for (unsigned char byte : cipher)
        out.push_back(static_cast<char>(byte));
    return true;
}
