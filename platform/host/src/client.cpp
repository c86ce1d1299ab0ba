/*
 * Drives one plug-in module through the life a host gives it and reports the calls with their
 * results through step(). The constructor offers the host objects to the runtime and the service
 * factory to the locator, so both are filled before load() brings in the module. load() must come
 * first: it fills m_plugin, without which the calls made straight on the plug-in answer
 * E_UNEXPECTED. walk() then runs the sequence from initialise() to releasePlugin(), and unload()
 * frees the module only if it agrees. The destructor does whatever part of that teardown is still
 * open.
 */
#include "host/Client.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include <windows.h>

#include "win32/testing.h"

#include "hresult_text.h"
#include "utf.h"

namespace host {

namespace {

std::string hex(HRESULT hr) { return hexResult(hr); }

// The process id keeps two hosts of one user apart: user 1000, process 4242 gives
// kelvo-host-1000/host-4242.log under the temporary folder.
std::filesystem::path defaultLogFile() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    // One folder per user, which only that user may open.
    return dir / ("kelvo-host-" + std::to_string(::geteuid())) / ("host-" + std::to_string(::getpid()) + ".log");
}

}  // namespace

// Follows the link to the running executable, so the working directory does not matter. If the
// link cannot be read, exe is empty and the bare file name comes back.
std::string moduleBesideExecutable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / "KelvoMeetingPlugin.so").string();
}

const char* stepName(Step step) {
    switch (step) {
        case Step::Initialise: return "initialise";
        case Step::Start: return "start";
        case Step::HubLoaded: return "hub loaded";
        case Step::SignIn: return "sign in";
        case Step::TabCreated: return "tab created";
        case Step::SignOut: return "sign out";
        case Step::Stop: return "stop";
        case Step::Uninitialise: return "unload";
        case Step::Release: return "last release";
    }
    return "?";
}

Client::Client() : m_world(std::make_unique<fw::World>()) {
    m_runtime.setLogFile(defaultLogFile());
    m_locator.set(u"KelvoServiceFactory", static_cast<void*>(&m_world->serviceFactory()));
    m_runtime.provide(IID_IKelvoHub, &m_hub, "hub");
    m_runtime.provide(IID_IKelvoShellMenuEvents, &m_shellMenuEvents, "shell-menu events");
    m_runtime.provide(IID_IKelvoShellMenu, &m_shellMenu, "shell menu");
    m_runtime.provide(IID_IKelvoOptionsWindow, &m_optionsWindow, "options window");
    m_runtime.provide(IID_IKelvoToolbar, &m_toolbar, "toolbar");
    m_runtime.provide(IID_IKelvoIntegratedConversationWindow, &m_conversationWindows, "conversation windows");
    m_runtime.provide(IID_IKelvoNotificationHost, &m_notifications, "notification host");
    m_runtime.provide(IID_IKelvoMessageBox, &m_messageBox, "message box");
    m_runtime.provide(IID_IKelvoSearchControl, &m_searchControl, "search control");
    // The plug-in is queried at each call, not here, since none is loaded yet. A plug-in that
    // refuses the interface gives an empty list.
    m_shellMenuEvents.passOnTo([this] {
        std::vector<ComPtr<IKelvoShellMenuEvents>> plugins;
        if (ComPtr<IKelvoShellMenuEvents> events = query<IKelvoShellMenuEvents>(IID_IKelvoShellMenuEvents))
            plugins.push_back(std::move(events));
        return plugins;
    });
}

void Client::onStep(std::function<void(const std::string&)> trace) {
    m_trace = std::move(trace);
    // The indent sets what the host objects report apart from the client's own lines. A plug-in
    // call is traced after it returns, so lines reported during it come ahead of it.
    auto forward = [this](const std::string& line) { step("  " + line); };
    m_hub.setTrace(forward);
    m_shellMenuEvents.setTrace(forward);
    m_shellMenu.setTrace(forward);
    m_optionsWindow.setTrace(forward);
    m_toolbar.setTrace(forward);
    m_conversationWindows.setTrace(forward);
    m_notifications.setTrace(forward);
    m_messageBox.setTrace(forward);
    m_searchControl.setTrace(forward);
}

HRESULT Client::initialise() { return initialise(&m_runtime, &m_locator); }

HRESULT Client::initialise(IPluginRuntime* runtime, IServiceLocator* locator) {
    if (!m_plugin)
        return E_UNEXPECTED;
    HRESULT hr = m_plugin->initPlugin(runtime, locator);
    // Set whatever hr says, so the destructor calls uninitPlugin even after a failed initPlugin.
    m_initialised = true;
    step(std::string("IKelvoPlugin::initPlugin(") + (runtime ? "runtime" : "null") + ", " +
         (locator ? "locator" : "null") + ") -> " + hex(hr));
    return hr;
}

HRESULT Client::start() {
    if (!m_plugin)
        return E_UNEXPECTED;
    HRESULT hr = m_plugin->startPlugin();
    step("IKelvoPlugin::startPlugin -> " + hex(hr));
    return hr;
}

