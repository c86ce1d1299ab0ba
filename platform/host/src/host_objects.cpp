/*
 * Implements the host objects that a plug-in calls: the hub, shell menu, options window, toolbar,
 * conversation windows and notifications. They keep their state in memory, many of them beside a
 * record of the calls received, so that the host can look up both what is there now and what was
 * asked. The hub also makes real windows: addHubTab only registers a tab, createTabWindows later
 * gives it a window and tells the plug-in, and removeHubTab destroys both. The shell-menu events
 * object works the other way round and passes showing and closing on to the plug-ins.
 */
#include "host/HostObjects.h"

#include <algorithm>
#include <cstdio>

#include <windows.h>

#include "hresult_text.h"
#include "utf.h"

namespace host {

namespace {

// A BSTR's text by its recorded length.
std::u16string text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// UTF-8 form for the trace lines; a null BSTR comes out as an empty string.
std::string u8(BSTR b) { return win32::Utf16ToUtf8(text(b)); }

std::string hexHr(HRESULT hr) { return hexResult(hr); }

// One class serves both the hub window and the tab windows inside it.
constexpr const char16_t* kHubWindowClass = u"KelvoHostHubWindow";

LRESULT CALLBACK HubWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A class name can be registered only once per module, so the static flag lets window() call this
// each time it has to create the hub.
void registerHubClass() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &HubWindowProc;
    wc.lpszClassName = kHubWindowClass;
    RegisterClassExW(&wc);
    registered = true;
}

}  // namespace

// ---- hub ----

Hub::Hub() : HostObject<IKelvoHub>(IID_IKelvoHub) {}

// The window may already have been destroyed by other means, hence the IsWindow test. Destroying
// the hub also destroys the tab windows, which are its children.
Hub::~Hub() {
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
}

// Keeps two records: m_added lists each request, refused ones included, while m_tabs holds the
// present tabs, one per plug-in id. A second request from the same plug-in replaces its tab, even
// when it names another hub.
HRESULT Hub::addHubTab(LONG hubId, BSTR hubType, LONG pluginId, BSTR tabName, KelvoTabInfo tabInfo, LONG value1,
                       LONG value2) {
    HubTab tab;
    tab.hubId = hubId;
    tab.hubType = text(hubType);
    tab.pluginId = pluginId;
    tab.tabName = text(tabName);
    tab.title = text(tabInfo.title);
    tab.second = text(tabInfo.second);
    tab.iconId = tabInfo.iconId;
    tab.reserved = tabInfo.reserved;
    tab.module = tabInfo.module;
    tab.value1 = value1;
    tab.value2 = value2;
    // Copied before the parent is filled in below, so the history entry never carries over an
    // existing tab's window.
    m_added.push_back(tab);
    trace("IKelvoHub::addHubTab(hub " + std::to_string(hubId) + ", plug-in " + std::to_string(pluginId) + ", \"" +
          u8(tabName) + "\", title \"" + u8(tabInfo.title) + "\", icon " + std::to_string(tabInfo.iconId) + ") -> " +
          hexHr(m_addResult));
    // m_addResult is the answer set for the plug-in: with a failure code the request is recorded
    // and traced, but no tab comes into being.
    if (SUCCEEDED(m_addResult)) {
        auto it = m_tabs.find(pluginId);
        // A tab added again keeps the window it has. Without this the old window would be
        // orphaned, and createTabWindows would make a second one and raise onHubTabCreated again.
        if (it != m_tabs.end() && it->second.parent)
            tab.parent = it->second.parent;
        m_tabs[pluginId] = tab;
    }
    return m_addResult;
}

// Both ids must match. For a tab added to hub 1, a removal naming hub 2 leaves it in place and
// returns S_FALSE, which still passes a SUCCEEDED test; callers that care must compare with S_OK.
HRESULT Hub::removeHubTab(LONG hubId, LONG pluginId) {
    m_removed.push_back({hubId, pluginId});
    auto it = m_tabs.find(pluginId);
    const bool shown = it != m_tabs.end() && it->second.hubId == hubId;
    trace("IKelvoHub::removeHubTab(hub " + std::to_string(hubId) + ", plug-in " + std::to_string(pluginId) + ")" +
          (shown ? "" : " (no such tab)"));
    if (!shown)
        return S_FALSE;
    // The tab's window goes with the tab, and everything the plug-in made in it.
    if (it->second.parent && IsWindow(it->second.parent))
        DestroyWindow(it->second.parent);
    // Erased last, because the iterator is still needed above to reach the window.
    m_tabs.erase(it);
    return S_OK;
}

