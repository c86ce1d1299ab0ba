// The user's picks in the host's directory-search control, reported to the plug-in.
#include "host/Client.h"

namespace host {

HRESULT Client::searchPicked(int id, const std::vector<SearchPick>& picks) {
    m_searchControl.picked(id, picks);
    return searchResultSelected(id, SearchControlHost::pickContext(picks));
}

}  // namespace host
