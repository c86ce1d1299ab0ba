// The host's plug-in interfaces: what a plug-in object implements and the host calls.
// Slot order is binding: every slot the plug-in ignores is kept as a placeholder with its arity.
#pragma once

#include <memory>

#include <windows.h>
#include "KelvoSelectionContext.h"

// Declares abstract COM interfaces, each derived straight from IUnknown, together with the ids
// QueryInterface is asked for; nothing here holds state or runs. The plug-in object is created as
// IKelvoPlugin, and host::Client then asks that same object by id for its other interfaces,
// reporting E_NOINTERFACE for an event whose interface is refused. initPlugin comes first and
// hands over the runtime and locator; both appear only as pointers, so forward declarations are
// enough. Slot order is not call order: uninitPlugin is declared before stopPlugin, yet the
// client's walk stops the plug-in before it uninitialises it. Selection contexts travel through
// the event methods as shared pointers.
interface IPluginRuntime;
interface IServiceLocator;

// {E5889E05-B3B7-44C2-AE65-194A3CDA0F52}
inline constexpr IID IID_IKelvoPlugin = {0xE5889E05, 0xB3B7, 0x44C2, {0xAE, 0x65, 0x19, 0x4A, 0x3C, 0xDA, 0x0F, 0x52}};
// {E55D6090-8EE7-42F5-8B35-2DE44990524D}
inline constexpr IID IID_IKelvoIntegratedConversationWindowEvents = {
    0xE55D6090, 0x8EE7, 0x42F5, {0x8B, 0x35, 0x2D, 0xE4, 0x49, 0x90, 0x52, 0x4D}};
// {4D2C04BB-CD26-4C99-9368-CA8E4E5BECD6}
inline constexpr IID IID_IKelvoHubEvents = {0x4D2C04BB, 0xCD26, 0x4C99, {0x93, 0x68, 0xCA, 0x8E, 0x4E, 0x5B, 0xEC, 0xD6}};
// {CC5A3BE1-C32F-4594-ADC2-43AFCD64A2CA}
inline constexpr IID IID_IKelvoToolbarEvents = {0xCC5A3BE1, 0xC32F, 0x4594, {0xAD, 0xC2, 0x43, 0xAF, 0xCD, 0x64, 0xA2, 0xCA}};
// {8488C14F-3F34-4A35-B9FF-B52D0715DFBC}
inline constexpr IID IID_IKelvoShellMenu = {0x8488C14F, 0x3F34, 0x4A35, {0xB9, 0xFF, 0xB5, 0x2D, 0x07, 0x15, 0xDF, 0xBC}};
// {309D16E0-4D98-4281-AE68-A46A4E57C80A}
inline constexpr IID IID_IKelvoShellMenuEvents = {0x309D16E0, 0x4D98, 0x4281, {0xAE, 0x68, 0xA4, 0x6A, 0x4E, 0x57, 0xC8, 0x0A}};
// {A62F0A4D-64C7-43EB-8BD2-73C1356CDC60}
inline constexpr IID IID_IKelvoOptionsWindowTab = {0xA62F0A4D, 0x64C7, 0x43EB, {0x8B, 0xD2, 0x73, 0xC1, 0x35, 0x6C, 0xDC, 0x60}};
// {C42AF1DC-2A5F-438F-9F94-9F81C6E6AEB2}
inline constexpr IID IID_IKelvoSearchAreaEvents = {0xC42AF1DC, 0x2A5F, 0x438F, {0x9F, 0x94, 0x9F, 0x81, 0xC6, 0xE6, 0xAE, 0xB2}};

// Passed by value, so each call holds its own share, yet all copies point at one context and a
// change by either side is seen by both. Keep a copy, not the raw pointer, to use it after the
// call. It may be empty: host::Client defaults it to nullptr for shell-menu and search events, so
// test it before use. The last owner runs the context's destructor, which deletes the listed items
// and `current`: two listed items mean three deletes. Each item must therefore come from new and
// appear once, never both in the list and as `current`. Host and plug-in need the same shared_ptr
// layout.
typedef std::shared_ptr<KelvoSelectionContextStruct> KelvoSelectionContextPtr;

// The life cycle: initialise, start, unload, stop, signed in, sign-out requested, then four notifications.
interface IKelvoPlugin : public IUnknown {
    virtual HRESULT initPlugin(IPluginRuntime* runtime, IServiceLocator* locator) = 0;
    virtual HRESULT startPlugin() = 0;
    virtual HRESULT uninitPlugin(LONG reserved) = 0;
    virtual HRESULT stopPlugin() = 0;
    virtual HRESULT loggedIn() = 0;
    virtual HRESULT logoutRequested(LONG reserved) = 0;
    virtual HRESULT pluginReserved1() = 0;
    virtual HRESULT pluginReserved2() = 0;
    virtual HRESULT pluginReserved3() = 0;
    virtual HRESULT pluginReserved4() = 0;
};

