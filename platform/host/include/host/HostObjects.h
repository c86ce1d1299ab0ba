// The host objects a plug-in reaches through the runtime: the hub, the shell-menu events, the host shell menu, the
// options window, the conversation toolbars and windows, and the notification host. Each records every call, counts its
// references (the host holds one of its own) and reports its calls as trace lines.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KelvoHost.h"
#include "host/ComPtr.h"
#include "host/HostApi.h"

namespace host {

using Trace = std::function<void(const std::string&)>;

// A COM object owned by the host: the host's own reference is the first, and the object is never deleted by a
// release. references() is what others hold on it.
template <class I>
class HostObject : public I {
public:
    explicit HostObject(REFIID iid) : m_iid(iid) {}
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, m_iid))
            return E_NOINTERFACE;
        *ppv = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_lRef)); }
    ULONG Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_lRef)); }

    LONG references() const { return m_lRef - 1; }
    void setTrace(Trace trace) { m_trace = std::move(trace); }

protected:
    void trace(const std::string& text) const {
        if (m_trace)
            m_trace(text);
    }

private:
    IID m_iid;
    volatile LONG m_lRef = 1;
    Trace m_trace;
};

// One addHubTab call with its whole tab info.
struct HOST_API HubTab {
    LONG hubId = 0;
    std::u16string hubType;
    LONG pluginId = 0;
    std::u16string tabName;
    std::u16string title;
    std::u16string second;
    int iconId = 0;
    int reserved = 0;
    HINSTANCE module = nullptr;
    LONG value1 = 0;
    LONG value2 = 0;
    // The tab's parent window once the hub created it (null before, and after the tab was removed).
    HWND parent = nullptr;
};

struct HOST_API HubTabRemoval {
    LONG hubId = 0;
    LONG pluginId = 0;
};

class HOST_API Hub final : public HostObject<IKelvoHub> {
public:
    Hub();
    ~Hub();

    HRESULT addHubTab(LONG hubId, BSTR hubType, LONG pluginId, BSTR tabName, KelvoTabInfo tabInfo, LONG value1,
                      LONG value2) override;
    HRESULT removeHubTab(LONG hubId, LONG pluginId) override;

    // What addHubTab answers (S_OK unless a test sets another).
    void setAddResult(HRESULT hr) { m_addResult = hr; }

    // Every addHubTab call, oldest first.
    const std::vector<HubTab>& added() const { return m_added; }
    const std::vector<HubTabRemoval>& removed() const { return m_removed; }
    // The tabs the hub shows now, by plug-in id.
    const std::map<LONG, HubTab>& tabs() const { return m_tabs; }

    // The hub window, made on first need: the parent of every tab's window.
    HWND window();
    // As the client does once a tab is shown: makes its parent window (a child of the hub window, 400 by 600) and
    // tells the plug-in through onHubTabCreated. Tabs that already have a window are left alone. Answers how many
    // were created.
    int createTabWindows(IKelvoHubEvents* events);

private:
    HRESULT m_addResult = S_OK;
    HWND m_window = nullptr;
    std::vector<HubTab> m_added;
    std::vector<HubTabRemoval> m_removed;
    std::map<LONG, HubTab> m_tabs;
};

// The host's own shell-menu events object: the plug-in announces its pop-up menu and reports it showing and closing.
// As the client's does, the object tells the plug-ins (their IKelvoShellMenuEvents faces) of every menu shown and
// closed, the reporting plug-in's own pop-up included.
struct HOST_API ShellMenuEvent {
    std::string operation;  // "onMenuCreated", "onMenuShowing", "onMenuClosed", "onMenuCommand"
    LONG menuId = 0;
    std::u16string menuName;
    bool hasContext = false;
};

class HOST_API ShellMenuEvents final : public HostObject<IKelvoShellMenuEvents> {
public:
    ShellMenuEvents();
    HRESULT onMenuCreated(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) override;
    HRESULT onMenuShowing(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) override;
    HRESULT onMenuClosed(LONG menuId) override;
    HRESULT menuEventsReserved1(LONG) override { return S_OK; }
    HRESULT onMenuCommand(LONG commandId, LONG value1, KelvoSelectionContextPtr context, LONG value2) override;

    const std::vector<ShellMenuEvent>& events() const { return m_events; }

    // The plug-ins' shell-menu events faces, asked at each showing and closing.
    using Plugins = std::function<std::vector<ComPtr<IKelvoShellMenuEvents>>()>;
    void passOnTo(Plugins plugins) { m_plugins = std::move(plugins); }

private:
    std::vector<ComPtr<IKelvoShellMenuEvents>> plugins() const;

