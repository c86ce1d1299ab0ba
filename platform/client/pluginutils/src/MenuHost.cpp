/*
 * Keeps menu items by id and shows them as an owner-drawn popup menu. Each host enters itself in a
 * process-wide list while it lives, so Find can reach it by menu id. ShowPopupMenu builds a
 * temporary Windows menu from the stored items, with the host's address as item data. Measure and
 * DrawItem use that address to recognise their own items, look the text up again by id, and scale
 * by the owner window that ShowPopupMenu sets while the menu is open.
 */
#include "MenuHost.h"

#include <algorithm>

#include <windows.h>

namespace {
std::vector<const MenuHost*>& Live() {
    // A function-local static is built on first use, so a host constructed during static
    // initialization already finds the list ready.
    static std::vector<const MenuHost*> s_live;
    return s_live;
}
}  // namespace

MenuHost::MenuHost(int menuId) : m_menuId(menuId) { Live().push_back(this); }

MenuHost::~MenuHost() { Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end()); }

// When several live hosts share a menu id, the one constructed first is returned.
const MenuHost* MenuHost::Find(int menuId) {
    for (const MenuHost* host : Live())
        if (host->GetMenuId() == menuId)
            return host;
    return nullptr;
}

// The pointer leads into m_items, so adding or removing an item can invalidate it.
const MenuHost::Item* MenuHost::FindItem(LONG itemId) const {
    for (const Item& item : m_items)
        if (item.id == itemId)
            return &item;
    return nullptr;
}

// A known id is overwritten in place and keeps its slot in m_items, which decides the order among
// items of equal position. Null texts are stored as empty ones.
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

// Null text keeps the old text, but both flags are overwritten on every call that finds the item.
// Note the order: flagB sets enabled and comes before flagA. An unknown id is ignored, not added.
void MenuHost::RefreshItem(LONG itemId, LPCWSTR text, LONG flagB, LONG flagA) {
    Item* found = const_cast<Item*>(FindItem(itemId));
    if (!found)
        return;
    if (text)
        found->text = text;
    found->enabled = flagB != 0;
    found->flag = flagA != 0;
}

namespace {

// Item metrics at 96 dpi: text in the menu font with a margin each side, at least the row height.
constexpr int kMarginX = 16;
constexpr int kMarginY = 4;
constexpr int kMinHeight = 24;
constexpr int kFontPoints = 9;

HFONT MenuFont(int dpi) {
    LOGFONTW f{};
    // A negative height asks for character height without internal leading. Nine points give -12
    // at 96 dpi and -18 at 144 dpi.
    f.lfHeight = -MulDiv(kFontPoints, dpi, 72);
    f.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Segoe UI";
    // std::end of the array lies past its terminating null, so the terminator is copied too.
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return CreateFontIndirectW(&f);
}

int OwnerDpi(HWND owner) {
    // GetDpiForWindow gives 0 for an invalid window, which falls back to 96 just as a null owner
    // does.
    const UINT dpi = owner ? GetDpiForWindow(owner) : 0;
    return dpi ? static_cast<int>(dpi) : 96;
}

}  // namespace

