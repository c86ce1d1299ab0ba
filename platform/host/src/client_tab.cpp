/*
 * Tells the plug-in that its hub tab was selected or deselected, using the runtime's first plug-in
 * id as the tab id and writing the step before the call, so the line carries no result.
 */
#include "host/Client.h"

namespace host {

namespace {
// Without a plug-in id the tab id is 0, as front() must not be called on an empty list.
LONG PluginTabId(Runtime& runtime) { return runtime.pluginIds().empty() ? 0 : runtime.pluginIds().front(); }
}  // namespace

HRESULT Client::tabSelected() {
    ComPtr<IKelvoHubEvents> events = query<IKelvoHubEvents>(IID_IKelvoHubEvents);
    if (!events) return E_NOINTERFACE;
    const LONG id = PluginTabId(m_runtime);
    step("IKelvoHubEvents::onHubTabSelected(" + std::to_string(id) + ")");
    return events->onHubTabSelected(id, 0);
}

HRESULT Client::tabDeselected() {
    ComPtr<IKelvoHubEvents> events = query<IKelvoHubEvents>(IID_IKelvoHubEvents);
    if (!events) return E_NOINTERFACE;
    const LONG id = PluginTabId(m_runtime);
    step("IKelvoHubEvents::onHubTabDeselected(" + std::to_string(id) + ")");
    return events->onHubTabDeselected(id, 0);
}

}  // namespace host