    std::vector<ShellMenuEvent> m_events;
    Plugins m_plugins;
};

// The host's menus, as the plug-in adds its items to them.
struct HOST_API ShellMenuItem {
    LONG menuId = 0;
    std::u16string menuName;
    LONG itemId = 0;
    std::u16string itemName;
    std::u16string itemText;
    LONG flag = 0;
    bool enabled = false;
    std::u16string parentMenu;
    std::u16string group;
    LONG position = 0;
};

class HOST_API ShellMenu final : public HostObject<IKelvoShellMenu> {
public:
    ShellMenu();
    HRESULT addUpdateMenuItem(LONG menuId, BSTR menuName, LONG itemId, BSTR itemName, BSTR itemText, LONG flag,
                              BOOL enabled, BSTR parentMenuName, BSTR group, LONG position) override;
    HRESULT menuReserved1(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                          KelvoSelectionContextPtr) override {
        return S_OK;
    }
    HRESULT refreshItem(LONG menuId, LONG itemId, BSTR text, LONG flagA, LONG flagB) override;
    HRESULT menuReserved2(LONG, LONG, LONG) override { return S_OK; }
    HRESULT refreshItemState(LONG menuId, LONG itemId, LONG flagA, LONG flagB) override;
    HRESULT removeMenuItem(LONG menuId, LONG itemId) override;

    // The items in the host's menus now, in the order they were first added.
    const std::vector<ShellMenuItem>& items() const { return m_items; }
    size_t removals() const { return m_removals; }

private:
    std::vector<ShellMenuItem> m_items;
    size_t m_removals = 0;
};

struct HOST_API OptionsCall {
    std::string operation;  // "addTab", "removeTab", "notifyTabChanged", "showTab"
    std::u16string pageId;
    std::u16string caption;
};

class HOST_API OptionsWindow final : public HostObject<IKelvoOptionsWindow> {
public:
    OptionsWindow();
    HRESULT addTab(BSTR pageId, BSTR caption) override;
    HRESULT removeTab(BSTR pageId) override;
    HRESULT notifyTabChanged(BSTR pageId) override;
    HRESULT showTab(BSTR pageId) override;

    const std::vector<OptionsCall>& calls() const { return m_calls; }
    // Pages shown in the window now: id and caption.
    const std::map<std::u16string, std::u16string>& pages() const { return m_pages; }

    // The window as the client shows it, driving the plug-in's page face: open() asks for the plug-in's pages
    // (onTabShown); select() makes the page's area and has the plug-in create and fill its page there
    // (createTab, initTab), answering the area; hide() drops the shown page's window (onTabHidden); ok(),
    // apply() and cancel() are the window's buttons (OK and Cancel close the window). A changed notice
    // (notifyTabChanged) enables Apply until OK, Apply or Cancel.
    HRESULT open(IKelvoOptionsWindowTab* tab);
    HWND select(IKelvoOptionsWindowTab* tab, const std::u16string& pageId);
    HRESULT hide(IKelvoOptionsWindowTab* tab);
    HRESULT ok(IKelvoOptionsWindowTab* tab);
    HRESULT apply(IKelvoOptionsWindowTab* tab);
    HRESULT cancel(IKelvoOptionsWindowTab* tab);
    bool isOpen() const { return m_open; }
    bool applyEnabled() const { return m_applyEnabled; }
    // The window and the area of the page shown (null when none).
    HWND window() const { return m_window; }
    HWND pageArea() const { return m_area; }
    const std::u16string& shownPage() const { return m_shownPage; }

private:
    void close();
    std::vector<OptionsCall> m_calls;
    std::map<std::u16string, std::u16string> m_pages;
    bool m_open = false;
    bool m_applyEnabled = false;
    HWND m_window = nullptr;
    HWND m_area = nullptr;
    std::u16string m_shownPage;
};

// The toolbars the host shows a plug-in: the chat window's (one-to-one and group chats), the persistent-chat
// room's and the contact card's.
inline constexpr const char16_t* kChatToolbarName = u"IMWindowToolbar";
inline constexpr const char16_t* kPersistentChatToolbarName = u"PChatFilterToolbar";
inline constexpr const char16_t* kContactCardToolbarName = u"ContactCardStaticToolbar";

struct HOST_API ToolbarButton {
    LONG toolbarId = 0;
    std::u16string toolbarName;
    LONG pluginId = 0;
    std::u16string buttonName;
    std::u16string text;
    std::u16string tooltip;
    int32_t pictureId = 0;
    HINSTANCE module = nullptr;
    int32_t colour = 0;
    int32_t style = 0;
    bool enabled = true;
};

