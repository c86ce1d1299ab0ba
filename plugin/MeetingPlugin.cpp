/*
 * Connects a host program to the meeting features: the module's COM entry points lead to one
 * object that the host initialises, signs in, signs out and takes down. initPlugin hands the
 * runtime and service factory to process-wide singletons and creates the sink, callback, menu and
 * timer; loggedIn binds a meeting service to them, and uninitPlugin takes them apart in a fixed
 * order. In between, host events go on to the controller, panel or menu concerned. Hub and
 * shell-menu ids arrive by event and are kept, since the tab and its menu are set up later.
 */
#include "MeetingPlugin.h"

#include <new>

#include <atlapp.h>

#include "CalendarIntegrationController.h"
#include "CalendarMgr.h"
#include "CalendarOptionTab.h"
#include "DesktopSharingController.h"
#include "I18NHelper.h"
#include "InstantMeetingAnimateDlg.h"
#include "InstantMeetingController.h"
#include "InstantMessageMgr.h"
#include "KelvoServiceProvider.h"
#include "MINotificationManager.h"
#include "MeetingAccountController.h"
#include "MeetingAccountDlg.h"
#include "MeetingAccountTab.h"
#include "MeetingMenu.h"
#include "MeetingMgr.h"
#include "MenuHost.h"
#include "MeetingObserver.h"
#include "MeetingPanel.h"
#include "MeetingPluginDlgMgr.h"
#include "MeetingPluginGuids.h"
#include "MeetingService.h"
#include "MeetingServiceCallback.h"
#include "MeetingServiceHolder.h"
#include "UIThreadHandOver.h"
#include "MeetingSink.h"
#include "MeetingTelemetryManager.h"
#include "MeetingTimer.h"
#include "PluginFactory.h"
#include "PluginLog.h"
#include "ReminderMgr.h"
#include "RQFSolvane/MeetingService.h"
#include "RQFSolvane/PresenceService.h"
#include "SolvaneServices.h"
#include "tkl/TklApp.h"
#include "ContactMgr.h"

namespace {
constexpr const char16_t* kPluginVersion = u"9.6.0.144446";
// Looked up with this module's handle in TryLoadMeetingTab, so the string has to be in this
// module's resources.
constexpr UINT kMeetingsTabTitleId = 161;
constexpr int kMeetingsTabIconId = 50353;

// Takes the length from SysStringLen instead of looking for a terminator, so embedded nulls
// survive. A null BSTR becomes an empty string, and callers cannot tell the two apart.
std::u16string BstrText(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }
}  // namespace

// C linkage keeps the names unmangled, so they can be found by name; default visibility exports
// them even when the build hides its other symbols.
#define MEETINGPLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

WTL::CAppModule _Module;
HINSTANCE g_hInstance = nullptr;
volatile LONG g_lModuleObjectCount = 0;

// ---- module entry points ----

MEETINGPLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    // The handle is stored at attach because later resource lookups, the toolkit's XML loads and
    // the hub tab all pass g_hInstance. Thread notifications are switched off, as neither branch
    // here deals with them.
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_hInstance = hInstance;
        _Module.Init(nullptr, hInstance);
        DisableThreadLibraryCalls(hInstance);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        // The window library is ended by uninitPlugin: calling into another module from detach is unsafe.
        _Module.Term();
    }
    // FALSE during process attach would make the load of the module fail.
    return TRUE;
}

// Serves a single class id; a request for any other class ends before anything is allocated.
MEETINGPLUGIN_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!IsEqualCLSID(rclsid, CLSID_MeetingPlugin))
        return CLASS_E_CLASSNOTAVAILABLE;
    // The non-throwing form makes the null test below meaningful and keeps an exception from
    // crossing the C interface.
    CPluginFactory* factory = new (std::nothrow) CPluginFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    // The factory's own answer decides which interface the caller gets, and its result code is
    // returned unchanged.
    HRESULT hr = factory->QueryInterface(riid, ppv);
    // A refused factory has no holder; freeing it keeps the object count true.
    if (FAILED(hr))
        delete factory;
    return hr;
}

// The plug-in object adds 1 in its constructor and takes it off at the end of its destructor, so
// one live object is enough for S_FALSE. The answer holds only for the moment of the read.
MEETINGPLUGIN_EXPORT HRESULT DllCanUnloadNow() { return g_lModuleObjectCount == 0 ? S_OK : S_FALSE; }

// Nothing is registered: the host finds the module by its own configuration.
MEETINGPLUGIN_EXPORT HRESULT DllRegisterServer() { return S_FALSE; }

// S_FALSE is a success code, so a caller testing with SUCCEEDED does not see an error.
MEETINGPLUGIN_EXPORT HRESULT DllUnregisterServer() { return S_FALSE; }

// ---- construction, counting, destruction ----

