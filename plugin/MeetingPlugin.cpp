#include "MeetingPlugin.h"

#include <new>

#include <atlapp.h>

#include "MeetingPluginGuids.h"
#include "PluginFactory.h"

#define MEETINGPLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

WTL::CAppModule _Module;
HINSTANCE g_hInstance = nullptr;
volatile LONG g_lModuleObjectCount = 0;

// ---- module entry points ----

MEETINGPLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_hInstance = hInstance;
        _Module.Init(nullptr, hInstance);
        DisableThreadLibraryCalls(hInstance);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        // The window library is ended by uninitPlugin: calling into another module from detach is unsafe.
        _Module.Term();
    }
    return TRUE;
}

MEETINGPLUGIN_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!IsEqualCLSID(rclsid, CLSID_MeetingPlugin))
        return CLASS_E_CLASSNOTAVAILABLE;
    CPluginFactory* factory = new (std::nothrow) CPluginFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, ppv);
    // A refused factory has no holder; freeing it keeps the object count true.
    if (FAILED(hr))
        delete factory;
    return hr;
}

MEETINGPLUGIN_EXPORT HRESULT DllCanUnloadNow() { return g_lModuleObjectCount == 0 ? S_OK : S_FALSE; }

// Nothing is registered: the host finds the module by its own configuration.
MEETINGPLUGIN_EXPORT HRESULT DllRegisterServer() { return S_FALSE; }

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
    InterlockedIncrement(&g_lModuleObjectCount);
}

// The sink, callback, menu and timer belong to uninitPlugin, which the host calls before the last release.
CMeetingPlugin::~CMeetingPlugin() {
    m_spMeetingService.reset();
    m_spPanel.reset();
    SysFreeString(m_bstrShellMenuName);
    m_bstrShellMenuName = nullptr;
    SysFreeString(m_bstrHubType);
    m_bstrHubType = nullptr;
    // Last, so the module cannot be judged unloadable while this object still runs.
    InterlockedDecrement(&g_lModuleObjectCount);
}

HRESULT CMeetingPlugin::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IKelvoPlugin)) {
        *ppv = static_cast<IKelvoPlugin*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMeetingPlugin::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_lRef)); }

ULONG CMeetingPlugin::Release() {
    LONG count = InterlockedDecrement(&m_lRef);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

// ---- life cycle ----

HRESULT CMeetingPlugin::initPlugin(IPluginRuntime*, IServiceLocator*) { return S_OK; }
HRESULT CMeetingPlugin::startPlugin() { return S_OK; }
HRESULT CMeetingPlugin::uninitPlugin(LONG) { return S_OK; }
HRESULT CMeetingPlugin::stopPlugin() { return S_OK; }
HRESULT CMeetingPlugin::loggedIn() { return S_OK; }
HRESULT CMeetingPlugin::logoutRequested(LONG) { return S_OK; }

// ---- host events ----

HRESULT CMeetingPlugin::onWindowCreated(LONG) { return S_OK; }
HRESULT CMeetingPlugin::onWindowDestroyed(LONG) { return S_OK; }
HRESULT CMeetingPlugin::onConversationSelected(LONG, LONG, LONG, LONG) { return S_OK; }

HRESULT CMeetingPlugin::onHubLoaded(LONG, BSTR, LONG) { return S_OK; }
HRESULT CMeetingPlugin::onHubTabSelected(LONG, LONG) { return S_OK; }
HRESULT CMeetingPlugin::onHubTabDeselected(LONG, LONG) { return S_OK; }
HRESULT CMeetingPlugin::onHubTabCreated(LONG, LONG, HWND) { return S_OK; }
HRESULT CMeetingPlugin::onGetSelectionContext(LONG, LONG, KelvoSelectionContextPtr) { return S_OK; }

HRESULT CMeetingPlugin::onToolbarCreated(LONG, KelvoSelectionContextPtr, LONG, BSTR, LONG) { return S_OK; }
HRESULT CMeetingPlugin::onToolbarDestroyed(LONG) { return S_OK; }
HRESULT CMeetingPlugin::onToolbarUpdated(LONG, BSTR, KelvoSelectionContextPtr, KelvoSelectionContextPtr, LONG) {
    return S_OK;
}
HRESULT CMeetingPlugin::onToolbarCommandExecuted(LONG, LONG, KelvoSelectionContextPtr, GUID, LONG, LONG) {
    return S_OK;
}

HRESULT CMeetingPlugin::addUpdateMenuItem(LONG, BSTR, LONG, BSTR, BSTR, LONG, BOOL, BSTR, BSTR, LONG) { return S_OK; }
HRESULT CMeetingPlugin::refreshItem(LONG, LONG, BSTR, LONG, LONG) { return S_OK; }
HRESULT CMeetingPlugin::refreshItemState(LONG, LONG, LONG, LONG) { return S_OK; }
HRESULT CMeetingPlugin::removeMenuItem(LONG, LONG) { return S_OK; }

HRESULT CMeetingPlugin::onMenuCreated(LONG, BSTR, KelvoSelectionContextPtr) { return S_OK; }
HRESULT CMeetingPlugin::onMenuShowing(LONG, BSTR, KelvoSelectionContextPtr) { return S_OK; }
HRESULT CMeetingPlugin::onMenuClosed(LONG) { return S_OK; }
HRESULT CMeetingPlugin::onMenuCommand(LONG, LONG, KelvoSelectionContextPtr, LONG) { return S_OK; }

void CMeetingPlugin::OnMenuShowing(LONG, std::u16string, KelvoSelectionContextPtr) {}
void CMeetingPlugin::OnMenuClosed(LONG, LONG) {}

HRESULT CMeetingPlugin::createTab(BSTR, HWND, void*) { return S_OK; }
HRESULT CMeetingPlugin::onTabHidden(BSTR) { return S_OK; }
HRESULT CMeetingPlugin::onTabShown() { return S_OK; }
HRESULT CMeetingPlugin::onOK() { return S_OK; }
HRESULT CMeetingPlugin::onApply() { return S_OK; }
HRESULT CMeetingPlugin::onCancel() { return S_OK; }
HRESULT CMeetingPlugin::initTab(BSTR) { return S_OK; }

HRESULT CMeetingPlugin::onSearchResultSelected(int, KelvoSelectionContextPtr) { return S_OK; }