// Creates the hub window at first use, and again if it has been destroyed since, so callers should
// ask here rather than keep the handle.
HWND Hub::window() {
    if (m_window && IsWindow(m_window))
        return m_window;
    registerHubClass();
    // WS_VISIBLE is left out, so the hub starts hidden, and IsWindowVisible is false for
    // everything inside it until it is shown.
    m_window = CreateWindowExW(0, kHubWindowClass, u"Hub", WS_OVERLAPPEDWINDOW, 0, 0, 420, 640, nullptr, nullptr,
                               nullptr, nullptr);
    return m_window;
}

// Gives a window to each tab that has no live one and returns how many it handled, so a repeated
// call with nothing new returns 0. With null events the windows are made silently, and a later
// call will not make up for the missed onHubTabCreated, because those tabs are then skipped.
int Hub::createTabWindows(IKelvoHubEvents* events) {
    int created = 0;
    // Bound by reference so that the new window is stored in m_tabs itself and not in a copy.
    for (auto& [pluginId, tab] : m_tabs) {
        if (tab.parent && IsWindow(tab.parent))
            continue;
        HWND hub = window();
        // The tab area at the hub's resolution.
        const int dpi = static_cast<int>(GetDpiForWindow(hub));
        // The sizes are given for 96 dpi and scaled from there: at 144 dpi the top edge 40 becomes
        // 60, and 400 by 600 becomes 600 by 900.
        tab.parent = CreateWindowExW(0, kHubWindowClass, u"HubTab", WS_CHILD | WS_VISIBLE, 0, MulDiv(40, dpi, 96),
                                     MulDiv(400, dpi, 96), MulDiv(600, dpi, 96), hub, nullptr, nullptr, nullptr);
        ++created;
        trace("hub tab window created for plug-in " + std::to_string(pluginId));
        if (events) {
            // The window exists before the event, since the plug-in receives it as the parent for
            // its own content. A failure code is only traced; the tab and its window stay.
            HRESULT hr = events->onHubTabCreated(pluginId, 0, tab.parent);
            trace("IKelvoHubEvents::onHubTabCreated(" + std::to_string(pluginId) + ") -> " + hexHr(hr));
        }
    }
    return created;
}

// ---- shell-menu events ----

ShellMenuEvents::ShellMenuEvents() : HostObject<IKelvoShellMenuEvents>(IID_IKelvoShellMenuEvents) {}

// Recorded and traced but not passed on to the plug-ins, unlike showing and closing. Of the
// context only its presence is kept.
HRESULT ShellMenuEvents::onMenuCreated(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
    m_events.push_back({"onMenuCreated", menuId, text(menuName), context != nullptr});
    trace("host IKelvoShellMenuEvents::onMenuCreated(" + std::to_string(menuId) + ", \"" + u8(menuName) + "\")");
    return S_OK;
}

// Asks the m_plugins function anew for each event, so the list is as current as that function
// makes it. With no function set, the event goes to nobody.
std::vector<ComPtr<IKelvoShellMenuEvents>> ShellMenuEvents::plugins() const {
    return m_plugins ? m_plugins() : std::vector<ComPtr<IKelvoShellMenuEvents>>{};
}

// Records the event first and then hands the same arguments to each plug-in in turn. Their results
// go to the trace only: one that fails neither stops the others nor changes the S_OK returned.
HRESULT ShellMenuEvents::onMenuShowing(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
    m_events.push_back({"onMenuShowing", menuId, text(menuName), context != nullptr});
    trace("host IKelvoShellMenuEvents::onMenuShowing(" + std::to_string(menuId) + ", \"" + u8(menuName) + "\")");
    // The returned vector lives until the loop ends, and its ComPtrs keep each plug-in's interface
    // referenced during the calls.
    for (const ComPtr<IKelvoShellMenuEvents>& plugin : plugins())
        trace("IKelvoShellMenuEvents::onMenuShowing(" + std::to_string(menuId) + ") -> " +
              hexResult(plugin->onMenuShowing(menuId, menuName, context)));
    return S_OK;
}

