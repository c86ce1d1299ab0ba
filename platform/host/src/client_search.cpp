// The user's picks in the host's directory-search control, reported to the plug-in.
#include "host/Client.h"

namespace host {

HRESULT Client::searchPicked(int id, const std::vector<SearchPick>& picks) {
    ComPtr<IKelvoSearchAreaEvents> events = query<IKelvoSearchAreaEvents>(IID_IKelvoSearchAreaEvents);
    if (!events)
        return E_NOINTERFACE;
    step("IKelvoSearchAreaEvents::onSearchResultSelected(" + std::to_string(id) + ")");
    return events->onSearchResultSelected(id, SearchControlHost::pickContext(picks));
}

}  // namespace host