// Conversation windows; `window` is the host's value for one conversation window.
interface IKelvoIntegratedConversationWindowEvents : public IUnknown {
    virtual HRESULT onWindowCreated(LONG window) = 0;
    virtual HRESULT onWindowDestroyed(LONG window) = 0;
    virtual HRESULT windowReserved1(LONG, LONG) = 0;
    virtual HRESULT windowReserved2(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved3(LONG, LONG) = 0;
    virtual HRESULT onConversationSelected(LONG window, LONG conversation, LONG value3, LONG value4) = 0;
    virtual HRESULT windowReserved4(LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved5(LONG, LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved6(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved7(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved8(LONG, LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved9(LONG, LONG, LONG) = 0;
    virtual HRESULT windowReserved10(LONG, LONG, LONG, LONG, LONG) = 0;
};

// The hub window and its tabs.
interface IKelvoHubEvents : public IUnknown {
    virtual HRESULT onHubLoaded(LONG hubId, BSTR hubType, LONG value) = 0;
    virtual HRESULT hubReserved1(LONG) = 0;
    virtual HRESULT onHubTabSelected(LONG tabId, LONG value) = 0;
    virtual HRESULT onHubTabDeselected(LONG tabId, LONG value) = 0;
    virtual HRESULT onHubTabCreated(LONG tabId, LONG value, HWND parent) = 0;
    virtual HRESULT onGetSelectionContext(LONG value1, LONG value2, KelvoSelectionContextPtr context) = 0;
    virtual HRESULT hubReserved2(LONG, LONG, LONG) = 0;
    virtual HRESULT hubReserved3(LONG, LONG, LONG) = 0;
    virtual HRESULT hubReserved4(LONG, LONG) = 0;
};

// Conversation toolbars.
interface IKelvoToolbarEvents : public IUnknown {
    virtual HRESULT onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, LONG value1, BSTR toolbarName,
                                     LONG value2) = 0;
    virtual HRESULT onToolbarDestroyed(LONG toolbarId) = 0;
    virtual HRESULT onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr contextA,
                                     KelvoSelectionContextPtr contextB, LONG value) = 0;
    virtual HRESULT onToolbarCommandExecuted(LONG commandId, LONG value1, KelvoSelectionContextPtr context, GUID value2,
                                             LONG value3, LONG value4) = 0;
    virtual HRESULT toolbarReserved1(LONG, LONG, LONG) = 0;
    virtual HRESULT toolbarReserved2(LONG, LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT toolbarReserved3(LONG, LONG, LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT toolbarReserved4(LONG, LONG, LONG) = 0;
};

// Requests about a menu; the plug-in implements it for its own pop-up menu, the host for its shell menus.
interface IKelvoShellMenu : public IUnknown {
    virtual HRESULT addUpdateMenuItem(LONG menuId, BSTR menuName, LONG itemId, BSTR itemName, BSTR itemText, LONG flag,
                                      BOOL enabled, BSTR parentMenuName, BSTR group, LONG position) = 0;
    virtual HRESULT menuReserved1(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                  KelvoSelectionContextPtr) = 0;
    virtual HRESULT refreshItem(LONG menuId, LONG itemId, BSTR text, LONG flagA, LONG flagB) = 0;
    virtual HRESULT menuReserved2(LONG, LONG, LONG) = 0;
    virtual HRESULT refreshItemState(LONG menuId, LONG itemId, LONG flagA, LONG flagB) = 0;
    virtual HRESULT removeMenuItem(LONG menuId, LONG itemId) = 0;
};

// Shell-menu events; the plug-in implements it, and the host gives one of its own through the runtime.
interface IKelvoShellMenuEvents : public IUnknown {
    virtual HRESULT onMenuCreated(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) = 0;
    virtual HRESULT onMenuShowing(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) = 0;
    virtual HRESULT onMenuClosed(LONG menuId) = 0;
    virtual HRESULT menuEventsReserved1(LONG) = 0;
    virtual HRESULT onMenuCommand(LONG commandId, LONG value1, KelvoSelectionContextPtr context, LONG value2) = 0;
};

// A page of the host's options window. Also answered under the id of the host's options window.
interface IKelvoOptionsWindowTab : public IUnknown {
    // parentObject: the window library's object of the parent window (opaque to the host interface).
    virtual HRESULT createTab(BSTR tabId, HWND parent, void* parentObject) = 0;
    virtual HRESULT onTabHidden(BSTR tabId) = 0;
    virtual HRESULT onTabShown() = 0;
    virtual HRESULT onOK() = 0;
    virtual HRESULT onApply() = 0;
    virtual HRESULT onCancel() = 0;
    virtual HRESULT tabReserved1() = 0;
    virtual HRESULT tabReserved2() = 0;
    virtual HRESULT initTab(BSTR tabId) = 0;
    virtual HRESULT tabReserved3(LONG) = 0;
    virtual HRESULT tabReserved4(LONG) = 0;
    virtual HRESULT tabReserved5(LONG) = 0;
};

// The host's search area.
interface IKelvoSearchAreaEvents : public IUnknown {
    virtual HRESULT onSearchResultSelected(int searchControlId, KelvoSelectionContextPtr context) = 0;
    virtual HRESULT searchReserved1() = 0;
    virtual HRESULT searchReserved2() = 0;
    virtual HRESULT searchReserved3() = 0;
    virtual HRESULT searchReserved4() = 0;
    virtual HRESULT searchReserved5() = 0;
    virtual HRESULT searchReserved6() = 0;
    virtual HRESULT searchReserved7() = 0;
    virtual HRESULT searchReserved8() = 0;
    virtual HRESULT searchReserved9() = 0;
    virtual HRESULT searchReserved10() = 0;
    virtual HRESULT searchReserved11() = 0;
    virtual HRESULT searchReserved12() = 0;
    virtual HRESULT searchReserved13() = 0;
    virtual HRESULT searchReserved14() = 0;
    virtual HRESULT searchReserved15() = 0;
};
