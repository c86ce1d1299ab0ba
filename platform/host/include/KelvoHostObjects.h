// Host objects a plug-in reaches through IPluginRuntime::QueryInterface, and the records it passes to them.
#pragma once

#include <memory>
#include <string>

#include <windows.h>
#include "KelvoSelectionContext.h"

namespace RQFSolvane {
// A forward declaration is enough for the shared_ptr member below and spares plug-ins the class
// definition.
class ContactPhoto;
}

// {526FB3C4-6817-4CD4-A923-EE76207401E9}
inline constexpr IID IID_IKelvoHub = {0x526FB3C4, 0x6817, 0x4CD4, {0xA9, 0x23, 0xEE, 0x76, 0x20, 0x74, 0x01, 0xE9}};
// {DAA0296E-B57E-427C-BC86-352E23D95432}
inline constexpr IID IID_IKelvoToolbar = {0xDAA0296E, 0xB57E, 0x427C, {0xBC, 0x86, 0x35, 0x2E, 0x23, 0xD9, 0x54, 0x32}};
// {2A367A89-1680-4021-8690-3477AACC4D56}
inline constexpr IID IID_IKelvoIntegratedConversationWindow = {
    0x2A367A89, 0x1680, 0x4021, {0x86, 0x90, 0x34, 0x77, 0xAA, 0xCC, 0x4D, 0x56}};
// {446193DF-27F6-44DB-BC80-923C8C98CF8B}
inline constexpr IID IID_IKelvoNotificationHost = {
    0x446193DF, 0x27F6, 0x44DB, {0xBC, 0x80, 0x92, 0x3C, 0x8C, 0x98, 0xCF, 0x8B}};
// {0FFC4063-0234-4001-A278-E38E8AF2064D}
inline constexpr IID IID_IKelvoOptionsWindow = {0x0FFC4063, 0x0234, 0x4001, {0xA2, 0x78, 0xE3, 0x8E, 0x8A, 0xF2, 0x06, 0x4D}};
// {AD65C6F2-6FCE-4209-98DD-A12084E12913}
inline constexpr IID IID_IKelvoMessageBox = {0xAD65C6F2, 0x6FCE, 0x4209, {0x98, 0xDD, 0xA1, 0x20, 0x84, 0xE1, 0x29, 0x13}};
// {D6F0AFAA-7927-4EC2-B8B5-6C1A2204A28F}
inline constexpr IID IID_IKelvoSearchControl = {0xD6F0AFAA, 0x7927, 0x4EC2, {0xB8, 0xB5, 0x6C, 0x1A, 0x22, 0x04, 0xA2, 0x8F}};

// A hub tab, passed by value.
struct KelvoTabInfo {
    // Passing the struct by value copies the BSTR pointers, not their text, and the struct frees
    // nothing. The strings must stay valid for the whole call, and releasing them remains with the
    // code that manages them.
    BSTR title = nullptr;
    BSTR second = nullptr;
    int iconId = 0;
    int reserved = 0;
    HINSTANCE module = nullptr;
};

// A tab is removed by hub id and plug-in id alone, so the pair passed to addHubTab has to be kept
// for removeHubTab.
interface IKelvoHub : public IUnknown {
    virtual HRESULT addHubTab(LONG hubId, BSTR hubType, LONG pluginId, BSTR tabName, KelvoTabInfo tabInfo,
                              LONG value1, LONG value2) = 0;
    virtual HRESULT removeHubTab(LONG hubId, LONG pluginId) = 0;
};

// A toolbar button, passed by value (fields in the host's order).
struct KelvoToolbarButtonStruct {
    BSTR text = nullptr;
    int32_t pictureId = 0;
    int32_t reserved1 = 0;
    HINSTANCE module = nullptr;
    // These two bytes are followed by padding up to the next pointer. With natural alignment on
    // 64-bit they sit at offsets 24 and 25, and tooltip starts at 32; dropping or reordering a
    // field would shift what the other side reads.
    BYTE reserved2 = 0;
    BYTE reserved3 = 0;
    BSTR tooltip = nullptr;
    int32_t colour = 0;
    int32_t style = 0;
};

// After AddButton, a button is addressed by toolbar id and plug-in id, not by its name. The
// context is passed as a std::shared_ptr by value, so host and plug-in must be built with
// compatible C++ library layouts.
interface IKelvoToolbar : public IUnknown {
    virtual HRESULT AddButton(LONG toolbarId, BSTR toolbarName, LONG pluginId, LONG value1, BSTR buttonName,
                              KelvoToolbarButtonStruct button, std::shared_ptr<KelvoSelectionContextStruct> context,
                              LONG value2, LONG value3) = 0;
    virtual HRESULT SetButtonText(LONG toolbarId, LONG pluginId, BSTR text, BSTR sameText) = 0;
    virtual HRESULT SetButtonEnabled(LONG toolbarId, LONG pluginId, LONG value, BOOL enabled) = 0;
    virtual HRESULT RemoveButton(LONG toolbarId, LONG pluginId) = 0;
};