BOOL MenuHost::Measure(WPARAM, LPARAM lParam) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // The owner may receive messages for other owner-drawn menus or controls; FALSE tells the
    // caller that this host did not handle the message.
    if (!mis || mis->CtlType != ODT_MENU || mis->itemData != reinterpret_cast<ULONG_PTR>(this))
        return FALSE;
    const Item* item = FindItem(static_cast<LONG>(mis->itemID));
    if (!item)
        return FALSE;
    const int dpi = OwnerDpi(m_owner);
    // With no owner set, this is the screen's device context.
    HDC hdc = GetDC(m_owner);
    HFONT font = MenuFont(dpi);
    HGDIOBJ old = SelectObject(hdc, font);
    // A menu item's "&" marks its access key: it is not shown, so it takes no room.
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT only computes the rectangle and draws nothing.
    DrawTextW(hdc, item->text.c_str(), static_cast<int>(item->text.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    const SIZE text{measured.right - measured.left, measured.bottom - measured.top};
    // The font must be out of the device context before it is deleted.
    SelectObject(hdc, old);
    DeleteObject(font);
    ReleaseDC(m_owner, hdc);
    mis->itemWidth = static_cast<UINT>(text.cx + 2 * MulDiv(kMarginX, dpi, 96));
    // At 144 dpi a text 20 pixels high needs 20 + 2 * 6 = 32, so the minimum of 36 wins; a text 30
    // high gets 42.
    mis->itemHeight = static_cast<UINT>(std::max<int>(text.cy + 2 * MulDiv(kMarginY, dpi, 96), MulDiv(kMinHeight, dpi, 96)));
    return TRUE;
}

BOOL MenuHost::DrawItem(WPARAM, LPARAM lParam) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!dis || dis->CtlType != ODT_MENU || dis->itemData != reinterpret_cast<ULONG_PTR>(this) || !dis->hDC)
        return FALSE;
    const Item* item = FindItem(static_cast<LONG>(dis->itemID));
    if (!item)
        return FALSE;
    const int dpi = OwnerDpi(m_owner);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool grayed = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    HBRUSH back = CreateSolidBrush(selected ? RGB(204, 232, 255) : RGB(255, 255, 255));
    // The whole item is filled first, because the text is drawn with a transparent background and
    // would otherwise lie over old pixels.
    FillRect(dis->hDC, &dis->rcItem, back);
    DeleteObject(back);
    HFONT font = MenuFont(dpi);
    HGDIOBJ old = SelectObject(dis->hDC, font);
    SetBkMode(dis->hDC, TRANSPARENT);
    SetTextColor(dis->hDC, grayed ? RGB(160, 160, 160) : RGB(0, 0, 0));
    RECT text = dis->rcItem;
    // The same side margins as in Measure, so the text gets the width that was reserved for it.
    text.left += MulDiv(kMarginX, dpi, 96);
    text.right -= MulDiv(kMarginX, dpi, 96);
    DrawTextW(dis->hDC, item->text.c_str(), static_cast<int>(item->text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(dis->hDC, old);
    DeleteObject(font);
    return TRUE;
}

PopupMenuHost::PopupMenuHost(int menuId, std::u16string menuName, IMenuCommandHandler* handler)
    : MenuHost(menuId), m_menuName(std::move(menuName)), m_handler(handler) {}

PopupMenuHost::~PopupMenuHost() = default;

int PopupMenuHost::ShowPopupMenu(HWND owner, int flags, int x, int y,
                                 std::shared_ptr<KelvoSelectionContextStruct> context) {
    // The handler is called before the items are copied, so changes it makes to them here still
    // appear in this menu.
    if (m_handler)
        m_handler->OnMenuShowing(GetMenuId(), m_menuName, context);
    int chosen = 0;
    if (owner && IsWindow(owner)) {
        // The items in their positions' order; each is owner-drawn with this host as its item data.
        std::vector<Item> items = Items();
        // Stable, so items with equal positions stay in the order they were added.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.position < b.position; });
        HMENU menu = CreatePopupMenu();
        for (const Item& item : items)
            AppendMenuW(menu, MF_OWNERDRAW | (item.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.id),
                        reinterpret_cast<LPCWSTR>(this));
        // Must be set before TrackPopupMenu, which sends the measure and draw messages to the
        // owner while it runs; both methods take their dpi from it.
        m_owner = owner;
        // TPM_RETURNCMD makes the call return the chosen item's id instead of posting WM_COMMAND.
        // The result is 0 when the menu is dismissed without a choice.
        chosen = TrackPopupMenu(menu, static_cast<UINT>(flags) | TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner,
                                nullptr);
        m_owner = nullptr;
        DestroyMenu(menu);
    }
    // Also runs when the owner was invalid and no menu appeared, so OnMenuShowing is still
    // followed by OnMenuClosed. The choice itself goes to the caller as the return value.
    if (m_handler)
        m_handler->OnMenuClosed(GetMenuId(), 0);
    return chosen;
}