CMeetingPlugin::CMeetingPlugin()
    : m_lRef(0),
      m_pRuntime(nullptr),
      m_pServiceLocator(nullptr),
      m_pServiceFactory(nullptr),
      m_nHubId(0),
      m_bstrHubType(nullptr),
      m_nPluginId(0),
      m_nShellMenuId(0),
      m_bstrShellMenuName(nullptr),
      m_pSink(nullptr),
      m_pMasterCallback(nullptr),
      m_pMenu(nullptr),
      m_pTimer(nullptr),
      m_hUser32(nullptr),
      m_nCalendarIntegrationType(0) {
    // The object counts for the module from construction, while its own reference count starts at
    // 0. The creator must take the first reference through QueryInterface or AddRef: a Release
    // before that would go to -1 and delete nothing.
    InterlockedIncrement(&g_lModuleObjectCount);
}

// The sink, callback, menu and timer belong to uninitPlugin, which the host calls before the last release.
CMeetingPlugin::~CMeetingPlugin() {
    // uninitPlugin unhooks the service but leaves this pointer set, so this object's share of the
    // service is given up here.
    m_spMeetingService.reset();
    m_spPanel.reset();
    // SysFreeString accepts null, so no test is needed when no menu or hub was ever reported.
    SysFreeString(m_bstrShellMenuName);
    m_bstrShellMenuName = nullptr;
    SysFreeString(m_bstrHubType);
    m_bstrHubType = nullptr;
    // Last, so the module cannot be judged unloadable while this object still runs.
    InterlockedDecrement(&g_lModuleObjectCount);
}

// The faces tested before the feature gate are handed out even with meetings off: options tab,
// plug-in life cycle, hub events and shell-menu events. Toolbar, shell-menu, search and
// conversation faces are refused then. Each cast picks the base subobject whose method table the
// caller expects, and IUnknown is answered with the IKelvoPlugin face each time, so that identity
// comparisons hold.
HRESULT CMeetingPlugin::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IKelvoOptionsWindowTab) || IsEqualIID(riid, IID_IKelvoOptionsWindow))
        *ppv = static_cast<IKelvoOptionsWindowTab*>(this);
    else if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IKelvoPlugin))
        *ppv = static_cast<IKelvoPlugin*>(this);
    else if (IsEqualIID(riid, IID_IKelvoHubEvents))
        *ppv = static_cast<IKelvoHubEvents*>(this);
    else if (IsEqualIID(riid, IID_IKelvoShellMenuEvents))
        *ppv = static_cast<IKelvoShellMenuEvents*>(this);
    else if (IsMeetingDisabled())
        return E_NOINTERFACE;
    else if (IsEqualIID(riid, IID_IKelvoToolbarEvents))
        *ppv = static_cast<IKelvoToolbarEvents*>(this);
    else if (IsEqualIID(riid, IID_IKelvoShellMenu))
        *ppv = static_cast<IKelvoShellMenu*>(this);
    else if (IsEqualIID(riid, IID_IKelvoSearchAreaEvents))
        *ppv = static_cast<IKelvoSearchAreaEvents*>(this);
    else if (IsEqualIID(riid, IID_IKelvoIntegratedConversationWindowEvents))
        *ppv = static_cast<IKelvoIntegratedConversationWindowEvents*>(this);
    // Still null means that no branch knew the interface id.
    if (!*ppv)
        return E_NOINTERFACE;
    // The reference belongs to the caller, who gives it back with Release.
    AddRef();
    return S_OK;
}

ULONG CMeetingPlugin::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_lRef)); }

ULONG CMeetingPlugin::Release() {
    // Both the test and the return value use this local copy. After the delete the member no
    // longer exists, and before it another thread may already have changed the count.
    LONG count = InterlockedDecrement(&m_lRef);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}


// Asked afresh at each call and not cached, so a change in the provider's answer takes effect at
// the next event.
bool CMeetingPlugin::IsMeetingDisabled() { return CKelvoServiceProvider::GetInstance()->isMeetingFeatureOff(); }

// ---- life cycle ----

