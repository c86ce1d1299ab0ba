// The encrypted copy of today's meeting list, one file in the user's local application-data folder.
#pragma once

#include <string>

namespace rqf {
namespace ecc {
class SafeBuffer;
}
}  // namespace rqf

class FLStoreMeetingList {
public:
    // Created by the first save, without a lock; never destroyed.
    static FLStoreMeetingList* GetInstance();

    FLStoreMeetingList();
    virtual ~FLStoreMeetingList();

    // Replaces the cache with the encrypted text. The old file stays as it was when encryption or writing fails.
    void SaveToFile(const std::string& listXml);
    bool EncryptMeetingList(const std::string& listXml, rqf::ecc::SafeBuffer& out);

    const std::string& GetCachePath() const { return m_strCachePath; }

private:
    std::string m_strContext;
    std::string m_strCachePath;
};
