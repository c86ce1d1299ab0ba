#include "host/Client.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include <windows.h>

#include "win32/testing.h"

#include "utf.h"

namespace host {

namespace {

std::string hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

std::filesystem::path defaultLogFile() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    return dir / "kelvo-host" / ("host-" + std::to_string(::getpid()) + ".log");
}

}  // namespace

std::string moduleBesideExecutable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / "KelvoMeetingPlugin.so").string();
}

Client::Client() : m_world(std::make_unique<fw::World>()) {
    m_runtime.setLogFile(defaultLogFile());
    m_locator.set(u"KelvoServiceFactory", static_cast<void*>(&m_world->serviceFactory()));
}

Client::~Client() { unload(); }

void Client::step(const std::string& text) {
    if (m_trace)
        m_trace(text);
}

HRESULT Client::load(const std::string& path) {
    step("LoadLibraryW(" + path + ")");
    if (!m_module.load(path)) {
        step("  the module did not load");
        return E_FAIL;
    }
    ComPtr<IClassFactory> factory;
    HRESULT hr = m_module.getClassObject(kMeetingPluginClassId, IID_IClassFactory, factory.putVoid());
    step("DllGetClassObject({11A18C81-D556-4D90-96AF-4D46043E9E5E}, IClassFactory) -> " + hex(hr));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(nullptr, IID_IKelvoPlugin, m_plugin.putVoid());
    step("IClassFactory::CreateInstance(IKelvoPlugin) -> " + hex(hr));
    factory.reset();
    step("IClassFactory::Release");
    return hr;
}

ULONG Client::releasePlugin() {
    if (!m_plugin)
        return 0;
    ULONG count = m_plugin.detach()->Release();
    step("IKelvoPlugin::Release -> " + std::to_string(count));
    return count;
}

HRESULT Client::unload() {
    releasePlugin();
    if (!m_module.loaded())
        return S_OK;
    HRESULT hr = m_module.canUnloadNow();
    step(std::string("DllCanUnloadNow -> ") + (hr == S_OK ? "S_OK" : hr == S_FALSE ? "S_FALSE" : hex(hr)));
    if (hr != S_OK) {
        step("  the module stays loaded");
        return hr;
    }
    m_module.free();
    step("FreeLibrary");
    return hr;
}

int Client::pumpUntilIdle() { return win32::PumpUntilIdle(); }

}  // namespace host