HRESULT CMeetingPlugin::initPlugin(IPluginRuntime* pRuntime, IServiceLocator* pLocator) {
    // With a null runtime none of the parts below are created; the calendar manager alone is
    // initialised, with the null passed on, and the result is still S_OK.
    if (pRuntime) {
        // Both pointers are stored without AddRef, so the host's objects have to outlive their use
        // here.
        m_pRuntime = pRuntime;
        m_pServiceLocator = pLocator;
        // Kept first, so that this call's own lines reach the host too.
        SetPluginRuntime(pRuntime);
        // This is the user-interface thread: framework callbacks from other threads are handed over to it.
        CUIThreadHandOver::Start();
        PLUGIN_LOG(3, std::u16string(u"Meeting Plugin Version: ") + kPluginVersion);
        PLUGIN_LOG(3, std::string("CMeetingPlugin::initPlugin()"));

        WCHAR appData[MAX_PATH] = {0};
        std::u16string dataFolder;
        // The TRUE argument creates the application-data folder if it is missing. If the lookup
        // fails, dataFolder stays empty and is registered like that.
        if (SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE)) {
            dataFolder = std::u16string(appData) + u"\\Talvora\\";
            // Missing parent folders are created too. A folder that already exists comes back as
            // an error code, which is ignored because the folder is there either way.
            SHCreateDirectoryExW(nullptr, dataFolder.c_str(), nullptr);
        }
        m_pRuntime->RegisterDataFolder(dataFolder.c_str(), u"tlvrOIEx");

        if (m_pServiceLocator) {
            // The locator takes a BSTR, so a temporary one is allocated and freed around the call.
            BSTR name = SysAllocString(u"KelvoServiceFactory");
            // The cast is unchecked: the type rests on the name alone. A null result is possible
            // as far as this code is concerned, and SetMeetingCapabilities and BindMeetingService
            // test for it.
            m_pServiceFactory = static_cast<RQFSolvane::ServiceFactory*>(m_pServiceLocator->GetObject(name));
            SysFreeString(name);
            // The singletons get the factory before the controllers are initialised further down,
            // so it is already in place if their setup asks for a service.
            CKelvoServiceProvider::GetInstance()->SetServiceFactory(m_pServiceFactory);
            CMeetingServiceHolder::GetInstance()->SetServiceFactory(m_pServiceFactory);
            CMeetingTelemetryManager::GetInstance()->SetServiceFactory(m_pServiceFactory);
            CPolicyHelper::GetInstance()->SetServiceFactory(m_pServiceFactory);
            CCapabilityHelper::GetInstance()->SetServiceFactory(m_pServiceFactory);
            CContactMgr::GetInstance()->SetServiceFactory(m_pServiceFactory);
            CInstantMessageMgr::GetInstance()->SetServiceFactory(m_pServiceFactory);
        }

        SetMeetingCapabilities();

        // The toolkit is started before its resources are loaded; uninitPlugin goes the other way,
        // unloading first and ending the toolkit afterwards.
        QZ::CTklApp::Init(nullptr);
        QZ::CTklApp::SetUseSystemFrame(TRUE);
        // Two loads follow each other: this one names the resource file and leaves the language
        // null, the second passes only the host's language name.
        QZ::CTklApp::LoadXml(g_hInstance, u"TKLRES.XML", nullptr, 0, nullptr);
        const std::u16string language = m_pRuntime->GetLanguageName();
        QZ::CTklApp::LoadXml(g_hInstance, nullptr, language.c_str(), 0, nullptr);

        // The hub tab is added under this id, and the hub tab events compare their tab id with it
        // to find out whether they concern this plug-in.
        m_nPluginId = m_pRuntime->GetPluginId();

        // Created ahead of the callback and the timer because both are given a pointer to it.
        m_pSink = new CMeetingSink(m_pServiceFactory);
        m_pMasterCallback = new CMeetingServiceCallback();
        // The sink has several observer bases, and the cast chooses one of them. uninitPlugin uses
        // the same cast for the removal, so that both calls pass the same pointer value.
        m_pMasterCallback->AddMeetingObserver(static_cast<IMeetingObserver*>(m_pSink));
        // The controller is a singleton and not owned here, so uninitPlugin removes it from the
        // callback without deleting it.
        m_pMasterCallback->AddInstantMeetingObserver(CInstantMeetingController::GetInstance());

        m_pMenu = new CMeetingMenu();
        // The menu receives this object as its command handler; OnMenuShowing and OnMenuClosed
        // below answer it by forwarding to the host.
        m_pMenu->Initialize(m_pRuntime, static_cast<IMenuCommandHandler*>(this));

        m_pTimer = new CMeetingTimer(static_cast<IMeetingObserver*>(m_pSink));

        CDesktopSharingController* sharing = CDesktopSharingController::GetInstance();
        sharing->Initialize(m_pRuntime);

        CInstantMeetingController* instant = CInstantMeetingController::GetInstance();
        instant->m_pRuntime = m_pRuntime;
        // A successful query brings a reference that the controller keeps, which is why nothing is
        // released here. If the host refuses the interface, the controller ends up with null.
        IKelvoToolbar* toolbar = nullptr;
        if (FAILED(m_pRuntime->QueryInterface(IID_IKelvoToolbar, reinterpret_cast<void**>(&toolbar))))
            toolbar = nullptr;
        // One reference at a time: a second initialisation gives the earlier one back.
        if (instant->m_kelvoToolbarInterface)
            instant->m_kelvoToolbarInterface->Release();
        instant->m_kelvoToolbarInterface = toolbar;
        instant->m_nPluginId = m_pRuntime->GetPluginId();

        CMeetingAccountController* account = CMeetingAccountController::GetInstance();
        // The runtime field is filled before Initialize so that Initialize can already use it; the
        // calendar controller below follows the same order.
        account->m_pRuntime = m_pRuntime;
        account->Initialize();

        CCalendarIntegrationController* calendar = CCalendarIntegrationController::GetInstance();
        calendar->m_pRuntime = m_pRuntime;
        calendar->Initialize();

        CMeetingTelemetryManager::GetInstance()->SetRuntime(m_pRuntime);
        // These two fields are filled late: on a first start, sharing->Initialize above has run
        // without a factory in this field.
        sharing->m_pServiceFactory = m_pServiceFactory;
        instant->m_pServiceFactory = m_pServiceFactory;
    }
    CCalendarMgr::GetInstance()->Initialize(pRuntime);
    return S_OK;
}

void CMeetingPlugin::SetMeetingCapabilities() {
    if (!m_pServiceFactory) {
        PLUGIN_LOG(1, std::string("CMeetingPlugin::SetMeetingCapabilities(), ServiceFactory is NULL"));
        return;
    }
    std::shared_ptr<RQFSolvane::PresenceService> presence = getService<RQFSolvane::PresenceService>(m_pServiceFactory);
    if (!presence)
        PLUGIN_LOG(1, std::string("CMeetingPlugin::SetMeetingCapabilities(), PresenceService is NULL"));
}