// One call the plug-in made on the toolbar interface: "AddButton", "SetButtonText", "SetButtonEnabled",
// "RemoveButton", with what it carried.
struct HOST_API ToolbarCall {
    std::string operation;
    LONG toolbarId = 0;
    LONG pluginId = 0;
    std::u16string text;  // the button name for AddButton, the text for SetButtonText
    bool enabled = false;
};

// A toolbar the host shows, as it reported it created.
struct HOST_API ShownToolbar {
    LONG id = 0;
    std::u16string name;
    // The selection context of the toolbar's conversation or contact, as the host last reported it.
    KelvoSelectionContextPtr context;
};

class HOST_API Toolbar final : public HostObject<IKelvoToolbar> {
public:
    Toolbar();
    HRESULT AddButton(LONG toolbarId, BSTR toolbarName, LONG pluginId, LONG value1, BSTR buttonName,
                      KelvoToolbarButtonStruct button, std::shared_ptr<KelvoSelectionContextStruct> context,
                      LONG value2, LONG value3) override;
    HRESULT SetButtonText(LONG toolbarId, LONG pluginId, BSTR text, BSTR sameText) override;
    HRESULT SetButtonEnabled(LONG toolbarId, LONG pluginId, LONG value, BOOL enabled) override;
    HRESULT RemoveButton(LONG toolbarId, LONG pluginId) override;

    // Buttons on the toolbars now, keyed by (toolbar id, plug-in id).
    const std::map<std::pair<LONG, LONG>, ToolbarButton>& buttons() const { return m_buttons; }
    // The button a plug-in id has on one toolbar; null when there is none.
    const ToolbarButton* button(LONG toolbarId, LONG pluginId) const;
    // The buttons of one toolbar, in plug-in id order.
    std::vector<ToolbarButton> buttonsOf(LONG toolbarId) const;
    // Every call, oldest first.
    const std::vector<ToolbarCall>& calls() const { return m_calls; }

    // The toolbars shown now, by id (host::Client reports them to the plug-in).
    const std::map<LONG, ShownToolbar>& toolbars() const { return m_toolbars; }
    const ShownToolbar* toolbar(LONG toolbarId) const;
    void shown(LONG toolbarId, const std::u16string& name, KelvoSelectionContextPtr context);
    void changed(LONG toolbarId, KelvoSelectionContextPtr context);
    // The toolbar goes, and every button still on it with it.
    void closed(LONG toolbarId);

private:
    std::map<std::pair<LONG, LONG>, ToolbarButton> m_buttons;
    std::vector<ToolbarCall> m_calls;
    std::map<LONG, ShownToolbar> m_toolbars;
};

// The host's conversation windows, as the plug-in asks them to minimise.
class HOST_API ConversationWindows final : public HostObject<IKelvoIntegratedConversationWindow> {
public:
    ConversationWindows();
    HRESULT MinimizeWindow(LONG window) override;

    // The window values MinimizeWindow was called with, oldest first.
    const std::vector<LONG>& minimized() const { return m_minimized; }
    // The conversation windows open now, as the host reported them created.
    const std::vector<LONG>& open() const { return m_open; }
    void opened(LONG window);
    void closed(LONG window);

private:
    std::vector<LONG> m_minimized;
    std::vector<LONG> m_open;
};

struct HOST_API Toast {
    LONG id = -1;
    std::shared_ptr<NotificationInfo> info;
    int updates = 0;
    bool closed = false;
};

class HOST_API NotificationHost final : public HostObject<IKelvoNotificationHost> {
public:
    NotificationHost();
    HRESULT ShowNotification(std::shared_ptr<NotificationInfo> info, LONG* id) override;
    HRESULT CloseNotification(LONG id) override;
    HRESULT UpdateNotification(LONG id) override;

    // Every toast shown, oldest first (closed ones stay, marked).
    const std::vector<Toast>& toasts() const { return m_toasts; }
    // What the host reports back to the plug-in about a shown toast; false when it has no live callback.
    bool click(LONG id, int code);
    // While set, ShowNotification shows nothing and leaves the id as the caller preset it.
    void refuseShows(bool refuse) { m_refuse = refuse; }
    // Every toast closes and lets go of its record (the plug-in that made them is going).
    void dropRecords();

private:
    Toast* find(LONG id);
    std::vector<Toast> m_toasts;
    LONG m_nextId = 0;
    bool m_refuse = false;
};

}  // namespace host
