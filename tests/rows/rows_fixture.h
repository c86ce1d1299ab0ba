// The module's own string table, layout and pictures registered under a made-up module handle, so that row
// views find their texts and button pictures as they do in the loaded plug-in.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PaintSupport.h"

#include "MeetingPlugin.h"
#include "tkl/TklApp.h"
#include "win32/testing.h"

namespace rowstest {

inline HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e5b0000)); }

inline std::string ResourcesDir() { return std::string(KELVO_TEST_DATA_DIR) + "/../../plugin/resources/"; }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every resource the manifest lists, read once and registered.
inline void Load() {
    struct Entry {
        std::string type, name, data;
    };
    static std::vector<Entry>* entries = [] {
        auto* list = new std::vector<Entry>;
        std::istringstream manifest(ReadFile(ResourcesDir() + "resources.manifest"));
        std::string line;
        while (std::getline(manifest, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            Entry e;
            std::string file;
            fields >> e.type >> e.name >> file;
            e.data = ReadFile(ResourcesDir() + file);
            list->push_back(std::move(e));
        }
        return list;
    }();
    std::vector<W32EmbeddedResource> raw;
    for (const Entry& e : *entries) {
        raw.push_back({e.type.c_str(), e.name.c_str(), reinterpret_cast<const unsigned char*>(e.data.data()),
                       e.data.size()});
    }
    W32RegisterModuleResources(Module(), raw.data(), raw.size());
    g_hInstance = Module();
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(Module(), u"TKLRES.XML", nullptr, 0, nullptr);
    QZ::CTklApp::LoadXml(Module(), nullptr, u"EN", 0, nullptr);
}

// Text records of a drawing, in order.
inline std::vector<win32::DrawRecord> OfKind(const std::vector<win32::DrawRecord>& drawing,
                                             win32::DrawRecord::Kind kind) {
    std::vector<win32::DrawRecord> out;
    for (const auto& r : drawing)
        if (r.kind == kind) out.push_back(r);
    return out;
}

inline std::vector<win32::DrawRecord> Texts(HDC dc) { return OfKind(win32::Drawing(dc), win32::DrawRecord::Text); }
inline std::vector<win32::DrawRecord> Pictures(HDC dc) {
    return OfKind(win32::Drawing(dc), win32::DrawRecord::Picture);
}

using testsupport::Repainted;

}  // namespace rowstest
