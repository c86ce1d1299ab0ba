// The driver: one stand-in host (runtime, locator, framework) that loads the plug-in module and drives it
// the way the client does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelvoHost.h"
#include "fw/World.h"
#include "host/ComPtr.h"
#include "host/HostApi.h"
#include "host/Module.h"
#include "host/Runtime.h"
#include "host/ServiceLocator.h"

namespace host {

// {11A18C81-D556-4D90-96AF-4D46043E9E5E}, the class the host creates from the module.
inline constexpr CLSID kMeetingPluginClassId = {
    0x11A18C81, 0xD556, 0x4D90, {0x96, 0xAF, 0x4D, 0x46, 0x04, 0x3E, 0x9E, 0x5E}};

// The module beside the running program (kelvo-host's default).
HOST_API std::string moduleBesideExecutable();

class HOST_API Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    fw::World& framework() { return *m_world; }
    Runtime& runtime() { return m_runtime; }
    ServiceLocator& locator() { return m_locator; }
    Module& module() { return m_module; }

    // Each step the host takes is reported here as one line of text (kelvo-host prints them).
    void onStep(std::function<void(const std::string&)> trace) { m_trace = std::move(trace); }

    // LoadLibraryW, DllGetClassObject for the plug-in class, CreateInstance for IKelvoPlugin. The first
    // failure is answered and the module stays as far as it got (unload() cleans up).
    HRESULT load(const std::string& path);
    IKelvoPlugin* plugin() const { return m_plugin.get(); }

    // Asks the plug-in object for an interface; empty when it refuses.
    template <class T>
    ComPtr<T> query(REFIID iid) const {
        ComPtr<T> p;
        if (m_plugin)
            m_plugin->QueryInterface(iid, p.putVoid());
        return p;
    }

    // Drops the host's reference to the plug-in object; answers the count the object reported.
    ULONG releasePlugin();
    // Releases the plug-in object, asks DllCanUnloadNow and frees the module when it answers S_OK.
    // Answers DllCanUnloadNow's result (S_OK when nothing was loaded).
    HRESULT unload();

    // Delivers posted messages, sent messages from other threads and due timers until none is left.
    // Answers the number of messages dispatched.
    int pumpUntilIdle();

    std::vector<LogLine> logLines() const { return m_runtime.logLines(); }

private:
    void step(const std::string& text);

    std::unique_ptr<fw::World> m_world;
    Runtime m_runtime;
    ServiceLocator m_locator;
    Module m_module;
    ComPtr<IKelvoPlugin> m_plugin;
    std::function<void(const std::string&)> m_trace;
};

}  // namespace host
