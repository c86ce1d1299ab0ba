// The host's conversation toolbars and windows as the client reports them to a plug-in.
#include <windows.h>

#include "host/Client.h"
#include "host/SelectionContexts.h"

#include "hresult_text.h"
#include "utf.h"

namespace host {

// The id travels as decimal text: id 7 with two participants gives the property value "7" and two
// items in the order passed. 0 counts as an id, -1 does not. Repeated addresses are not merged;
// each gets an item of its own.
KelvoSelectionContextPtr chatContext(int conversationId, const std::vector<std::string>& participants) {
    auto context = std::make_shared<KelvoSelectionContextStruct>();
    if (conversationId >= 0) {
        ATL::CComBSTR key(u"IntegratedConversationId");
        ATL::CComBSTR value(win32::Utf8ToUtf16(std::to_string(conversationId)).c_str());
        context->properties.emplace(std::move(key), std::move(value));
    }
    for (const std::string& address : participants) {
        auto* item = new KelvoSelectionContextItem();
        item->SetField3(win32::Utf8ToUtf16(address));
        context->items.push_back(item);
    }
    return context;
}

// The toolbar is recorded before the plug-in hears of it, so calls the plug-in makes on it during
// the event come after the record. It stays recorded when the plug-in refuses the interface.
HRESULT Client::toolbarCreated(LONG toolbarId, const std::u16string& toolbarName, KelvoSelectionContextPtr context) {
    m_toolbar.shown(toolbarId, toolbarName, context);
    ComPtr<IKelvoToolbarEvents> events = query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    if (!events) {
        step("IKelvoToolbarEvents refused");
        return E_NOINTERFACE;
    }
    BSTR name = SysAllocString(toolbarName.c_str());
    HRESULT hr = events->onToolbarCreated(toolbarId, context, 0, name, 0);
    SysFreeString(name);
    step("IKelvoToolbarEvents::onToolbarCreated(" + std::to_string(toolbarId) + ", \"" +
         win32::Utf16ToUtf8(toolbarName) + "\") -> " + hexResult(hr));
    return hr;
}

HRESULT Client::toolbarUpdated(LONG toolbarId, KelvoSelectionContextPtr context) {
    const ShownToolbar* shown = m_toolbar.toolbar(toolbarId);
    // Name and old context are taken before changed() is given the new one, since the event
    // reports both old and new; the shared pointer keeps the old one alive through the call. For
    // an unknown toolbar the event still goes out, with an empty name and a null previous context.
    const std::u16string toolbarName = shown ? shown->name : std::u16string();
    KelvoSelectionContextPtr previous = shown ? shown->context : nullptr;
    m_toolbar.changed(toolbarId, context);
    ComPtr<IKelvoToolbarEvents> events = query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    if (!events) {
        step("IKelvoToolbarEvents refused");
        return E_NOINTERFACE;
    }
    BSTR name = SysAllocString(toolbarName.c_str());
    HRESULT hr = events->onToolbarUpdated(toolbarId, name, previous, context, 0);
    SysFreeString(name);
    step("IKelvoToolbarEvents::onToolbarUpdated(" + std::to_string(toolbarId) + ") -> " + hexResult(hr));
    return hr;
}

// The reverse order of toolbarCreated(): the plug-in is told first, while the toolbar is still on
// record, and closed() follows. It follows for a refused interface as well, where the answer is
// E_NOINTERFACE.
HRESULT Client::toolbarDestroyed(LONG toolbarId) {
    ComPtr<IKelvoToolbarEvents> events = query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    HRESULT hr = E_NOINTERFACE;
    if (events) {
        hr = events->onToolbarDestroyed(toolbarId);
        step("IKelvoToolbarEvents::onToolbarDestroyed(" + std::to_string(toolbarId) + ") -> " + hexResult(hr));
    } else {
        step("IKelvoToolbarEvents refused");
    }
    m_toolbar.closed(toolbarId);
    return hr;
}

// True means the press was delivered, not that the plug-in succeeded: its HRESULT goes only to the
// trace. A missing or disabled button, or a refused interface, gives false, and the command is not
// sent.
bool Client::pressToolbarButton(LONG toolbarId, LONG pluginId) {
    const ToolbarButton* button = m_toolbar.button(toolbarId, pluginId);
    if (!button || !button->enabled) {
        step("toolbar " + std::to_string(toolbarId) + ": no enabled button of plug-in id " + std::to_string(pluginId));
        return false;
    }
    const ShownToolbar* shown = m_toolbar.toolbar(toolbarId);
    KelvoSelectionContextPtr context = shown ? shown->context : nullptr;
    // Copied before the event because the plug-in may change its buttons while handling it, after
    // which the button pointer could no longer be relied on for the trace line.
    const std::string buttonName = win32::Utf16ToUtf8(button->buttonName);
    ComPtr<IKelvoToolbarEvents> events = query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents);
    if (!events) {
        step("IKelvoToolbarEvents refused");
        return false;
    }
    HRESULT hr = events->onToolbarCommandExecuted(pluginId, 0, context, GUID{}, 0, 0);
    step("IKelvoToolbarEvents::onToolbarCommandExecuted(" + std::to_string(pluginId) + ", toolbar " +
         std::to_string(toolbarId) + " \"" + buttonName + "\") -> " + hexResult(hr));
    return true;
}

// Like a toolbar, the window is recorded first and stays so even if the plug-in refuses the events
// interface.
HRESULT Client::conversationWindowCreated(LONG window) {
    m_conversationWindows.opened(window);
    ComPtr<IKelvoIntegratedConversationWindowEvents> events =
        query<IKelvoIntegratedConversationWindowEvents>(IID_IKelvoIntegratedConversationWindowEvents);
    if (!events) {
        step("IKelvoIntegratedConversationWindowEvents refused");
        return E_NOINTERFACE;
    }
    HRESULT hr = events->onWindowCreated(window);
    step("IKelvoIntegratedConversationWindowEvents::onWindowCreated(" + std::to_string(window) + ") -> " + hexResult(hr));
    return hr;
}

HRESULT Client::conversationWindowDestroyed(LONG window) {
    ComPtr<IKelvoIntegratedConversationWindowEvents> events =
        query<IKelvoIntegratedConversationWindowEvents>(IID_IKelvoIntegratedConversationWindowEvents);
    // This answer stands only when the interface is refused; closed() below runs either way, after
    // the plug-in has had its event.
    HRESULT hr = E_NOINTERFACE;
    if (events) {
        hr = events->onWindowDestroyed(window);
        step("IKelvoIntegratedConversationWindowEvents::onWindowDestroyed(" + std::to_string(window) + ") -> " +
             hexResult(hr));
    } else {
        step("IKelvoIntegratedConversationWindowEvents refused");
    }
    m_conversationWindows.closed(window);
    return hr;
}

// Only passes the selection on: neither id is checked against the windows opened before, and
// m_conversationWindows is not told, so keeping the order of calls sensible is up to the caller.
HRESULT Client::conversationSelected(LONG window, LONG conversationId) {
    ComPtr<IKelvoIntegratedConversationWindowEvents> events =
        query<IKelvoIntegratedConversationWindowEvents>(IID_IKelvoIntegratedConversationWindowEvents);
    if (!events) {
        step("IKelvoIntegratedConversationWindowEvents refused");
        return E_NOINTERFACE;
    }
    HRESULT hr = events->onConversationSelected(window, conversationId, 0, 0);
    step("IKelvoIntegratedConversationWindowEvents::onConversationSelected(" + std::to_string(window) + ", " +
         std::to_string(conversationId) + ") -> " + hexResult(hr));
    return hr;
}

}  // namespace host
