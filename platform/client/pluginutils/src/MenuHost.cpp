#include "MenuHost.h"

#include <algorithm>

#include <windows.h>

namespace {
int g_nextChoice = 0;

std::vector<const MenuHost*>& Live() {
    static std::vector<const MenuHost*> s_live;
    return s_live;
}
}  // namespace

MenuHost::MenuHost(int menuId) : m_menuId(menuId) { Live().push_back(this); }

MenuHost::~MenuHost() { Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end()); }

const MenuHost* MenuHost::Find(int menuId) {
    for (const MenuHost* host : Live())
        if (host->GetMenuId() == menuId)
            return host;
    return nullptr;
}

const MenuHost::Item* MenuHost::FindItem(LONG itemId) const {
    for (const Item& item : m_items)
        if (item.id == itemId)
            return &item;
    return nullptr;
}

void MenuHost::AddUpdateMenuItem(LONG itemId, LPCWSTR text, LPCWSTR name, LONG position, LONG group, BOOL enabled,
                                 BOOL flag) {
    Item* found = const_cast<Item*>(FindItem(itemId));
    Item item;
    item.id = itemId;
    item.text = text ? text : u"";
    item.name = name ? name : u"";
    item.position = position;
    item.group = group;
    item.enabled = enabled != FALSE;
    item.flag = flag != FALSE;
    if (found)
        *found = item;
    else
        m_items.push_back(item);
}

void MenuHost::RemoveMenuItem(LONG itemId) {
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const Item& i) { return i.id == itemId; }),
                  m_items.end());
}

void MenuHost::RefreshItem(LONG itemId, LPCWSTR text, LONG flagB, LONG flagA) {
    Item* found = const_cast<Item*>(FindItem(itemId));
    if (!found)
        return;
    if (text)
        found->text = text;
    found->enabled = flagB != 0;
    found->flag = flagA != 0;
}

// The stand-in's menus are not drawn: no item is owner-drawn here, so the owner's own handling goes on.
BOOL MenuHost::DrawItem(WPARAM, LPARAM) { return FALSE; }

BOOL MenuHost::Measure(WPARAM, LPARAM) { return FALSE; }

PopupMenuHost::PopupMenuHost(int menuId, std::u16string menuName, IMenuCommandHandler* handler)
    : MenuHost(menuId), m_menuName(std::move(menuName)), m_handler(handler) {}

PopupMenuHost::~PopupMenuHost() = default;

int PopupMenuHost::ShowPopupMenu(HWND, int, int, int, std::shared_ptr<KelvoSelectionContextStruct> context) {
    if (m_handler)
        m_handler->OnMenuShowing(GetMenuId(), m_menuName, context);
    const int chosen = g_nextChoice;
    g_nextChoice = 0;
    if (m_handler)
        m_handler->OnMenuClosed(GetMenuId(), 0);
    return chosen;
}

void PopupMenuHost::SetNextChoice(int itemId) { g_nextChoice = itemId; }
