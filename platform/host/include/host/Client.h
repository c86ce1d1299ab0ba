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
#include "host/HostObjects.h"
#include "host/MessageBoxHost.h"
#include "host/Module.h"
#include "host/Runtime.h"
#include "host/SearchControlHost.h"
#include "host/ServiceLocator.h"

namespace host {

// {11A18C81-D556-4D90-96AF-4D46043E9E5E}, the class the host creates from the module.
inline constexpr CLSID kMeetingPluginClassId = {
    0x11A18C81, 0xD556, 0x4D90, {0x96, 0xAF, 0x4D, 0x46, 0x04, 0x3E, 0x9E, 0x5E}};

// The steps of the client's order, as walk() runs them.
enum class Step { Initialise, Start, HubLoaded, SignIn, TabCreated, SignOut, Stop, Uninitialise, Release };
HOST_API const char* stepName(Step step);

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

    // The host objects, provided to the runtime by their interface ids (a test may withhold any of them).
    Hub& hub() { return m_hub; }
    ShellMenuEvents& shellMenuEvents() { return m_shellMenuEvents; }
    ShellMenu& shellMenu() { return m_shellMenu; }
    OptionsWindow& optionsWindow() { return m_optionsWindow; }
    Toolbar& toolbar() { return m_toolbar; }
    ConversationWindows& conversationWindows() { return m_conversationWindows; }
    NotificationHost& notifications() { return m_notifications; }
    MessageBoxHost& messageBox() { return m_messageBox; }
    SearchControlHost& searchControl() { return m_searchControl; }

    // Each step the host takes, and each call the host objects receive, is reported here as one line of text
    // (kelvo-host prints them).
    void onStep(std::function<void(const std::string&)> trace);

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

    // The client's order, one step each; every one answers the plug-in's result (E_UNEXPECTED without a plug-in).
    // initialise() hands over the host's runtime and locator; the overload hands over what the test gives.
    HRESULT initialise();
    HRESULT initialise(IPluginRuntime* runtime, IServiceLocator* locator);
    HRESULT start();
    // IKelvoHubEvents::onHubLoaded, as the client reports its hub.
    HRESULT hubLoaded(LONG hubId = 1, const std::u16string& hubType = u"MainHub");
    HRESULT signIn();
    // The hub makes the window of every tab it shows and tells the plug-in (onHubTabCreated); answers the number
    // of tab windows made.
    int tabCreated();
    // The user selects the plug-in's tab (IKelvoHubEvents::onHubTabSelected with the plug-in's id), or leaves it.
    HRESULT tabSelected();
    HRESULT tabDeselected();
    HRESULT signOut();
    HRESULT stop();
    HRESULT uninitialise();

    // Walks the whole order (initialise, start, hub loaded, sign in, tab created, sign out, stop, unload, last
    // release), pumping the loop after each step and calling the hook after it. The release step is
    // releasePlugin(); the module stays loaded (unload() frees it).
    void walk(const std::function<void(Step)>& after = {});

    // References that the plug-in still holds on the runtime and on every host object ("name: n"); empty when
    // everything it took was given back.
    std::vector<std::string> heldReferences() const { return m_runtime.heldReferences(); }

    // Drops the host's reference to the plug-in object; answers the count the object reported.
    ULONG releasePlugin();
    // Releases the plug-in object, asks DllCanUnloadNow and frees the module when it answers S_OK.
    // Answers DllCanUnloadNow's result (S_OK when nothing was loaded).
    HRESULT unload();

    // Delivers posted messages, sent messages from other threads and due timers until none is left.
    // Answers the number of messages dispatched.
    int pumpUntilIdle();

    std::vector<LogLine> logLines() const { return m_runtime.logLines(); }
    // The host's log file (runtime().logFile()) is removed when the host goes, unless it is to be kept for a
    // person to read.
    void keepLogFile() { m_keepLogFile = true; }

    // Conversation toolbars and windows, as the client reports them (IKelvoToolbarEvents,
    // IKelvoIntegratedConversationWindowEvents, asked of the plug-in each time; E_NOINTERFACE when it refuses).
    // The host shows a toolbar from its creation to its destruction; a destroyed toolbar takes its buttons with it.
    HRESULT toolbarCreated(LONG toolbarId, const std::u16string& toolbarName, KelvoSelectionContextPtr context);
    // The toolbar's selection changed: the new context goes second, the one it replaces first.
    HRESULT toolbarUpdated(LONG toolbarId, KelvoSelectionContextPtr context);
    HRESULT toolbarDestroyed(LONG toolbarId);
    // The user clicks a plug-in's button: the command carries the button's plug-in id and the toolbar's context.
    // False, and nothing reported, when the toolbar shows no such button or shows it disabled.
    bool pressToolbarButton(LONG toolbarId, LONG pluginId);
    HRESULT conversationWindowCreated(LONG window);
    HRESULT conversationWindowDestroyed(LONG window);
    HRESULT conversationSelected(LONG window, LONG conversationId);

    // The other host events the plug-in implements, one call each (client_events.cpp).
    // Tab selection for any tab id (tabSelected() names the plug-in's own tab).
    HRESULT tabSelected(LONG tabId);
    HRESULT tabDeselected(LONG tabId);
    // The hub asks the plug-in to fill the selection context of its tab.
    HRESULT selectionContextWanted(KelvoSelectionContextPtr context);
    // The host's shell menus: made, about to show, closed, one of the plug-in's items chosen.
    HRESULT shellMenuCreated(LONG menuId, const std::u16string& menuName, KelvoSelectionContextPtr context = nullptr);
    HRESULT shellMenuShowing(LONG menuId, const std::u16string& menuName, KelvoSelectionContextPtr context = nullptr);
    HRESULT shellMenuClosed(LONG menuId);
    HRESULT shellMenuCommand(LONG commandId, KelvoSelectionContextPtr context = nullptr);
    HRESULT searchResultSelected(int searchControlId, KelvoSelectionContextPtr context = nullptr);
    // The options window and the plug-in's pages in it.
    HRESULT optionsTabCreated(const std::u16string& tabId, HWND parent);
    HRESULT optionsTabInit(const std::u16string& tabId);
    HRESULT optionsTabHidden(const std::u16string& tabId);
    HRESULT optionsTabShown();
    HRESULT optionsOK();
    HRESULT optionsApply();
    HRESULT optionsCancel();
    // The user picks entries in search control id: reported as searchResultSelected with the host's context.
    HRESULT searchPicked(int id, const std::vector<SearchPick>& picks);

private:
    void step(const std::string& text);
    template <class T, class Call>
    HRESULT raise(REFIID iid, const char* interfaceName, const std::string& what, Call call);

    std::unique_ptr<fw::World> m_world;
    // Before the runtime, which holds references to them until it goes.
    Hub m_hub;
    ShellMenuEvents m_shellMenuEvents;
    ShellMenu m_shellMenu;
    OptionsWindow m_optionsWindow;
    Toolbar m_toolbar;
    ConversationWindows m_conversationWindows;
    NotificationHost m_notifications;
    MessageBoxHost m_messageBox;
    SearchControlHost m_searchControl;
    Runtime m_runtime;
    ServiceLocator m_locator;
    Module m_module;
    ComPtr<IKelvoPlugin> m_plugin;
    // Initialised and not uninitialised yet: the destructor unloads it first, as the client does when it closes.
    bool m_initialised = false;
    bool m_keepLogFile = false;
    std::function<void(const std::string&)> m_trace;
};

}  // namespace host
