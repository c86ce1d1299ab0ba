// The plug-in object: the host's plug-in interfaces, the menu-command handler, and the module's entry points.
#pragma once

#include <memory>

#include <windows.h>

#include "IMenuCommandHandler.h"
#include "KelvoHost.h"

namespace RQFSolvane {
class ServiceFactory;
}
// Declarations are enough here, as the class holds these types only through raw or shared
// pointers. The source file includes the full definitions it needs.
class CMeetingSink;
class CMeetingServiceCallback;
class CMeetingPanel;
class CMeetingMenu;
class CMeetingTimer;
class CMeetingService;
class CCalendarIntegrationController;

namespace WTL {
class CAppModule;
}

// The application module of the window-class library, initialised at process attach.
extern WTL::CAppModule _Module;
// The module handle given at process attach.
extern HINSTANCE g_hInstance;
// Live factories and plug-in objects; the module may unload only at 0.
extern volatile LONG g_lModuleObjectCount;

// One object with many faces and a single reference count. Each base is a separate subobject, so a
// pointer to a face must come from QueryInterface or a static_cast, never from a reinterpreted
// address. The host calls initPlugin first, may repeat loggedIn and logoutRequested, and must call
// uninitPlugin before the last release, because the destructor does not free the sink, callback,
// menu or timer. IMenuCommandHandler is not offered by QueryInterface; the menu gets it directly.
class CMeetingPlugin : public IKelvoPlugin,
                       public IKelvoIntegratedConversationWindowEvents,
                       public IKelvoHubEvents,
                       public IKelvoToolbarEvents,
                       public IKelvoShellMenu,
                       public IKelvoShellMenuEvents,
                       public IMenuCommandHandler,
                       public IKelvoOptionsWindowTab,
                       public IKelvoSearchAreaEvents {
public:
    CMeetingPlugin();
    // Runs from Release when the count reaches 0, so the object must live on the heap and must not
    // be deleted by hand.
    virtual ~CMeetingPlugin();

    // IUnknown, shared by every face.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IKelvoPlugin
    HRESULT initPlugin(IPluginRuntime* pRuntime, IServiceLocator* pLocator) override;
    HRESULT startPlugin() override;
    // Ends the parts that initPlugin created and takes the factory away from singletons that live
    // longer than this object.
    HRESULT uninitPlugin(LONG reserved) override;
    HRESULT stopPlugin() override;
    HRESULT loggedIn() override;
    HRESULT logoutRequested(LONG reserved) override;
    // The reserved methods of all faces answer S_OK through onIgnoredEvent, so a host that calls
    // one sees success and not an unsupported call.
    HRESULT pluginReserved1() override { return onIgnoredEvent(); }
    HRESULT pluginReserved2() override { return onIgnoredEvent(); }
    HRESULT pluginReserved3() override { return onIgnoredEvent(); }
    HRESULT pluginReserved4() override { return onIgnoredEvent(); }

    // IKelvoIntegratedConversationWindowEvents
    HRESULT onWindowCreated(LONG window) override;
    HRESULT onWindowDestroyed(LONG window) override;
    HRESULT windowReserved1(LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved2(LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved3(LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT onConversationSelected(LONG window, LONG conversation, LONG value3, LONG value4) override;
    HRESULT windowReserved4(LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved5(LONG, LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved6(LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved7(LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved8(LONG, LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved9(LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT windowReserved10(LONG, LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }

    // IKelvoHubEvents
    HRESULT onHubLoaded(LONG hubId, BSTR hubType, LONG value) override;
    HRESULT hubReserved1(LONG) override { return onIgnoredEvent(); }
    // In the three tab events below, tabId is compared with m_nPluginId; other plug-ins' tabs are
    // ignored.
    HRESULT onHubTabSelected(LONG tabId, LONG value) override;
    HRESULT onHubTabDeselected(LONG tabId, LONG value) override;
    HRESULT onHubTabCreated(LONG tabId, LONG value, HWND parent) override;
    HRESULT onGetSelectionContext(LONG value1, LONG value2, KelvoSelectionContextPtr context) override;
    HRESULT hubReserved2(LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT hubReserved3(LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT hubReserved4(LONG, LONG) override { return onIgnoredEvent(); }

    // IKelvoToolbarEvents
    HRESULT onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, LONG value1, BSTR toolbarName,
                             LONG value2) override;
    HRESULT onToolbarDestroyed(LONG toolbarId) override;
    HRESULT onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr contextA,
                             KelvoSelectionContextPtr contextB, LONG value) override;
    HRESULT onToolbarCommandExecuted(LONG commandId, LONG value1, KelvoSelectionContextPtr context, GUID value2,
                                     LONG value3, LONG value4) override;
    HRESULT toolbarReserved1(LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT toolbarReserved2(LONG, LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT toolbarReserved3(LONG, LONG, LONG, LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT toolbarReserved4(LONG, LONG, LONG) override { return onIgnoredEvent(); }

    // IKelvoShellMenu
    HRESULT addUpdateMenuItem(LONG menuId, BSTR menuName, LONG itemId, BSTR itemName, BSTR itemText, LONG flag,
                              BOOL enabled, BSTR parentMenuName, BSTR group, LONG position) override;
    HRESULT menuReserved1(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                          KelvoSelectionContextPtr) override {
        return onIgnoredEvent();
    }
    HRESULT refreshItem(LONG menuId, LONG itemId, BSTR text, LONG flagA, LONG flagB) override;
    HRESULT menuReserved2(LONG, LONG, LONG) override { return onIgnoredEvent(); }
    HRESULT refreshItemState(LONG menuId, LONG itemId, LONG flagA, LONG flagB) override;
    HRESULT removeMenuItem(LONG menuId, LONG itemId) override;

    // IKelvoShellMenuEvents
    HRESULT onMenuCreated(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) override;
    HRESULT onMenuShowing(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) override;
    HRESULT onMenuClosed(LONG menuId) override;
    HRESULT menuEventsReserved1(LONG) override { return onIgnoredEvent(); }
    HRESULT onMenuCommand(LONG commandId, LONG value1, KelvoSelectionContextPtr context, LONG value2) override;

    // IMenuCommandHandler
    void OnMenuReserved1(LONG, LONG) override {}
    // These two differ from the host events onMenuShowing and onMenuClosed only in the case of the
    // first letter. Calls in this spelling go out to the host, calls in the other come in from it,
    // so a slip in case changes the direction.
    void OnMenuShowing(LONG menuId, std::u16string menuName, KelvoSelectionContextPtr context) override;
    void OnMenuClosed(LONG menuId, LONG value) override;
    void OnMenuReserved2(LONG) override {}

    // IKelvoOptionsWindowTab
    HRESULT createTab(BSTR tabId, HWND parent, void* parentObject) override;
    HRESULT onTabHidden(BSTR tabId) override;
    HRESULT onTabShown() override;
    HRESULT onOK() override;
    HRESULT onApply() override;
    // Also called by logoutRequested, so it must work when no options window is open.
    HRESULT onCancel() override;
    HRESULT tabReserved1() override { return onIgnoredEvent(); }
    HRESULT tabReserved2() override { return onIgnoredEvent(); }
    HRESULT initTab(BSTR tabId) override;
    HRESULT tabReserved3(LONG) override { return onIgnoredEvent(); }
    HRESULT tabReserved4(LONG) override { return onIgnoredEvent(); }
    HRESULT tabReserved5(LONG) override { return onIgnoredEvent(); }

    // IKelvoSearchAreaEvents
    HRESULT onSearchResultSelected(int searchControlId, KelvoSelectionContextPtr context) override;
    HRESULT searchReserved1() override { return onIgnoredEvent(); }
    HRESULT searchReserved2() override { return onIgnoredEvent(); }
    HRESULT searchReserved3() override { return onIgnoredEvent(); }
    HRESULT searchReserved4() override { return onIgnoredEvent(); }
    HRESULT searchReserved5() override { return onIgnoredEvent(); }
    HRESULT searchReserved6() override { return onIgnoredEvent(); }
    HRESULT searchReserved7() override { return onIgnoredEvent(); }
    HRESULT searchReserved8() override { return onIgnoredEvent(); }
    HRESULT searchReserved9() override { return onIgnoredEvent(); }
    HRESULT searchReserved10() override { return onIgnoredEvent(); }
    HRESULT searchReserved11() override { return onIgnoredEvent(); }
    HRESULT searchReserved12() override { return onIgnoredEvent(); }
    HRESULT searchReserved13() override { return onIgnoredEvent(); }
    HRESULT searchReserved14() override { return onIgnoredEvent(); }
    HRESULT searchReserved15() override { return onIgnoredEvent(); }

    // The meetings feature gate: true hides the meeting features.
    bool IsMeetingDisabled();
    void SetMeetingCapabilities();
    // Removes the tab and adds it again only if meetings are on and a hub is known, so it can be
    // called repeatedly.
    void TryLoadMeetingTab();

private:
    // The one shared answer for events the plug-in does not use.
    HRESULT onIgnoredEvent() { return S_OK; }
    // Called from loggedIn with meetings on; calendar must not be null, as it is used without a
    // test when the type is still 0.
    void BindMeetingService(CCalendarIntegrationController* calendar);

    // Changed only through the interlocked functions, because references may be taken and released
    // on different threads.
    volatile LONG m_lRef;
    // Borrowed from the host without AddRef, and null until initPlugin receives a runtime.
    IPluginRuntime* m_pRuntime;
    IServiceLocator* m_pServiceLocator;
    // Obtained from the locator by name and not owned; it stays null when there is no locator.
    RQFSolvane::ServiceFactory* m_pServiceFactory;
    // 0 until the first onHubLoaded; later hubs do not change it.
    LONG m_nHubId;
    // An own copy of the hub type, freed in the destructor.
    BSTR m_bstrHubType;
    LONG m_nPluginId;
    // 0 until the first onMenuCreated, then kept together with its name for the time when the hub
    // tab is created.
    LONG m_nShellMenuId;
    BSTR m_bstrShellMenuName;
    // Owned: created in initPlugin and deleted in uninitPlugin. The callback, service, panel and
    // timer hold plain pointers to it, so it must not be replaced on its own.
    CMeetingSink* m_pSink;
    CMeetingServiceCallback* m_pMasterCallback;
    // Set at the first onHubTabCreated and shared with the panel class's own instance; null means
    // that no tab has been shown yet.
    std::shared_ptr<CMeetingPanel> m_spPanel;
    // Owned, but freed through CMeetingMenu::Destroy.
    CMeetingMenu* m_pMenu;
    CMeetingTimer* m_pTimer;
    // Made anew at each successful binding. It survives a logout without its callback, until the
    // next sign-in replaces it.
    std::shared_ptr<CMeetingService> m_spMeetingService;
    // Held from loggedIn to logoutRequested, and null outside that span.
    HMODULE m_hUser32;
    // 0 means not asked yet; any other value is kept for later sign-ins.
    LONG m_nCalendarIntegrationType;
};