interface IKelvoIntegratedConversationWindow : public IUnknown {
    virtual HRESULT MinimizeWindow(LONG window) = 0;
};

// The host's events about one toast; plain table, implemented by the plug-in.
interface OnNotificationCallback {
    virtual void OnButtonClicked(LONG id, int code) = 0;
    virtual void OnClosed(LONG id) = 0;
    virtual void OnClicked(LONG id) = 0;

protected:
    ~OnNotificationCallback() = default;
};

// What one toast shows; the host draws it and reports through the callback.
struct NotificationInfo {
    // The virtual destructor puts a vtable pointer in front of the fields. Removing it, or adding
    // a field in the middle, moves the members that follow and breaks a separately built plug-in.
    virtual ~NotificationInfo() = default;

    std::shared_ptr<RQFSolvane::ContactPhoto> photo;
    std::u16string spareText1;
    std::u16string caption;
    std::u16string primaryText;
    std::u16string secondaryText;
    bool flag1 = false;
    std::u16string body;
    bool flag2 = false;
    int32_t value1 = 0;
    std::u16string spareText2;
    std::u16string statusText;
    std::u16string detailsLink;
    std::u16string spareText3;
    std::u16string spareText4;
    std::u16string spareText5;
    std::u16string button1Text;
    int32_t button1Type = 0;
    // The shown value starts at 1 for the first three buttons and at 0 for the fourth, so code
    // that fills in texts alone must also consider these values.
    int32_t button1Shown = 1;
    std::u16string button2Text;
    int32_t button2Type = 1;
    int32_t button2Shown = 1;
    std::u16string button3Text;
    int32_t button3Type = 2;
    int32_t button3Shown = 1;
    int32_t value2 = 1;
    std::u16string button4Text;
    int32_t button4Type = 3;
    int32_t button4Shown = 0;
    int32_t value3 = 0;
    std::u16string spareText6;
    int32_t value4 = 0;
    int32_t value5 = 1;
    int32_t value6 = 1;
    bool flag3 = true;
    bool flag4 = false;
    bool flag5 = false;
    // Being weak, this doesn't keep the callback alive: the plug-in must hold its own shared_ptr
    // for as long as it wants events. The interface's destructor is protected, so that pointer has
    // to be created from the implementing class.
    std::weak_ptr<OnNotificationCallback> callback;
    int32_t joinLinkStyle[4] = {0, 0, 0, 0};
    std::u16string joinInMeravoLink;
};

// An id still at -1 after ShowNotification belongs to no toast and shouldn't be passed on.
// UpdateNotification carries no content, just the id, so new texts have to be written to the
// shared NotificationInfo first.
interface IKelvoNotificationHost : public IUnknown {
    // The caller presets *id to -1; a shown toast gets an id of 0 or more.
    virtual HRESULT ShowNotification(std::shared_ptr<NotificationInfo> info, LONG* id) = 0;
    virtual HRESULT CloseNotification(LONG id) = 0;
    virtual HRESULT UpdateNotification(LONG id) = 0;
};

// The page id ties the calls together, so the text given to addTab must be used again to change,
// show or remove that tab.
interface IKelvoOptionsWindow : public IUnknown {
    virtual HRESULT addTab(BSTR pageId, BSTR caption) = 0;
    virtual HRESULT removeTab(BSTR pageId) = 0;
    virtual HRESULT notifyTabChanged(BSTR pageId) = 0;
    virtual HRESULT showTab(BSTR pageId) = 0;
};

// kind: 1 warning, 2 success, 3 failure.
struct KelvoMessageBoxStruct {
    BSTR title = nullptr;
    BSTR heading = nullptr;
    BSTR text = nullptr;
    BSTR fourth = nullptr;
    bool flag = false;
    // The default 0 is none of the listed kinds, so callers should set one.
    int kind = 0;
    int value1 = 0;
    int value2 = 0;
};

interface IKelvoMessageBox : public IUnknown {
    virtual HRESULT showMessageBox(LONG value1, LONG value2, KelvoMessageBoxStruct message, LONG value3, int* result,
                                   LONG value4) = 0;
};

// The caller chooses the id, as createSearchControl has no output for one, and uses it again in
// the later calls.
interface IKelvoSearchControl : public IUnknown {
    virtual HRESULT createSearchControl(int id, HWND host, BSTR name, BSTR hint, LONG value1, LONG value2) = 0;
    virtual HRESULT removeSearchControl(int id) = 0;
    virtual HRESULT setSelection(int id, std::shared_ptr<KelvoSelectionContextStruct> context) = 0;
    virtual HRESULT setFocus(int id, LONG value) = 0;
};