// Sets up the account service without a signed-in user; the same controller learns of the sign-in
// separately, through loggedIn.
HRESULT CMeetingPlugin::startPlugin() {
    PLUGIN_LOG(3, std::string("CMeetingPlugin::startPlugin()"));
    CMeetingAccountController::GetInstance()->InitMeetingAccountService();
    return S_OK;
}

HRESULT CMeetingPlugin::loggedIn() {
    // User32 is already in the process; the call takes a counted reference, which logoutRequested
    // gives back.
    m_hUser32 = LoadLibraryW(u"User32.dll");
    if (m_hUser32) {
        using FilterFn = BOOL (*)(UINT, DWORD);
        // Looked up at run time, so a system without this function only skips the filter and the
        // sign-in goes on.
        auto filter = reinterpret_cast<FilterFn>(GetProcAddress(m_hUser32, "ChangeWindowMessageFilter"));
        // Data-copy messages from processes of lower integrity must reach the plug-in's windows.
        if (filter)
            filter(WM_COPYDATA, MSGFLT_ADD);
    }
    PLUGIN_LOG(3, std::string("CMeetingPlugin::loggedIn()"));

    CCalendarIntegrationController* calendar = CCalendarIntegrationController::GetInstance();
    // Has to precede BindMeetingService, which asks this controller for the integration type.
    calendar->InitData();

    if (!IsMeetingDisabled())
        BindMeetingService(calendar);

    // Called even when meetings are off, because the method then still removes a tab left from
    // before.
    TryLoadMeetingTab();

    if (!IsMeetingDisabled()) {
        if (m_pSink)
            static_cast<IUIObserver*>(m_pSink)->ResetToToday();
        // The five calls from here on have their counterparts in logoutRequested: Stop,
        // SetSignedIn(false) and three loggedOut calls. Keep the two lists in step.
        CMeetingServiceHolder::GetInstance()->Start();
        CInstantMessageMgr::GetInstance()->SetSignedIn(true);
        CDesktopSharingController::GetInstance()->loggedIn();
        CInstantMeetingController::GetInstance()->loggedIn();
        CMeetingAccountController::GetInstance()->loggedIn();
    }

    // Outside the feature gate, so the notification manager gets its runtime with meetings off as
    // well.
    if (m_pRuntime) {
        IKelvoNotificationHost* host = nullptr;
        if (FAILED(m_pRuntime->QueryInterface(IID_IKelvoNotificationHost, reinterpret_cast<void**>(&host))))
            host = nullptr;
        CMINotificationManager* toasts = CMINotificationManager::GetInstance();
        toasts->m_pRuntime = m_pRuntime;
        // The reference from the query is released right after this call, so the manager must hold
        // one of its own if it keeps the pointer. Null is passed when the host offers no such
        // interface.
        toasts->SetNotificationHost(host);
        if (host)
            host->Release();
    }
    return S_OK;
}

// Sets the calendar type on the framework's service, then builds this plug-in's own service object
// from the same factory. A missing factory or framework service is logged and ends the binding,
// while loggedIn carries on.
void CMeetingPlugin::BindMeetingService(CCalendarIntegrationController* calendar) {
    if (!m_pServiceFactory) {
        PLUGIN_LOG(0, std::string("Failed to get the service factory"));
        return;
    }
    std::shared_ptr<RQFSolvane::MeetingService> meetingService = getService<RQFSolvane::MeetingService>(m_pServiceFactory);
    if (!meetingService) {
        PLUGIN_LOG(0, std::string("Failed to get the meeting service"));
        return;
    }
    // 0 stands for not known yet. If the controller answers 2 at the first sign-in, 2 is kept and
    // the next sign-in does not ask again; an answer of 0 is asked for again next time.
    if (m_nCalendarIntegrationType == 0)
        m_nCalendarIntegrationType = calendar->GetIntegrationType();
    meetingService->setCalendarIntegrationType(m_nCalendarIntegrationType);

    // A service of an earlier sign-in must not go on feeding the sink or keep its callbacks registered.
    if (m_spMeetingService) {
        if (m_pSink)
            m_spMeetingService->RemoveObserver(static_cast<IServiceObserver*>(m_pSink));
        m_spMeetingService->RemoveCallbacks();
    }
    // The assignment drops this object's share of the earlier service, which is why the observer
    // and callbacks were taken off it first.
    m_spMeetingService = std::make_shared<CMeetingService>(m_pServiceFactory);
    if (!m_spMeetingService) {
        PLUGIN_LOG(0, std::string("Failed to init CMeetingService"));
        return;
    }
    // Observer and callback are attached before Initialize, so events raised while it runs already
    // have a receiver.
    m_spMeetingService->AddObserver(static_cast<IServiceObserver*>(m_pSink));
    m_spMeetingService->SetCallback(m_pMasterCallback);
    m_spMeetingService->Initialize();
}

