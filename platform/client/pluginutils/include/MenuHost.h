// Owner-drawn menus hosted for a plug-in: a menu host keeps the items of one menu id; the pop-up host shows them
// as a pop-up menu and tells the plug-in's handler while it shows and when it closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IMenuCommandHandler.h"
#include "KelvoSelectionContext.h"
#include "win32/types.h"

#ifndef PLUGINUTILS_API
#define PLUGINUTILS_API __attribute__((visibility("default")))
#endif

class PLUGINUTILS_API MenuHost {
public:
    struct Item {
        LONG id = 0;
        std::u16string text;
        std::u16string name;
        LONG position = 0;
        LONG group = 0;
        bool enabled = true;
        bool flag = false;
    };

    explicit MenuHost(int menuId);
    virtual ~MenuHost();
    MenuHost(const MenuHost&) = delete;
    MenuHost& operator=(const MenuHost&) = delete;

    int GetMenuId() const { return m_menuId; }

    // Adds the item, or updates the item with that id.
    void AddUpdateMenuItem(LONG itemId, LPCWSTR text, LPCWSTR name, LONG position, LONG group, BOOL enabled,
                           BOOL flag);
    void RemoveMenuItem(LONG itemId);
    // A null text keeps the item's text.
    void RefreshItem(LONG itemId, LPCWSTR text, LONG flagB, LONG flagA);
    // WM_DRAWITEM and WM_MEASUREITEM that the menu's owner window got for one of this host's items: the host
    // draws the item on the message's DC, or measures it at the owner's DPI; FALSE for anything else.
    BOOL DrawItem(WPARAM wParam, LPARAM lParam);
    BOOL Measure(WPARAM wParam, LPARAM lParam);

    const std::vector<Item>& Items() const { return m_items; }
    // Host side: the live menu host of that menu id, or null.
    static const MenuHost* Find(int menuId);
    const Item* FindItem(LONG itemId) const;

protected:
    // The window the host's menu is shown over, while it shows.
    HWND m_owner = nullptr;

private:
    int m_menuId;
    std::vector<Item> m_items;
};

class PLUGINUTILS_API PopupMenuHost : public MenuHost {
public:
    PopupMenuHost(int menuId, std::u16string menuName, IMenuCommandHandler* handler);
    ~PopupMenuHost() override;

    const std::u16string& GetMenuName() const { return m_menuName; }

    // Shows the items as an owner-drawn pop-up menu at (x, y) in screen coordinates over the owner, in a menu loop
    // (TrackPopupMenu); the handler hears OnMenuShowing before and OnMenuClosed after. Answers the chosen item's
    // id, 0 when nothing was chosen or there is no owner window.
    int ShowPopupMenu(HWND owner, int flags, int x, int y, std::shared_ptr<KelvoSelectionContextStruct> context);

private:
    std::u16string m_menuName;
    IMenuCommandHandler* m_handler;
};