HRESULT ShellMenuEvents::onMenuClosed(LONG menuId) {
    m_events.push_back({"onMenuClosed", menuId, {}, false});
    trace("host IKelvoShellMenuEvents::onMenuClosed(" + std::to_string(menuId) + ")");
    for (const ComPtr<IKelvoShellMenuEvents>& plugin : plugins())
        trace("IKelvoShellMenuEvents::onMenuClosed(" + std::to_string(menuId) + ") -> " +
              hexResult(plugin->onMenuClosed(menuId)));
    return S_OK;
}

// The command id goes into the field that holds the menu id in the other events. The command is
// neither traced nor passed on.
HRESULT ShellMenuEvents::onMenuCommand(LONG commandId, LONG, KelvoSelectionContextPtr context, LONG) {
    m_events.push_back({"onMenuCommand", commandId, {}, context != nullptr});
    return S_OK;
}

// ---- host shell menu ----

ShellMenu::ShellMenu() : HostObject<IKelvoShellMenu>(IID_IKelvoShellMenu) {}

// An item is identified by menu id and item id together. Adding a known pair overwrites the item
// where it stands, so the list keeps its order and gains no duplicate; `position` is stored but
// does not sort the list.
HRESULT ShellMenu::addUpdateMenuItem(LONG menuId, BSTR menuName, LONG itemId, BSTR itemName, BSTR itemText,
                                     LONG flag, BOOL enabled, BSTR parentMenuName, BSTR group, LONG position) {
    ShellMenuItem item{menuId,         text(menuName), itemId,      text(itemName), text(itemText), flag,
                       enabled != FALSE, text(parentMenuName), text(group), position};
    for (ShellMenuItem& existing : m_items)
        if (existing.menuId == menuId && existing.itemId == itemId) {
            existing = item;
            return S_OK;
        }
    m_items.push_back(item);
    return S_OK;
}

// The plug-in refreshes none of the host's items, so what the two flags mean is left open here.
HRESULT ShellMenu::refreshItem(LONG, LONG, BSTR, LONG, LONG) { return S_OK; }

HRESULT ShellMenu::refreshItemState(LONG, LONG, LONG, LONG) { return S_OK; }

// m_removals counts requests and not items removed, so asking for an unknown item raises it too
// and still returns S_OK.
HRESULT ShellMenu::removeMenuItem(LONG menuId, LONG itemId) {
    ++m_removals;
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const ShellMenuItem& i) { return i.menuId == menuId && i.itemId == itemId; }),
                  m_items.end());
    return S_OK;
}

// ---- options window ----

OptionsWindow::OptionsWindow() : HostObject<IKelvoOptionsWindow>(IID_IKelvoOptionsWindow) {}

// m_calls keeps the sequence of requests and m_pages the present pages. Adding a page id again
// replaces its caption in m_pages but leaves two entries in m_calls.
HRESULT OptionsWindow::addTab(BSTR pageId, BSTR caption) {
    m_calls.push_back({"addTab", text(pageId), text(caption)});
    m_pages[text(pageId)] = text(caption);
    trace("IKelvoOptionsWindow::addTab(\"" + u8(pageId) + "\", \"" + u8(caption) + "\")");
    return S_OK;
}

HRESULT OptionsWindow::removeTab(BSTR pageId) {
    m_calls.push_back({"removeTab", text(pageId), {}});
    m_pages.erase(text(pageId));
    trace("IKelvoOptionsWindow::removeTab(\"" + u8(pageId) + "\")");
    return S_OK;
}

// A change on a page enables Apply for the whole window. The page id is recorded but not checked
// against m_pages.
HRESULT OptionsWindow::notifyTabChanged(BSTR pageId) {
    m_calls.push_back({"notifyTabChanged", text(pageId), {}});
    m_applyEnabled = true;
    trace("IKelvoOptionsWindow::notifyTabChanged(\"" + u8(pageId) + "\")");
    return S_OK;
}

HRESULT OptionsWindow::showTab(BSTR pageId) {
    m_calls.push_back({"showTab", text(pageId), {}});
    return S_OK;
}

// ---- toolbar ----

Toolbar::Toolbar() : HostObject<IKelvoToolbar>(IID_IKelvoToolbar) {}