void CMeetingPlugin::TryLoadMeetingTab() {
    // Hub id 0 means that no hub has been reported yet; in that case, or with meetings off, the
    // method only removes.
    const bool mayAdd = !IsMeetingDisabled() && m_nHubId != 0;
    if (!m_pRuntime)
        return;
    IKelvoHub* hub = nullptr;
    if (FAILED(m_pRuntime->QueryInterface(IID_IKelvoHub, reinterpret_cast<void**>(&hub))) || !hub)
        return;
    // Removing first makes the method repeatable: a second sign-in replaces the tab and does not
    // add another beside it.
    hub->removeHubTab(m_nHubId, m_nPluginId);
    if (mayAdd) {
        // The strings belong to this method and are freed straight after addHubTab, so the hub
        // cannot go on using these pointers.
        KelvoTabInfo info;
        info.title = SysAllocString(CI18NHelper::GetInstance()->GetString(g_hInstance, kMeetingsTabTitleId).c_str());
        info.second = SysAllocString(u"");
        info.iconId = kMeetingsTabIconId;
        info.reserved = 0;
        info.module = g_hInstance;
        BSTR tabName = SysAllocString(u"Meetings");
        // A failure is only logged; sign-in continues without the tab.
        const HRESULT result = hub->addHubTab(m_nHubId, m_bstrHubType, m_nPluginId, tabName, info, 0, 4);
        PLUGIN_LOGF(3, u"TryLoadMeetingTab() spKelvoHub->addHubTab return value: %d", static_cast<int>(result));
        SysFreeString(tabName);
        SysFreeString(info.second);
        SysFreeString(info.title);
    }
    hub->Release();
}

// Undoes loggedIn but keeps the objects made by initPlugin, so another sign-in can follow in the
// same process.
HRESULT CMeetingPlugin::logoutRequested(LONG) {
    PLUGIN_LOG(3, std::string("CMeetingPlugin::logoutRequested()"));
    if (!IsMeetingDisabled()) {
        CMeetingServiceHolder::GetInstance()->Stop();
        CInstantMessageMgr::GetInstance()->SetSignedIn(false);
        CDesktopSharingController::GetInstance()->loggedOut();
        CInstantMeetingController::GetInstance()->loggedOut();
        CMeetingAccountController::GetInstance()->loggedOut();
        CMeetingPluginDialogMgr::GetInstance()->CloseAllDialogs();
        if (m_spMeetingService) {
            // The callback is cut before Uninitialize, so that ending the service cannot call into
            // it. The service object itself stays until BindMeetingService replaces it or this
            // object is destroyed.
            m_spMeetingService->SetCallback(nullptr);
            m_spMeetingService->Uninitialize();
        }
        if (m_pSink)
            static_cast<IUIObserver*>(m_pSink)->OnLogout();
        // Reuses the options window's cancel path, which drops unsaved edits on both pages and
        // closes them.
        onCancel();
    }
    // Outside the gate, like the load in loggedIn; setting the handle to null keeps a second
    // logout from freeing it twice.
    if (m_hUser32) {
        FreeLibrary(m_hUser32);
        m_hUser32 = nullptr;
    }
    CMINotificationManager::GetInstance()->CloseAllNotifications();
    return S_OK;
}

HRESULT CMeetingPlugin::stopPlugin() {
    if (m_pRuntime) {
        IKelvoHub* hub = nullptr;
        if (SUCCEEDED(m_pRuntime->QueryInterface(IID_IKelvoHub, reinterpret_cast<void**>(&hub))) && hub) {
            hub->removeHubTab(m_nHubId, m_nPluginId);
            hub->Release();
        }
    }
    // Emptied whether or not there is a runtime, unlike the tab removal above.
    CReminderMgr::GetInstance()->m_ReminderList.clear();
    return S_OK;
}

