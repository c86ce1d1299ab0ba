// The host's directory-search control: a plug-in asks for one inside a window of its own, hands it a preselection and
// the focus; the user's pick is reported to the plug-in through its search-area events.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/HostObjects.h"

namespace host {

struct HOST_API SearchControlState {
    HWND host = nullptr;     // the plug-in's window the control fills
    HWND control = nullptr;  // the control's own window, a child of host (null without a host)
    std::u16string name;
    std::u16string hint;
    KelvoSelectionContextPtr selection;  // the last preselection the plug-in set
    int focusCalls = 0;
};

// One pick of the user: display name, address, e-mail (empty for none).
struct HOST_API SearchPick {
    std::string name;
    std::string address;
    std::string email;
};

class HOST_API SearchControlHost final : public HostObject<IKelvoSearchControl> {
public:
    SearchControlHost();
    HRESULT createSearchControl(int id, HWND host, BSTR name, BSTR hint, LONG value1, LONG value2) override;
    HRESULT removeSearchControl(int id) override;
    HRESULT setSelection(int id, std::shared_ptr<KelvoSelectionContextStruct> context) override;
    HRESULT setFocus(int id, LONG value) override;

    // The controls that exist now, by id.
    const std::map<int, SearchControlState>& controls() const { return m_controls; }
    const SearchControlState* find(int id) const;
    // The id of the control that has the focus (0 for none).
    int focused() const { return m_focused; }
    size_t removals() const { return m_removals; }

    // The user picked these in control id: its field shows them beside what it held.
    void picked(int id, const std::vector<SearchPick>& picks);

    // The selection the user makes in control id, as the host builds it: one item per pick with its name, address
    // and e-mail as first, third and fourth texts.
    static KelvoSelectionContextPtr pickContext(const std::vector<SearchPick>& picks);

private:
    std::map<int, SearchControlState> m_controls;
    int m_focused = 0;
    size_t m_removals = 0;
};

}  // namespace host