// Buttons are keyed by toolbar and plug-in, so a plug-in has at most one button on a toolbar and a
// second AddButton replaces the first. The entry is built afresh, which means that text or enabled
// state set since the first call is lost.
HRESULT Toolbar::AddButton(LONG toolbarId, BSTR toolbarName, LONG pluginId, LONG, BSTR buttonName,
                           KelvoToolbarButtonStruct button, std::shared_ptr<KelvoSelectionContextStruct>, LONG,
                           LONG) {
    ToolbarButton b;
    b.toolbarId = toolbarId;
    b.toolbarName = text(toolbarName);
    b.pluginId = pluginId;
    b.buttonName = text(buttonName);
    b.text = text(button.text);
    b.tooltip = text(button.tooltip);
    b.pictureId = button.pictureId;
    b.module = button.module;
    b.colour = button.colour;
    b.style = button.style;
    m_buttons[{toolbarId, pluginId}] = b;
    m_calls.push_back({"AddButton", toolbarId, pluginId, b.buttonName, true});
    trace("IKelvoToolbar::AddButton(toolbar " + std::to_string(toolbarId) + ", \"" + u8(buttonName) + "\", text \"" +
          u8(button.text) + "\", picture " + std::to_string(button.pictureId) + ")");
    return S_OK;
}

// The request is recorded before the lookup, so m_calls also shows the ones refused with
// E_INVALIDARG because the button does not exist.
HRESULT Toolbar::SetButtonText(LONG toolbarId, LONG pluginId, BSTR buttonText, BSTR) {
    m_calls.push_back({"SetButtonText", toolbarId, pluginId, text(buttonText), false});
    auto it = m_buttons.find({toolbarId, pluginId});
    if (it == m_buttons.end())
        return E_INVALIDARG;
    it->second.text = text(buttonText);
    trace("IKelvoToolbar::SetButtonText(toolbar " + std::to_string(toolbarId) + ", \"" + u8(buttonText) + "\")");
    return S_OK;
}

HRESULT Toolbar::SetButtonEnabled(LONG toolbarId, LONG pluginId, LONG, BOOL enabled) {
    m_calls.push_back({"SetButtonEnabled", toolbarId, pluginId, {}, enabled != FALSE});
    auto it = m_buttons.find({toolbarId, pluginId});
    if (it == m_buttons.end())
        return E_INVALIDARG;
    // Traced only when the state really changes, so repeated calls do not flood the trace, though
    // each is in m_calls. Comparing with FALSE first makes other nonzero BOOL values count the
    // same as TRUE.
    if (it->second.enabled != (enabled != FALSE))
        trace("IKelvoToolbar::SetButtonEnabled(toolbar " + std::to_string(toolbarId) + ", \"" +
              win32::Utf16ToUtf8(it->second.buttonName) + "\", " + (enabled ? "enabled" : "disabled") + ")");
    it->second.enabled = enabled != FALSE;
    return S_OK;
}

HRESULT Toolbar::RemoveButton(LONG toolbarId, LONG pluginId) {
    m_calls.push_back({"RemoveButton", toolbarId, pluginId, {}, false});
    trace("IKelvoToolbar::RemoveButton(toolbar " + std::to_string(toolbarId) + ")");
    // erase returns the number of entries removed, 0 or 1, which decides the result.
    return m_buttons.erase({toolbarId, pluginId}) ? S_OK : E_INVALIDARG;
}

// Points into m_buttons, so it must not be kept past RemoveButton or closed for that toolbar.
const ToolbarButton* Toolbar::button(LONG toolbarId, LONG pluginId) const {
    auto it = m_buttons.find({toolbarId, pluginId});
    return it == m_buttons.end() ? nullptr : &it->second;
}

std::vector<ToolbarButton> Toolbar::buttonsOf(LONG toolbarId) const {
    std::vector<ToolbarButton> out;
    for (const auto& [key, b] : m_buttons)
        if (key.first == toolbarId)
            out.push_back(b);
    return out;
}

const ShownToolbar* Toolbar::toolbar(LONG toolbarId) const {
    auto it = m_toolbars.find(toolbarId);
    return it == m_toolbars.end() ? nullptr : &it->second;
}

// Showing a toolbar id again replaces its name and context. Buttons are kept apart in m_buttons
// and are not touched.
void Toolbar::shown(LONG toolbarId, const std::u16string& name, KelvoSelectionContextPtr context) {
    m_toolbars[toolbarId] = ShownToolbar{toolbarId, name, std::move(context)};
}

// A change for a toolbar that is not shown is dropped; it does not create an entry.
void Toolbar::changed(LONG toolbarId, KelvoSelectionContextPtr context) {
    auto it = m_toolbars.find(toolbarId);
    if (it != m_toolbars.end())
        it->second.context = std::move(context);
}