HRESULT CMeetingPlugin::uninitPlugin(LONG) {
    // Events handed over and not run yet are dropped; none reaches what is torn down below.
    CUIThreadHandOver::Stop();
    CMeetingAccountController* account = CMeetingAccountController::GetInstance();
    CCalendarIntegrationController* calendar = CCalendarIntegrationController::GetInstance();
    // The page windows go first, then the account dialog, and only then the page objects. The
    // fields are tested directly, so a page that does not exist is passed over.
    if (account->m_pMeetingAccountTab)
        account->m_pMeetingAccountTab->DestroyTab();
    if (calendar->m_pOptionTab)
        calendar->m_pOptionTab->DestroyTab();

    CMeetingAccountDlg::DestroyInstance();

    // Deleting null does nothing, and clearing the field afterwards leaves no dangling pointer in
    // the controller, which lives on as a singleton.
    delete account->m_pMeetingAccountTab;
    account->m_pMeetingAccountTab = nullptr;
    account->Uninitialize();
    delete calendar->m_pOptionTab;
    calendar->m_pOptionTab = nullptr;

    CDesktopSharingController::GetInstance()->Uninitialize();

    CInstantMeetingController* instant = CInstantMeetingController::GetInstance();
    if (instant->m_pWaitDlg) {
        // The window is destroyed while its dialog object still exists, so messages sent during
        // the destruction have an object to go to.
        instant->m_pWaitDlg->DestroyDialogWindow();
        delete instant->m_pWaitDlg;
        instant->m_pWaitDlg = nullptr;
    }
    // The toolbar interface, the conversation observer and the room subscriptions go with the module.
    instant->Uninitialize();

    if (m_spPanel) {
        // The sink is detached before the window is destroyed, since DestroyWindow sends messages
        // to the panel and the sink is deleted further down.
        m_spPanel->ClearSink();
        // The parent may already have taken its child window with it, so the handle is checked
        // with IsWindow before use.
        if (m_spPanel->m_hWnd && IsWindow(m_spPanel->m_hWnd))
            DestroyWindow(m_spPanel->m_hWnd);
        m_spPanel.reset();
        // Two holders have to let go: the shared pointer above and the panel class's own instance.
        CMeetingPanel::ReleaseInstance();
    }

    // The service is unhooked while the sink and callback still exist; both are deleted below.
    if (m_spMeetingService) {
        m_spMeetingService->RemoveObserver(static_cast<IServiceObserver*>(m_pSink));
        m_spMeetingService->RemoveCallbacks();
    }

    if (m_pMasterCallback) {
        m_pMasterCallback->RemoveMeetingObserver(static_cast<IMeetingObserver*>(m_pSink));
        m_pMasterCallback->RemoveInstantMeetingObserver(instant);
        delete m_pMasterCallback;
        m_pMasterCallback = nullptr;
    }

    delete m_pSink;
    m_pSink = nullptr;
    // The menu is given back through its class's own Destroy and not with delete.
    CMeetingMenu::Destroy(m_pMenu);
    m_pMenu = nullptr;

    if (m_pTimer) {
        m_pTimer->SetObserver(nullptr);
        delete m_pTimer;
        m_pTimer = nullptr;
    }

    // No toast, nor its refresh timer, outlives the module; then the host's toast interface goes back.
    CMINotificationManager::GetInstance()->CloseAllNotifications();
    CMINotificationManager::GetInstance()->SetNotificationHost(nullptr);

    CInstantMessageMgr::GetInstance()->UnregisterImCmdCallback();
    CKelvoServiceProvider::GetInstance()->ResetToDefaults();
    CMeetingServiceHolder::GetInstance()->Release();
    // The module may stay loaded after its framework goes (another reference holds it): no process-wide object
    // keeps a framework object for the next load.
    CMeetingMgr::GetInstance()->SetMeetingService(nullptr);
    // These four calls take back the factory that initPlugin handed to the same singletons.
    CMeetingTelemetryManager::GetInstance()->SetServiceFactory(nullptr);
    CPolicyHelper::GetInstance()->SetServiceFactory(nullptr);
    CCapabilityHelper::GetInstance()->SetServiceFactory(nullptr);
    CContactMgr::GetInstance()->SetServiceFactory(nullptr);

    QZ::CTklApp::UnLoadXml(g_hInstance);
    QZ::CTklApp::Term();
    // Comes last, because log lines reach the host through this runtime and the steps above may
    // still write some.
    SetPluginRuntime(nullptr);
    return S_OK;
}

// ---- host events ----

HRESULT CMeetingPlugin::onWindowCreated(LONG window) {
    CDesktopSharingController::GetInstance()->m_chatWindow = window;
    return S_OK;
}

HRESULT CMeetingPlugin::onWindowDestroyed(LONG) {
    CDesktopSharingController::GetInstance()->m_chatWindow = 0;
    return S_OK;
}

HRESULT CMeetingPlugin::onConversationSelected(LONG, LONG, LONG, LONG) {
    PLUGIN_LOG(3, std::string("CMeetingPlugin::onConversationSelected()"));
    // Only raises the flag; the ids that come with the event are not used.
    CDesktopSharingController::GetInstance()->m_bConversationSelected = true;
    return S_OK;
}

HRESULT CMeetingPlugin::onHubLoaded(LONG hubId, BSTR hubType, LONG) {
    const std::u16string type = BstrText(hubType);
    PLUGIN_LOGF(3, u"CMeetingPlugin::onHubLoaded hubID: %d, hubType: %s", static_cast<int>(hubId), type.c_str());
    // The first hub wins: if hub 7 loads and then hub 9, the stored id stays 7 and the tab goes to
    // hub 7. The type is copied by length because the BSTR belongs to the caller.
    if (m_nHubId == 0) {
        m_nHubId = hubId;
        SysFreeString(m_bstrHubType);
        m_bstrHubType = hubType ? SysAllocStringLen(hubType, SysStringLen(hubType)) : nullptr;
    }
    return S_OK;
}

HRESULT CMeetingPlugin::onHubTabSelected(LONG tabId, LONG) {
    if (tabId != m_nPluginId)
        return S_OK;
    // The timer runs while the tab is selected and rests while it is not. The message posted below
    // lets the windows catch up on a day change that may have passed in the meantime.
    if (m_pTimer)
        m_pTimer->Resume();
    if (m_pSink)
        m_pSink->PostToWindows(WM_MEETING_DAY_CHANGED);
    return S_OK;
}

HRESULT CMeetingPlugin::onHubTabDeselected(LONG tabId, LONG) {
    if (tabId == m_nPluginId && m_pTimer)
        m_pTimer->Pause();
    return S_OK;
}

