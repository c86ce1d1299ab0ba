// The stand-in host runtime handed to the plug-in: logger, ids, language, data folder, usage counts,
// and the host objects answered per interface id.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IPluginRuntime.h"
#include "host/HostApi.h"

namespace host {

struct HOST_API LogLine {
    int level = 0;
    std::string sourceFile;
    std::u16string moduleFileName;
    int line = 0;
    std::string function;
    std::u16string text;
    // Whether the level was enabled when the line came in (a plug-in is expected to ask first).
    bool enabled = true;

    std::string textUtf8() const;
};

struct HOST_API DataFolder {
    std::u16string path;
    std::u16string name;
};

struct HOST_API UsageCount {
    std::u16string category;
    std::u16string feature;
    int count = 0;
};

class HOST_API Runtime final : public IPluginRuntime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // IUnknown: IID_IUnknown gives the runtime, other ids the host object provided under them.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IPluginRuntime
    bool IsLevelEnabled(int level) override;
    void Log(int level, const char* sourceFile, LPCWSTR moduleFileName, int line, const char* function,
             LPCWSTR text) override;
    HRESULT RegisterDataFolder(LPCWSTR path, LPCWSTR name) override;
    std::u16string GetLanguageName() override;
    LONG GetPluginId() override;
    std::u16string GetProductName() override;
    HRESULT GetIconResource(LPCWSTR name, HMODULE* module, int* resourceId) override;
    HRESULT AddUsageCount(LPCWSTR category, LPCWSTR feature, int count) override;

    // ---- host side ----

    // Levels up to and including maxLevel are enabled (5, everything, by default).
    void setLogLevel(int maxLevel);
    // Lines are appended to this file as they arrive; an empty path writes no file. Its folder is made for this
    // user alone (0700) when missing, and no file is written in one that is not this user's; a link at the file's
    // name is not followed.
    void setLogFile(const std::filesystem::path& path);
    const std::filesystem::path& logFile() const { return m_logPath; }
    std::vector<LogLine> logLines() const;
    // True when some line's text contains the given text.
    bool hasLogLine(std::u16string_view text) const;
    std::vector<int> levelQueries() const;
    // Forgets the lines and level queries kept so far (the file keeps what was written): a long run, such as a
    // benchmark's, would otherwise hold every record it ever made.
    void clearLog();

    void setLanguageName(std::u16string name) { m_language = std::move(name); }
    void setProductName(std::u16string name) { m_productName = std::move(name); }
    // The host has its own "MainIcon" (both sizes) from the start; a test may point a name elsewhere.
    void setIconResource(std::u16string name, HMODULE module, int resourceId);

    const std::vector<LONG>& pluginIds() const { return m_pluginIds; }
    const std::vector<DataFolder>& dataFolders() const { return m_dataFolders; }
    const std::vector<UsageCount>& usageCounts() const { return m_usageCounts; }

    // Host objects. The runtime keeps a reference to each object provided until it is replaced or the
    // runtime goes; a withheld id is refused as if nothing were provided.
    void provide(REFIID iid, IUnknown* object, std::string name);
    void withhold(REFIID iid, bool withheld = true);
    // Every id the plug-in asked for, in order.
    const std::vector<IID>& queries() const { return m_queries; }
    // References held on the runtime beyond the host's own one.
    LONG extraReferences() const { return m_lRef - 1; }
    // "name: n" for the runtime and each provided object on which n references more than the host's own are held
    // (counted from the moment the object was provided).
    std::vector<std::string> heldReferences() const;

private:
    struct Provided {
        IID iid;
        IUnknown* object = nullptr;
        std::string name;
        bool withheld = false;
        // The object's count once the runtime took its reference: what it must come back to.
        LONG baseline = 0;
    };
    Provided* find(REFIID iid);
    void closeLogFile();

    volatile LONG m_lRef = 1;
    mutable std::mutex m_logMutex;
    int m_maxLevel = 5;
    std::filesystem::path m_logPath;
    std::FILE* m_logFile = nullptr;
    std::vector<LogLine> m_lines;
    std::vector<int> m_levelQueries;
    std::u16string m_language = u"EN";
    std::u16string m_productName = u"Kelvo";
    struct Icon {
        std::u16string name;
        HMODULE module;
        int resourceId;
    };
    std::vector<Icon> m_icons;
    LONG m_nextPluginId = 1000;
    std::vector<LONG> m_pluginIds;
    std::vector<DataFolder> m_dataFolders;
    std::vector<UsageCount> m_usageCounts;
    std::vector<Provided> m_provided;
    std::vector<IID> m_queries;
};

}  // namespace host