// The toolbar's buttons go with it, so a later SetButtonText or SetButtonEnabled for one of them
// returns E_INVALIDARG until it is added again.
void Toolbar::closed(LONG toolbarId) {
    m_toolbars.erase(toolbarId);
    for (auto it = m_buttons.begin(); it != m_buttons.end();)
        it = it->first.first == toolbarId ? m_buttons.erase(it) : std::next(it);
}

// ---- conversation windows ----

ConversationWindows::ConversationWindows()
    : HostObject<IKelvoIntegratedConversationWindow>(IID_IKelvoIntegratedConversationWindow) {}

// Recorded in m_minimized even when the window is unknown. Only windows reported through opened,
// and not yet through closed, are accepted.
HRESULT ConversationWindows::MinimizeWindow(LONG window) {
    m_minimized.push_back(window);
    const bool known = std::find(m_open.begin(), m_open.end(), window) != m_open.end();
    trace("IKelvoIntegratedConversationWindow::MinimizeWindow(" + std::to_string(window) + ")" +
          (known ? "" : " (no such window)"));
    return known ? S_OK : E_INVALIDARG;
}

// A window reported twice is listed once.
void ConversationWindows::opened(LONG window) {
    if (std::find(m_open.begin(), m_open.end(), window) == m_open.end())
        m_open.push_back(window);
}

void ConversationWindows::closed(LONG window) {
    m_open.erase(std::remove(m_open.begin(), m_open.end(), window), m_open.end());
}

// ---- notification host ----

NotificationHost::NotificationHost() : HostObject<IKelvoNotificationHost>(IID_IKelvoNotificationHost) {}

// Finds closed toasts too, since they stay in the list; callers must test `closed` themselves.
Toast* NotificationHost::find(LONG id) {
    for (Toast& t : m_toasts)
        if (t.id == id)
            return &t;
    return nullptr;
}

// A null record and a host set to refuse are turned away before an id is used up, so successful
// toasts are numbered without gaps. The id pointer may be null.
HRESULT NotificationHost::ShowNotification(std::shared_ptr<NotificationInfo> info, LONG* id) {
    if (!info)
        return E_INVALIDARG;
    if (m_refuse)
        return E_FAIL;
    Toast t;
    t.id = m_nextId++;
    // The toast shares the plug-in's record instead of copying it, so later changes the plug-in
    // makes to that record are seen here as well.
    t.info = std::move(info);
    m_toasts.push_back(t);
    if (id)
        *id = t.id;
    trace("IKelvoNotificationHost::ShowNotification -> toast " + std::to_string(t.id) + " \"" +
          win32::Utf16ToUtf8(t.info->caption) + "\"");
    return S_OK;
}

HRESULT NotificationHost::CloseNotification(LONG id) {
    Toast* t = find(id);
    if (!t || t->closed)
        return E_INVALIDARG;
    t->closed = true;
    // A closed toast keeps what it showed, in a record of the host's own: the plug-in's record and its callback
    // belong to a module that may be unloaded before the host goes.
    auto kept = std::make_shared<NotificationInfo>(*t->info);
    // Even a weak pointer keeps the callback's control block in being, so the copy must let go of
    // it too.
    kept->callback.reset();
    t->info = std::move(kept);
    trace("IKelvoNotificationHost::CloseNotification(" + std::to_string(id) + ")");
    return S_OK;
}

// Only counts the update: the record is shared, so there is no new content to fetch.
HRESULT NotificationHost::UpdateNotification(LONG id) {
    Toast* t = find(id);
    if (!t || t->closed)
        return E_INVALIDARG;
    ++t->updates;
    return S_OK;
}

// Lets go of the plug-in's records while the toasts stay listed. Marking them closed is what keeps
// CloseNotification from reading the record that is now null.
void NotificationHost::dropRecords() {
    for (Toast& t : m_toasts) {
        t.closed = true;
        t.info.reset();
    }
}

// Acts as the user's click and returns true only if a callback was reached. An unknown or closed
// toast, or a callback that no longer exists, gives false.
bool NotificationHost::click(LONG id, int code) {
    Toast* t = find(id);
    if (!t || t->closed || !t->info)
        return false;
    // The locked pointer keeps the callback alive until the call is over, even if the plug-in
    // releases its own reference meanwhile.
    std::shared_ptr<OnNotificationCallback> callback = t->info->callback.lock();
    if (!callback)
        return false;
    // The toast is not read after this, so the callback is free to close it or show another.
    callback->OnButtonClicked(id, code);
    return true;
}

}  // namespace host
