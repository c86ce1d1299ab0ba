// The host's events that the plug-in implements and no other driver call raises: tab selection by id, the
// selection context, the shell menus, the search area and the options window's pages. Each interface is asked of
// the plug-in at the call, as the client does; E_NOINTERFACE when it refuses.
#include <cstdio>

#include <windows.h>

#include "host/Client.h"

#include "utf.h"

namespace host {

namespace {

// Casting to unsigned prints the code as eight zero-padded hex digits: E_NOINTERFACE gives
// "0x80004002" and S_OK "0x00000000". That is ten characters and a terminator, which fits the
// buffer of 16.
std::string hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// A BSTR for the length of one call.
class Bstr {
public:
    // SysAllocString copies up to the first null character, so text with a null inside it reaches
    // the plug-in cut short.
    explicit Bstr(const std::u16string& text) : m_bstr(SysAllocString(text.c_str())) {}
    ~Bstr() { SysFreeString(m_bstr); }
    // Two copies would free the same string twice, so copying is ruled out.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // Lends the string without giving it up: the pointer is good only while this object lives, and
    // the receiver must not free it.
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

}  // namespace

// Shared path of the events below: get the interface, make the one call, write one step line. T
// cannot be deduced from the arguments, so each caller names it along with the matching iid; a
// mismatch between the two would not be caught by the compiler. The interface name and the text in
// `what` serve the step line only.
template <class T, class Call>
HRESULT Client::raise(REFIID iid, const char* interfaceName, const std::string& what, Call call) {
    // The ComPtr holds its reference until raise returns, so the interface stays alive throughout
    // the call.
    ComPtr<T> events = query<T>(iid);
    if (!events) {
        step(std::string(interfaceName) + " refused");
        return E_NOINTERFACE;
    }
    // The call comes before its step line because the line shows the result. Whatever the plug-in
    // causes to be traced during the call therefore appears above it.
    HRESULT hr = call(events.get());
    step(std::string(interfaceName) + "::" + what + " -> " + hex(hr));
    return hr;
}

// Takes the tab id from the caller, unlike the overload without arguments, which uses the
// runtime's first plug-in id. For tab 7 and a plug-in that returns S_OK the step reads
// "IKelvoHubEvents::onHubTabSelected(7) -> 0x00000000".
HRESULT Client::tabSelected(LONG tabId) {
    return raise<IKelvoHubEvents>(IID_IKelvoHubEvents, "IKelvoHubEvents",
                                  "onHubTabSelected(" + std::to_string(tabId) + ")",
                                  [&](IKelvoHubEvents* e) { return e->onHubTabSelected(tabId, 0); });
}

HRESULT Client::tabDeselected(LONG tabId) {
    return raise<IKelvoHubEvents>(IID_IKelvoHubEvents, "IKelvoHubEvents",
                                  "onHubTabDeselected(" + std::to_string(tabId) + ")",
                                  [&](IKelvoHubEvents* e) { return e->onHubTabDeselected(tabId, 0); });
}

// The step line names the event alone, so the trace does not show which context was passed.
HRESULT Client::selectionContextWanted(KelvoSelectionContextPtr context) {
    return raise<IKelvoHubEvents>(IID_IKelvoHubEvents, "IKelvoHubEvents", "onGetSelectionContext",
                                  [&](IKelvoHubEvents* e) { return e->onGetSelectionContext(0, 0, context); });
}

// The lambda captures the Bstr by reference. That holds because raise runs it before returning,
// while `name` is still in scope; a deferred call would read a freed string.
HRESULT Client::shellMenuCreated(LONG menuId, const std::u16string& menuName, KelvoSelectionContextPtr context) {
    Bstr name(menuName);
    return raise<IKelvoShellMenuEvents>(
        IID_IKelvoShellMenuEvents, "IKelvoShellMenuEvents",
        "onMenuCreated(" + std::to_string(menuId) + ", \"" + win32::Utf16ToUtf8(menuName) + "\")",
        [&](IKelvoShellMenuEvents* e) { return e->onMenuCreated(menuId, name, context); });
}

// Goes straight to the plug-in and returns its result, whereas ShellMenuEvents::onMenuShowing
// passes the event on and answers S_OK whatever the plug-in says.
HRESULT Client::shellMenuShowing(LONG menuId, const std::u16string& menuName, KelvoSelectionContextPtr context) {
    Bstr name(menuName);
    return raise<IKelvoShellMenuEvents>(
        IID_IKelvoShellMenuEvents, "IKelvoShellMenuEvents",
        "onMenuShowing(" + std::to_string(menuId) + ", \"" + win32::Utf16ToUtf8(menuName) + "\")",
        [&](IKelvoShellMenuEvents* e) { return e->onMenuShowing(menuId, name, context); });
}

HRESULT Client::shellMenuClosed(LONG menuId) {
    return raise<IKelvoShellMenuEvents>(IID_IKelvoShellMenuEvents, "IKelvoShellMenuEvents",
                                        "onMenuClosed(" + std::to_string(menuId) + ")",
                                        [&](IKelvoShellMenuEvents* e) { return e->onMenuClosed(menuId); });
}

// Only the command id and the context carry information; the menu the command came from is not
// passed, and the two remaining arguments are fixed at 0.
HRESULT Client::shellMenuCommand(LONG commandId, KelvoSelectionContextPtr context) {
    return raise<IKelvoShellMenuEvents>(
        IID_IKelvoShellMenuEvents, "IKelvoShellMenuEvents", "onMenuCommand(" + std::to_string(commandId) + ")",
        [&](IKelvoShellMenuEvents* e) { return e->onMenuCommand(commandId, 0, context, 0); });
}

// searchPicked ends here, after it has told the search control of the picks and built the context
// from them.
HRESULT Client::searchResultSelected(int searchControlId, KelvoSelectionContextPtr context) {
    return raise<IKelvoSearchAreaEvents>(
        IID_IKelvoSearchAreaEvents, "IKelvoSearchAreaEvents",
        "onSearchResultSelected(" + std::to_string(searchControlId) + ")",
        [&](IKelvoSearchAreaEvents* e) { return e->onSearchResultSelected(searchControlId, context); });
}

// The plug-in gets the parent window to build its page in. The last argument of createTab is
// passed as null, so nothing comes back through it.
HRESULT Client::optionsTabCreated(const std::u16string& tabId, HWND parent) {
    Bstr id(tabId);
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab",
                                         "createTab(\"" + win32::Utf16ToUtf8(tabId) + "\")",
                                         [&](IKelvoOptionsWindowTab* t) { return t->createTab(id, parent, nullptr); });
}

HRESULT Client::optionsTabInit(const std::u16string& tabId) {
    Bstr id(tabId);
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab",
                                         "initTab(\"" + win32::Utf16ToUtf8(tabId) + "\")",
                                         [&](IKelvoOptionsWindowTab* t) { return t->initTab(id); });
}

HRESULT Client::optionsTabHidden(const std::u16string& tabId) {
    Bstr id(tabId);
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab",
                                         "onTabHidden(\"" + win32::Utf16ToUtf8(tabId) + "\")",
                                         [&](IKelvoOptionsWindowTab* t) { return t->onTabHidden(id); });
}

// This event has no page id, so neither the plug-in nor the step line is told which page was
// shown.
HRESULT Client::optionsTabShown() {
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab", "onTabShown",
                                         [](IKelvoOptionsWindowTab* t) { return t->onTabShown(); });
}

// OK, Apply and Cancel are raised for the plug-in as a whole, without a page id. Each lambda
// captures nothing, as there is no argument to carry.
HRESULT Client::optionsOK() {
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab", "onOK",
                                         [](IKelvoOptionsWindowTab* t) { return t->onOK(); });
}

HRESULT Client::optionsApply() {
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab", "onApply",
                                         [](IKelvoOptionsWindowTab* t) { return t->onApply(); });
}

HRESULT Client::optionsCancel() {
    return raise<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab, "IKelvoOptionsWindowTab", "onCancel",
                                         [](IKelvoOptionsWindowTab* t) { return t->onCancel(); });
}

}  // namespace host