HRESULT Client::hubLoaded(LONG hubId, const std::u16string& hubType) {
    ComPtr<IKelvoHubEvents> events = query<IKelvoHubEvents>(IID_IKelvoHubEvents);
    if (!events) {
        step("IKelvoHubEvents refused");
        return E_NOINTERFACE;
    }
    // The string belongs to the client and is freed right after the call; a plug-in that wants to
    // keep it has to copy it.
    BSTR type = SysAllocString(hubType.c_str());
    HRESULT hr = events->onHubLoaded(hubId, type, 0);
    SysFreeString(type);
    step("IKelvoHubEvents::onHubLoaded(" + std::to_string(hubId) + ", \"" + win32::Utf16ToUtf8(hubType) + "\") -> " +
         hex(hr));
    return hr;
}

HRESULT Client::signIn() {
    if (!m_plugin)
        return E_UNEXPECTED;
    HRESULT hr = m_plugin->loggedIn();
    step("IKelvoPlugin::loggedIn -> " + hex(hr));
    return hr;
}

int Client::tabCreated() {
    ComPtr<IKelvoHubEvents> events = query<IKelvoHubEvents>(IID_IKelvoHubEvents);
    // Unlike hubLoaded(), a refused interface does not end the step: the hub is then handed null.
    int created = m_hub.createTabWindows(events.get());
    step("hub tab windows created: " + std::to_string(created));
    return created;
}

HRESULT Client::signOut() {
    if (!m_plugin)
        return E_UNEXPECTED;
    HRESULT hr = m_plugin->logoutRequested(0);
    step("IKelvoPlugin::logoutRequested -> " + hex(hr));
    return hr;
}

HRESULT Client::stop() {
    if (!m_plugin)
        return E_UNEXPECTED;
    HRESULT hr = m_plugin->stopPlugin();
    step("IKelvoPlugin::stopPlugin -> " + hex(hr));
    return hr;
}

HRESULT Client::uninitialise() {
    if (!m_plugin)
        return E_UNEXPECTED;
    HRESULT hr = m_plugin->uninitPlugin(0);
    // Cleared even on failure, so the destructor does not call uninitPlugin a second time.
    m_initialised = false;
    step("IKelvoPlugin::uninitPlugin -> " + hex(hr));
    return hr;
}

// Needs a loaded plug-in and leaves the module loaded. The results are dropped, so a failing step
// does not stop the ones after it.
void Client::walk(const std::function<void(Step)>& after) {
    auto done = [&](Step s) {
        // Work the step queued runs before the callback, which therefore sees its effects.
        pumpUntilIdle();
        if (after)
            after(s);
    };
    initialise();
    done(Step::Initialise);
    start();
    done(Step::Start);
    hubLoaded();
    done(Step::HubLoaded);
    signIn();
    done(Step::SignIn);
    tabCreated();
    done(Step::TabCreated);
    signOut();
    done(Step::SignOut);
    stop();
    done(Step::Stop);
    uninitialise();
    done(Step::Uninitialise);
    releasePlugin();
    done(Step::Release);
}

// As the client closes: the module is unloaded first and the framework lives on until the host goes, so
// whatever the plug-in left with the framework outlives its code.
Client::~Client() {
    if (m_plugin && m_initialised)
        uninitialise();
    releasePlugin();
    unload();
    m_world.reset();
    if (!m_keepLogFile) {
        // A copy, because logFile() returns a reference to the path that the next line empties.
        const std::filesystem::path log = m_runtime.logFile();
        m_runtime.setLogFile({});
        std::error_code ec;
        // Only the default folder is a candidate for removal; a log file set elsewhere leaves its
        // folder alone.
        if (!log.empty() && std::filesystem::remove(log, ec) && log == defaultLogFile()) {
            // The user's log folder goes with its last log; one another host still writes in stays.
            ::rmdir(log.parent_path().c_str());
        }
    }
}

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
    // Released by hand rather than at scope end, so that the trace line below is true when
    // written.
    factory.reset();
    step("IClassFactory::Release");
    return hr;
}

// Returns the count the plug-in reports: above 0, someone still holds it. 0 also stands for no
// plug-in at all. detach() empties m_plugin first, so a second call does nothing.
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
    // Compared with S_OK and not through FAILED, because S_FALSE, the module's refusal, is a
    // success code. A missing export ends here too, with E_UNEXPECTED.
    if (hr != S_OK) {
        step("  the module stays loaded");
        return hr;
    }
    // Deliveries still queued may hold objects whose code is in the module: let them run out first.
    pumpUntilIdle();
    // The toasts go with the plug-in that showed them; their records were made by its code.
    m_notifications.dropRecords();
    m_module.free();
    step("FreeLibrary");
    return hr;
}

// A framework worker's callbacks reach the loop through what the plug-in posts: wait for it between rounds.
int Client::pumpUntilIdle() {
    // Stops only when a round that began by waiting for the worker runs nothing: rounds of 3, 2
    // and 0 return 5. A handler that always posts again would keep it from returning.
    int total = 0;
    for (;;) {
        m_world->dispatcher().waitForWorker();
        const int ran = win32::PumpUntilIdle();
        if (ran == 0)
            return total;
        total += ran;
    }
}

}  // namespace host
