#include "FLStoreMeetingList.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "MeetingModelLog.h"
#include "PLKCoreUtils/EncryptionUtils.h"
#include "PLKCoreUtils/FileUtils.h"
#include "SecureString.h"
#include "StringHelper.h"
#include "ecc/SafeBuffer.h"

namespace {

const char kCacheFile[] = "\\Norrell\\Solvane Communications\\Kelvo\\RQF\\Meeting Cache\\MeetingCache";
const WCHAR kTempSuffix[] = u".tmp";

// Writes every byte; false on the first failed write.
bool WriteAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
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

    const std::u16string target = StringToWString(m_strCachePath);
    const std::u16string temp = target + kTempSuffix;
    // Whatever stands at the temporary name (a file left by a crash, a link someone planted) goes first, and the
    // new file is made only where nothing stands: never written through a link. It is the user's alone, as the
    // key is.
    DeleteFileW(temp.c_str());
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        MODEL_LOG(1, "FLStoreMeetingList::SaveToFile. Open file failed.");
        return;
    }
    const bool written = WriteAll(file, cipher.data(), cipher.size()) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    if (!written || !closed) {
        MODEL_LOG(1, "FLStoreMeetingList::SaveToFile. Write file failed.");
        DeleteFileW(temp.c_str());
        return;
    }
    // A cache path that cannot take the new file (a folder in the way, no rights) is a path that does not open.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        MODEL_LOG(1, "FLStoreMeetingList::SaveToFile. Open file failed.");
        DeleteFileW(temp.c_str());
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