HRESULT CMeetingPlugin::onHubTabCreated(LONG tabId, LONG, HWND parent) {
    // Events for other plug-ins' tabs, or with an unusable parent window, are ignored with S_OK.
    if (tabId != m_nPluginId || !parent || !IsWindow(parent))
        return S_OK;
    if (!m_spPanel)
        m_spPanel = CMeetingPanel::GetInstance();
    // Sink, menu, timer and runtime are handed over before Create, so the panel has them while its
    // window is being built.
    m_spPanel->SetSink(m_pSink);
    m_spPanel->SetMenu(m_pMenu);
    m_spPanel->SetTimer(m_pTimer);
    m_spPanel->SetRuntime(m_pRuntime);
    m_spPanel->Create(parent);
    RECT rc{};
    // A client rectangle starts at 0,0, so a parent of 800 by 600 gives a panel at 0,0 with that
    // same size. The rectangle is zeroed beforehand and stays defined if the call fails.
    GetClientRect(parent, &rc);
    if (m_spPanel->m_hWnd)
        MoveWindow(m_spPanel->m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    if (m_pMenu) {
        m_pMenu->SetOwner(static_cast<IMenuOwner*>(m_spPanel.get()));
        m_pMenu->RegisterMenu();
        // The shell menu may have been reported before this tab existed; onMenuCreated kept its id
        // and name for this moment.
        if (m_nShellMenuId != 0)
            m_pMenu->SetMainMenu(static_cast<ULONG>(m_nShellMenuId), BstrText(m_bstrShellMenuName));
    }
    return S_OK;
}

HRESULT CMeetingPlugin::onGetSelectionContext(LONG, LONG, KelvoSelectionContextPtr context) {
    if (m_pMenu)
        m_pMenu->SetMenuContext(context);
    return S_OK;
}

HRESULT CMeetingPlugin::onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, LONG, BSTR toolbarName,
                                         LONG) {
    // No filtering by toolbar takes place here: both controllers see each toolbar event and have
    // to recognise their own. The instant-meeting controller is called first throughout.
    CInstantMeetingController::GetInstance()->onToolbarCreated(toolbarId, context, toolbarName);
    CDesktopSharingController::GetInstance()->onToolbarCreated(toolbarId, context, toolbarName);
    return S_OK;
}

HRESULT CMeetingPlugin::onToolbarDestroyed(LONG toolbarId) {
    CInstantMeetingController::GetInstance()->onToolbarDestroyed(toolbarId);
    CDesktopSharingController::GetInstance()->onToolbarDestroyed(toolbarId);
    return S_OK;
}

HRESULT CMeetingPlugin::onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr contextA,
                                         KelvoSelectionContextPtr contextB, LONG) {
    CInstantMeetingController::GetInstance()->onToolbarUpdated(toolbarId, toolbarName, contextA, contextB);
    // Desktop sharing gets only the second context, while the instant-meeting controller gets
    // both.
    CDesktopSharingController::GetInstance()->onToolbarUpdated(toolbarId, toolbarName, contextB);
    return S_OK;
}

HRESULT CMeetingPlugin::onToolbarCommandExecuted(LONG commandId, LONG, KelvoSelectionContextPtr context, GUID value,
                                                 LONG, LONG) {
    CInstantMeetingController::GetInstance()->onToolbarCommandExecuted(commandId, context, value);
    CDesktopSharingController::GetInstance()->onToolbarCommandExecuted(commandId, context);
    return S_OK;
}

HRESULT CMeetingPlugin::addUpdateMenuItem(LONG menuId, BSTR, LONG itemId, BSTR itemName, BSTR itemText, LONG flag,
                                          BOOL enabled, BSTR parentMenuName, BSTR, LONG position) {
    // Without a menu host there is nothing to add to, and the request is dropped with S_OK.
    if (m_pMenu && m_pMenu->GetMenuHost())
        m_pMenu->AddContextMenuItem(menuId, itemId, itemName, itemText, flag, enabled, parentMenuName, position);
    return S_OK;
}

HRESULT CMeetingPlugin::refreshItem(LONG menuId, LONG itemId, BSTR text, LONG flagA, LONG flagB) {
    MenuHost* host = m_pMenu ? m_pMenu->GetMenuHost() : nullptr;
    // Only the menu currently held by the host object is touched. RefreshItem takes the flags in
    // the opposite order, flagB before flagA; keep this when changing either signature.
    if (host && menuId == host->GetMenuId())
        host->RefreshItem(itemId, text, flagB, flagA);
    return S_OK;
}

HRESULT CMeetingPlugin::refreshItemState(LONG menuId, LONG itemId, LONG flagA, LONG flagB) {
    MenuHost* host = m_pMenu ? m_pMenu->GetMenuHost() : nullptr;
    // Same path and flag order as refreshItem, but with null in place of a text.
    if (host && menuId == host->GetMenuId())
        host->RefreshItem(itemId, nullptr, flagB, flagA);
    return S_OK;
}

HRESULT CMeetingPlugin::removeMenuItem(LONG menuId, LONG itemId) {
    MenuHost* host = m_pMenu ? m_pMenu->GetMenuHost() : nullptr;
    if (host && menuId == host->GetMenuId())
        host->RemoveMenuItem(itemId);
    return S_OK;
}

