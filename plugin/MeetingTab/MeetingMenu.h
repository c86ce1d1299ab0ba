// The meeting commands in the host's main menu, in contact menus and in the tab's own pop-up menu "MeetingMenu".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "KelvoHost.h"

class IMenuCommandHandler;
class PopupMenuHost;
struct MeetingInfo;

// What the menu asks of the Meetings tab; the tab outlives the menu's use, so there is no destructor slot.
class IMenuOwner {
public:
    virtual bool IsVisible() = 0;
    virtual bool CanRefreshMeeting() = 0;
    virtual bool HasSelectedMeeting() = 0;
    virtual void RefreshMeeting() = 0;
    virtual void ViewMeetingDetail() = 0;
    virtual void GetSelectedMeetings(std::vector<MeetingInfo*>& meetings) = 0;
    virtual void ShowRemindDialog(bool enable) = 0;

protected:
    ~IMenuOwner() = default;
};

// The tab's side of the menu.
class IMeetingContextMenu {
public:
    virtual void ShowPopupMenu(HWND window, int x, int y) = 0;
    virtual LRESULT DrawItem(WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
    virtual LRESULT Measure(WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
    virtual ~IMeetingContextMenu() = default;
};

class CMeetingMenu : public IMeetingContextMenu {
public:
    // Table order of the commands.
    enum Command {
        CmdRefresh,
        CmdViewDetails,
        CmdJoin,
        CmdStart,
        CmdStartOnline,
        CmdSendReminders,
        CmdShareScreen,
        CmdMeetNow,
        CommandCount
    };

    CMeetingMenu();
    ~CMeetingMenu() override;
    // The plug-in's unload: deletes the menu now or, when the unload came from inside the pop-up's menu loop, ends
    // that loop and leaves the deletion to ShowPopupMenu once the loop has returned.
    static void Destroy(CMeetingMenu* menu);
    CMeetingMenu(const CMeetingMenu&) = delete;
    CMeetingMenu& operator=(const CMeetingMenu&) = delete;

    // Once: a null runtime, or a menu host already made, leaves it as it is.
    void Initialize(IPluginRuntime* runtime, IMenuCommandHandler* handler);
    void RegisterMenu();
    void SetOwner(IMenuOwner* owner) { m_pOwner = owner; }
    IMenuOwner* GetOwner() const { return m_pOwner; }
    // The host's first announced menu becomes the main menu; later ones leave it.
    void SetShellMenu(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context);
    // The plug-in's own record of the host's first menu, given when the tab is created; replaces any main menu.
    void SetMainMenu(ULONG menuId, const std::u16string& menuName) {
        m_mainMenuId = menuId;
        m_mainMenuName = menuName;
    }
    void OnMenuOpening(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context);
    void RemoveMenuItems(LONG menuId);
    void OnMenuCommand(LONG commandId, KelvoSelectionContextPtr context);
    void AddContextMenuItem(LONG menuId, LONG itemId, BSTR itemName, BSTR itemText, LONG flag, BOOL enabled,
                            BSTR parentMenuName, LONG position);
    void SetMenuContext(KelvoSelectionContextPtr context);

    // IMeetingContextMenu
    void ShowPopupMenu(HWND window, int x, int y) override;
    LRESULT DrawItem(WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT Measure(WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    PopupMenuHost* GetMenuHost() const { return m_pMenuHost; }
    ULONG GetMainMenuId() const { return m_mainMenuId; }
    const std::u16string& GetMainMenuName() const { return m_mainMenuName; }
    LONG GetCommandId(Command command) const { return static_cast<LONG>(m_commands[command].id); }

    static std::u16string GetMeetingIdFromContext(const KelvoSelectionContextPtr& context);
    // The contexts' contact addresses in item order, without repeats.
    static std::vector<std::string> GetContactList(const KelvoSelectionContextPtr& context);

    bool IsMeetingOfDay(const KelvoSelectionContextPtr& context);
    bool IsMeetingHost(const KelvoSelectionContextPtr& context);
    bool IsMeetingNotInProgress(const KelvoSelectionContextPtr& context);
    bool CanJoinOrStart(const KelvoSelectionContextPtr& context);
    bool CanOfferStartOnline(const KelvoSelectionContextPtr& context);
    bool CanStartOnline(const KelvoSelectionContextPtr& context);
    bool IsInstantMeetingAvailable();
    bool CanMeetNow(const KelvoSelectionContextPtr& context);
    bool CanShareScreen(const KelvoSelectionContextPtr& context);
    bool OwnerHasSelectedMeeting();

private:
    struct CommandEntry {
        BSTR text = nullptr;
        ULONG id = static_cast<ULONG>(-1);
        BSTR name = nullptr;
    };

    bool IsPopupMenuId(LONG menuId) const;
    void AddHubMenuItems(KelvoSelectionContextPtr context);
    void AddContactMenuItems(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context);
    void UpdatePopupMenuItems(KelvoSelectionContextPtr context);
    void AddShellItem(ULONG menuId, BSTR menuName, Command command, const char16_t* parent, const char16_t* group,
                      LONG position, bool enabled);
    void AddPopupItem(Command command, LONG position, LONG group, bool enabled);
    void DoCommand(LONG commandId, KelvoSelectionContextPtr context);
    void JoinMeeting(const KelvoSelectionContextPtr& context);
    bool StartOnline(const KelvoSelectionContextPtr& context);
    void SendReminders(const KelvoSelectionContextPtr& context);

    IPluginRuntime* m_pRuntime = nullptr;
    IKelvoShellMenu* m_pShellMenu = nullptr;
    IKelvoShellMenuEvents* m_pShellMenuEvents = nullptr;
    PopupMenuHost* m_pMenuHost = nullptr;
    IMenuOwner* m_pOwner = nullptr;
    int m_nMenuLoops = 0;
    bool m_bDeleteAfterLoop = false;
    ULONG m_mainMenuId = 0;
    std::u16string m_mainMenuName;
    CommandEntry m_commands[CommandCount];
};