HRESULT CMeetingPlugin::onMenuCreated(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
    // The first menu is remembered even when meetings are off; later menus still reach
    // SetShellMenu below but do not replace the stored id.
    if (m_nShellMenuId == 0) {
        m_nShellMenuId = menuId;
        SysFreeString(m_bstrShellMenuName);
        m_bstrShellMenuName = menuName ? SysAllocStringLen(menuName, SysStringLen(menuName)) : nullptr;
    }
    if (!IsMeetingDisabled() && m_pMenu)
        m_pMenu->SetShellMenu(menuId, menuName, context);
    return S_OK;
}

HRESULT CMeetingPlugin::onMenuShowing(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
    if (!IsMeetingDisabled() && m_pMenu)
        m_pMenu->OnMenuOpening(menuId, menuName, context);
    return S_OK;
}

HRESULT CMeetingPlugin::onMenuClosed(LONG menuId) {
    if (!IsMeetingDisabled() && m_pMenu)
        m_pMenu->RemoveMenuItems(menuId);
    return S_OK;
}

HRESULT CMeetingPlugin::onMenuCommand(LONG commandId, LONG, KelvoSelectionContextPtr context, LONG) {
    if (!IsMeetingDisabled() && m_pMenu)
        m_pMenu->OnMenuCommand(commandId, context);
    return S_OK;
}

// Carries a request from the plug-in's own menu out to the host's shell-menu events, the opposite
// direction to onMenuShowing. Without a runtime or that interface nothing is sent.
void CMeetingPlugin::OnMenuShowing(LONG menuId, std::u16string menuName, KelvoSelectionContextPtr context) {
    if (!m_pRuntime)
        return;
    IKelvoShellMenuEvents* events = nullptr;
    if (FAILED(m_pRuntime->QueryInterface(IID_IKelvoShellMenuEvents, reinterpret_cast<void**>(&events))) || !events)
        return;
    // The name is copied into a temporary BSTR that lives only for the call.
    BSTR name = SysAllocString(menuName.c_str());
    events->onMenuShowing(menuId, name, context);
    SysFreeString(name);
    events->Release();
}

void CMeetingPlugin::OnMenuClosed(LONG menuId, LONG) {
    if (!m_pRuntime)
        return;
    IKelvoShellMenuEvents* events = nullptr;
    if (FAILED(m_pRuntime->QueryInterface(IID_IKelvoShellMenuEvents, reinterpret_cast<void**>(&events))) || !events)
        return;
    events->onMenuClosed(menuId);
    events->Release();
}

// ---- options window: the meeting-account page first, then the calendar page ----

namespace {
// The callers use the results of these two helpers without a null test, so GetAccountTab and
// GetOptionTab must return a page.
CMeetingAccountTab* AccountTab() { return CMeetingAccountController::GetInstance()->GetAccountTab(); }

CCalendarOptionTab* CalendarTab() { return CCalendarIntegrationController::GetInstance()->GetOptionTab(); }
}  // namespace

HRESULT CMeetingPlugin::createTab(BSTR tabId, HWND parent, void* parentObject) {
    // Both pages receive the same tab id, and each has to decide for itself whether it is meant.
    AccountTab()->CreateTab(tabId, parent, parentObject);
    CalendarTab()->CreateTab(tabId, parent, parentObject);
    return S_OK;
}

HRESULT CMeetingPlugin::onTabHidden(BSTR tabId) {
    AccountTab()->OnTabHidden(tabId);
    CalendarTab()->OnTabHidden(tabId);
    return S_OK;
}

HRESULT CMeetingPlugin::onTabShown() {
    AccountTab()->AddTab();
    CalendarTab()->ShowTab();
    return S_OK;
}

HRESULT CMeetingPlugin::onOK() {
    CMeetingAccountTab* account = AccountTab();
    // Changes are applied before the page is destroyed, while its contents can still be read; the
    // calendar page follows the same order.
    account->ApplyChanges();
    account->DestroyTab();
    CCalendarOptionTab* calendar = CalendarTab();
    calendar->ApplyPendingType();
    calendar->DestroyTab();
    return S_OK;
}

HRESULT CMeetingPlugin::onApply() {
    AccountTab()->ApplyChanges();
    CalendarTab()->ApplyPendingType();
    return S_OK;
}

HRESULT CMeetingPlugin::onCancel() {
    CMeetingAccountTab* account = AccountTab();
    // The flag is cleared before DestroyTab, so the edits no longer count as pending when the page
    // closes.
    account->m_bDirty = false;
    account->DestroyTab();
    CCalendarOptionTab* calendar = CalendarTab();
    calendar->DropPendingType();
    calendar->DestroyTab();
    return S_OK;
}

HRESULT CMeetingPlugin::initTab(BSTR tabId) {
    AccountTab()->InitTab(tabId);
    CalendarTab()->InitTab(tabId);
    return S_OK;
}

HRESULT CMeetingPlugin::onSearchResultSelected(int searchControlId, KelvoSelectionContextPtr context) {
    // The panel exists only once the hub tab has been created; results that arrive earlier are
    // dropped.
    if (m_spPanel)
        m_spPanel->OnSearchResult(searchControlId, context);
    return S_OK;
}
