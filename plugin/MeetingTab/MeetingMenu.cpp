/*
 * Puts the meeting commands into three kinds of menu and runs the one the user picks. Initialize
 * must come first, since it obtains the shell interfaces, the pop-up host and the command texts
 * that the rest relies on. When a shell menu opens, items are added with an enabled state worked
 * out from the selection context; the pop-up is filled just before it is shown and omits what does
 * not apply. A context carries an event ID, which is looked up in CMeetingMgr's list for the day,
 * and choices end in DoCommand.
 */
#include "MeetingMenu.h"

#include <algorithm>

#include "I18NHelper.h"
#include "MeetingInfo.h"
#include "MeetingMgr.h"
#include "MeetingServiceHolder.h"
#include "RQFSolvane/MeetingService.h"
#include "MeetingTelemetryManager.h"
#include "MenuHost.h"
#include "PluginLog.h"
#include "StringHelper.h"

extern HINSTANCE g_hInstance;

namespace {

// The constant half of a command. Inside CMeetingMenu's methods the plain name CommandEntry means
// the class's nested struct, which holds the allocated strings and the ID instead.
struct CommandEntry {
    const char16_t* name;
    UINT textId;
};

// Table order: Refresh, View details, Join, Start, Start online, Send reminders, Share screen, Meet Now.
constexpr CommandEntry kCommands[CMeetingMenu::CommandCount] = {
    {u"RefreshCommand", 167},     {u"ViewCommand", 142},       {u"JoinCommand", 164},  {u"StartCommand", 206},
    {u"StartOnlineCommand", 177}, {u"SendRemindCommand", 166}, {u"ShareCommand", 178}, {u"StartInstanceCommand", 165},
};

// The caller owns the result and frees it with SysFreeString, which accepts the null returned for
// an empty text. Failure to allocate throws, so null has just that one meaning.
BSTR AllocOrNull(const std::u16string& text) {
    if (text.empty())
        return nullptr;
    BSTR b = SysAllocString(text.c_str());
    if (!b)
        _com_issue_error(E_OUTOFMEMORY);
    return b;
}

}  // namespace

CMeetingMenu::CMeetingMenu() = default;

// Frees what this object owns: the pop-up host, the command strings and the two interface
// references from QueryInterface. The runtime and the owner are borrowed pointers and are left
// alone.
CMeetingMenu::~CMeetingMenu() {
    delete m_pMenuHost;
    m_pMenuHost = nullptr;
    for (CommandEntry& c : m_commands) {
        SysFreeString(c.text);
        SysFreeString(c.name);
        c.text = c.name = nullptr;
    }
    if (m_pShellMenuEvents)
        m_pShellMenuEvents->Release();
    m_pShellMenuEvents = nullptr;
    if (m_pShellMenu)
        m_pShellMenu->Release();
    m_pShellMenu = nullptr;
}

void CMeetingMenu::Initialize(IPluginRuntime* runtime, IMenuCommandHandler* handler) {
    if (!runtime || m_pMenuHost)
        return;
    m_pRuntime = runtime;
    // A shell interface that cannot be had is no error: its pointer stays null, and the methods
    // that need it test for that and do nothing.
    if (FAILED(runtime->QueryInterface(IID_IKelvoShellMenu, reinterpret_cast<void**>(&m_pShellMenu))))
        m_pShellMenu = nullptr;
    if (FAILED(runtime->QueryInterface(IID_IKelvoShellMenuEvents, reinterpret_cast<void**>(&m_pShellMenuEvents))))
        m_pShellMenuEvents = nullptr;
    m_pMenuHost = new PopupMenuHost(runtime->GetPluginId(), u"MeetingMenu", handler);
    // The index ties three things together: the Command enum, kCommands and m_commands. A new
    // command needs the same place in the enum and the table, or texts and actions no longer
    // match.
    for (int i = 0; i < CommandCount; ++i) {
        CommandEntry& c = m_commands[i];
        SysFreeString(c.text);
        c.text = AllocOrNull(CI18NHelper::GetInstance()->GetString(g_hInstance, kCommands[i].textId));
        // DoCommand finds the command again by comparing the chosen ID with this value.
        c.id = static_cast<ULONG>(runtime->GetPluginId());
        SysFreeString(c.name);
        c.name = AllocOrNull(kCommands[i].name);
    }
}

void CMeetingMenu::RegisterMenu() {
    if (!m_pShellMenuEvents)
        return;
    BSTR name = SysAllocString(u"MeetingMenu");
    if (!name)
        _com_issue_error(E_OUTOFMEMORY);
    // Without a pop-up host the menu is announced with ID -1. The name stays ours during the call
    // and is freed after it.
    m_pShellMenuEvents->onMenuCreated(m_pMenuHost ? m_pMenuHost->GetMenuId() : -1, name,
                                      std::make_shared<KelvoSelectionContextStruct>());
    SysFreeString(name);
}

void CMeetingMenu::SetShellMenu(LONG menuId, BSTR menuName, KelvoSelectionContextPtr) {
    // A main menu ID of 0 means that none has been set yet, so the first non-zero ID closes this
    // door.
    if (!m_pShellMenu || m_mainMenuId != 0)
        return;
    m_mainMenuId = static_cast<ULONG>(menuId);
    m_mainMenuName = menuName ? std::u16string(menuName, SysStringLen(menuName)) : std::u16string();
}

// Compares only the low 16 bits, so 0x00010005 and 0x0005 count as the same menu.
bool CMeetingMenu::IsPopupMenuId(LONG menuId) const {
    return m_pMenuHost && (menuId & 0xFFFF) == (m_pMenuHost->GetMenuId() & 0xFFFF);
}

void CMeetingMenu::OnMenuOpening(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
    // The pop-up fills itself in ShowPopupMenu, so its own opening must not add shell items to it.
    if (!m_pShellMenu || IsPopupMenuId(menuId))
        return;
    if (static_cast<ULONG>(menuId) == m_mainMenuId) {
        CMeetingTelemetryManager::GetInstance()->m_strInitiationPoint = "menu_bar";
        AddHubMenuItems(context);
    } else {
        CMeetingTelemetryManager::GetInstance()->m_strInitiationPoint = "right_click_menu";
        AddContactMenuItems(menuId, menuName, context);
    }
}

// --- availability ---

namespace {

// Gives null when the context names no meeting of the current list. The pointer leads into
// CMeetingMgr's list, so use it at once and do not store it.
MeetingInfo* MeetingOf(const KelvoSelectionContextPtr& context) {
    return CMeetingMgr::GetInstance()->GetMeetingByEventID(CMeetingMenu::GetMeetingIdFromContext(context));
}

bool IsOnlineType(int32_t type) { return type == 1 || type == 2 || type == 3; }

bool ServiceEnabled() {
    RQFSolvane::MeetingService* service = CMeetingMgr::GetInstance()->m_pMeetingService;
    return service && service->isMeetingServiceEnabled();
}

bool DplMode() { return CMeetingServiceHolder::GetInstance()->IsDplModeForMeetingService(); }

}  // namespace

bool CMeetingMenu::IsMeetingOfDay(const KelvoSelectionContextPtr& context) { return MeetingOf(context) != nullptr; }

bool CMeetingMenu::IsMeetingHost(const KelvoSelectionContextPtr& context) {
    MeetingInfo* meeting = MeetingOf(context);
    return meeting && meeting->IsHost;
}

// Also false when no meeting is found, so it is not simply the opposite of "in progress".
bool CMeetingMenu::IsMeetingNotInProgress(const KelvoSelectionContextPtr& context) {
    MeetingInfo* meeting = MeetingOf(context);
    return meeting && !meeting->InProgress;
}

bool CMeetingMenu::CanJoinOrStart(const KelvoSelectionContextPtr& context) {
    MeetingInfo* meeting = MeetingOf(context);
    if (!meeting || meeting->InProgress || !IsOnlineType(meeting->EventType))
        return false;
    SYSTEMTIME day{};
    CMeetingMgr::GetInstance()->GetSelectedDay(day);
    // An attendee can join only while today is the selected day. A host may also act on past days,
    // and on a later day once the status is 1: at 23:30, tomorrow's 00:15 meeting already
    // qualifies, as status 1 begins an hour before the start.
    if (!meeting->IsHost)
        return IsToday(day);
    return !IsAfterToday(day) || meeting->Status == 1;
}

// Decides whether the pop-up shows the item at all, while CanStartOnline decides whether it is
// enabled. A meeting in progress can therefore pass here and still appear greyed.
bool CMeetingMenu::CanOfferStartOnline(const KelvoSelectionContextPtr& context) {
    MeetingInfo* meeting = MeetingOf(context);
    return meeting && !IsOnlineType(meeting->EventType) &&
           CMeetingMgr::GetInstance()->IsExistMeetingAttendee(*meeting) && meeting->IsHost && meeting->Status == 1 &&
           ServiceEnabled();
}

bool CMeetingMenu::CanStartOnline(const KelvoSelectionContextPtr& context) {
    MeetingInfo* meeting = MeetingOf(context);
    return meeting && meeting->IsHost && !meeting->InProgress && meeting->Status != 2 &&
           !IsOnlineType(meeting->EventType) && CMeetingMgr::GetInstance()->IsExistMeetingAttendee(*meeting);
}

bool CMeetingMenu::IsInstantMeetingAvailable() {
    return ServiceEnabled() && CMeetingMgr::GetInstance()->CanStartInstantMeeting();
}

bool CMeetingMenu::CanMeetNow(const KelvoSelectionContextPtr& context) {
    if (!IsInstantMeetingAvailable())
        return false;
    // A context without a meeting is fine here, since an instant meeting needs none; only a
    // meeting already in progress rules it out.
    MeetingInfo* meeting = MeetingOf(context);
    return !meeting || !meeting->InProgress;
}

bool CMeetingMenu::CanShareScreen(const KelvoSelectionContextPtr& context) {
    const std::vector<std::string> contacts = GetContactList(context);
    // Sharing goes to one person, so no contact and two contacts both give false.
    return contacts.size() == 1 && CMeetingMgr::GetInstance()->CanShareScreen(StringToWString(contacts[0]));
}

bool CMeetingMenu::OwnerHasSelectedMeeting() { return m_pOwner && m_pOwner->HasSelectedMeeting(); }

std::vector<std::string> CMeetingMenu::GetContactList(const KelvoSelectionContextPtr& context) {
    std::vector<std::string> out;
    if (!context)
        return out;
    for (const KelvoSelectionContextItem* item : context->items) {
        if (!item || !item->field3)
            continue;
        std::string address = WStringToString(std::u16string(item->field3, SysStringLen(item->field3)));
        // Repeats are found by exact comparison after conversion, so two spellings that differ
        // only in case both stay in the list.
        if (address.empty() || std::find(out.begin(), out.end(), address) != out.end())
            continue;
        out.push_back(std::move(address));
    }
    return out;
}

// --- the menus ---

void CMeetingMenu::AddShellItem(ULONG menuId, BSTR menuName, Command command, const char16_t* parent,
                                const char16_t* group, LONG position, bool enabled) {
    // Callers must have checked m_pShellMenu, which is used untested below.
    const CommandEntry& c = m_commands[command];
    BSTR parentName = AllocOrNull(parent);
    BSTR groupName = AllocOrNull(group);
    m_pShellMenu->addUpdateMenuItem(static_cast<LONG>(menuId), menuName, static_cast<LONG>(c.id), c.name, c.text, 0,
                                    enabled ? TRUE : FALSE, parentName, groupName, position);
    SysFreeString(parentName);
    SysFreeString(groupName);
}

// Unlike the pop-up, this menu keeps unavailable commands in place and merely disables them, so
// the positions stay fixed.
void CMeetingMenu::AddHubMenuItems(KelvoSelectionContextPtr context) {
    if (!m_pShellMenu || !m_pOwner)
        return;
    BSTR name = AllocOrNull(m_mainMenuName);
    const char16_t* communicate = u"HubViewCommunicateMenu";
    if (!DplMode())
        AddShellItem(m_mainMenuId, name, CmdShareScreen, communicate, u"ViewGroup", 3, CanShareScreen(context));
    // Start and Join share position 4. With no meeting in the context the host test fails, so Join
    // is shown, disabled.
    AddShellItem(m_mainMenuId, name, IsMeetingHost(context) ? CmdStart : CmdJoin, communicate, u"ViewGroup", 4,
                 CanJoinOrStart(context));
    // One item serves two purposes: with a meeting in the context it starts that meeting online,
    // otherwise an instant one. DoCommand makes the same split, and the two must agree.
    AddShellItem(m_mainMenuId, name, CmdMeetNow, communicate, u"ViewGroup", 6,
                 IsMeetingOfDay(context) ? CanStartOnline(context) : CanMeetNow(context));
    AddShellItem(m_mainMenuId, name, CmdViewDetails, communicate, u"ViewGroup", 7, OwnerHasSelectedMeeting());
    AddShellItem(m_mainMenuId, name, CmdSendReminders, communicate, u"ViewGroup", 8, IsMeetingHost(context));
    AddShellItem(m_mainMenuId, name, CmdRefresh, u"HubViewViewMenu", u"ActionGroup", 0, m_pOwner->IsVisible());
    SysFreeString(name);
}

void CMeetingMenu::AddContactMenuItems(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
    // A menu opened on something without a contact address gets no items.
    if (!m_pShellMenu || !m_pOwner || GetContactList(context).empty())
        return;
    if (!DplMode())
        AddShellItem(static_cast<ULONG>(menuId), menuName, CmdShareScreen, u"SingleContactMenu", u"ActionGroup", 1,
                     CanShareScreen(context));
    AddShellItem(static_cast<ULONG>(menuId), menuName, CmdMeetNow, u"SingleContactMenu", u"ActionGroup", 2,
                 CanMeetNow(context));
}

void CMeetingMenu::AddPopupItem(Command command, LONG position, LONG group, bool enabled) {
    const CommandEntry& c = m_commands[command];
    // The pop-up host takes the text before the name, the reverse of the shell call in
    // AddShellItem.
    m_pMenuHost->AddUpdateMenuItem(static_cast<LONG>(c.id), c.text, c.name, position, group, enabled ? TRUE : FALSE,
                                   FALSE);
}

// Needs a context already filled by SetMenuContext. Each command has a fixed position, so gaps are
// left where one does not apply, and the group numbers 0 to 2 separate joining, reminding and
// refreshing.
void CMeetingMenu::UpdatePopupMenuItems(KelvoSelectionContextPtr context) {
    if (!m_pMenuHost)
        return;
    if (CanJoinOrStart(context))
        AddPopupItem(IsMeetingHost(context) ? CmdStart : CmdJoin, 0, 0, IsMeetingNotInProgress(context));
    if (CanOfferStartOnline(context))
        AddPopupItem(CmdMeetNow, 1, 0, CanStartOnline(context));
    if (m_pOwner && m_pOwner->HasSelectedMeeting())
        AddPopupItem(CmdViewDetails, 2, 0, true);
    if (IsMeetingHost(context))
        AddPopupItem(CmdSendReminders, 3, 1, true);
    if (m_pOwner && m_pOwner->CanRefreshMeeting())
        AddPopupItem(CmdRefresh, 4, 2, true);
}

// --- the commands ---

void CMeetingMenu::JoinMeeting(const KelvoSelectionContextPtr& context) {
    if (MeetingInfo* meeting = MeetingOf(context)) {
        // A copy, so that the ID passed on does not depend on the list record surviving the call.
        const std::u16string eventId = meeting->EventID;
        CMeetingMgr::GetInstance()->JoinMeeting(&eventId);
    }
}

// True says that the meeting was found, not that joining it succeeded.
bool CMeetingMenu::StartOnline(const KelvoSelectionContextPtr& context) {
    if (!MeetingOf(context))
        return false;
    JoinMeeting(context);
    return true;
}

void CMeetingMenu::SendReminders(const KelvoSelectionContextPtr& context) {
    if (!m_pOwner)
        return;
    const int r = CMeetingMgr::GetInstance()->RequestMeetingInfo(GetMeetingIdFromContext(context));
    // No meeting info follows a request that failed in any way, so the dialog must not wait for one.
    m_pOwner->ShowRemindDialog(r != 0);
}

void CMeetingMenu::DoCommand(LONG commandId, KelvoSelectionContextPtr context) {
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    // An ID that matches no entry, such as the result of a dismissed pop-up, falls through the
    // loop and does nothing.
    for (int i = 0; i < CommandCount; ++i) {
        if (static_cast<ULONG>(commandId) != m_commands[i].id)
            continue;
        PLUGIN_LOG(3, "CMeetingMenu::DoCommand " + WStringToString(kCommands[i].name));
        switch (static_cast<Command>(i)) {
        case CmdRefresh:
            if (m_pOwner)
                m_pOwner->RefreshMeeting();
            break;
        case CmdViewDetails:
            if (m_pOwner)
                m_pOwner->ViewMeetingDetail();
            break;
        // Both commands send the same request; they differ just in the text shown to hosts and
        // attendees.
        case CmdJoin:
        case CmdStart:
            telemetry->SetMeetingTypeScheduled();
            JoinMeeting(context);
            break;
        case CmdStartOnline:
            telemetry->SetMeetingTypeStartOnline();
            StartOnline(context);
            break;
        case CmdSendReminders:
            SendReminders(context);
            break;
        case CmdShareScreen: {
            telemetry->m_nSharer = 1;
            const std::vector<std::string> contacts = GetContactList(context);
            if (!contacts.empty())
                CMeetingMgr::GetInstance()->ShareScreen(StringToWString(contacts[0]));
            break;
        }
        case CmdMeetNow:
            if (IsMeetingOfDay(context)) {
                telemetry->SetMeetingTypeStartOnline();
                StartOnline(context);
            } else {
                telemetry->SetMeetingTypeInstant();
                CMeetingMgr::GetInstance()->StartInstantMeeting(GetContactList(context));
            }
            break;
        case CommandCount:
            break;
        }
        return;
    }
}

void CMeetingMenu::RemoveMenuItems(LONG menuId) {
    if (!IsPopupMenuId(menuId)) {
        if (!m_pShellMenu)
            return;
        // Join and Start are both removed, because which of them was added depended on the meeting
        // at that time.
        for (Command c : {CmdShareScreen, CmdJoin, CmdStart, CmdStartOnline, CmdMeetNow, CmdViewDetails, CmdSendReminders, CmdRefresh})
            m_pShellMenu->removeMenuItem(menuId, static_cast<LONG>(m_commands[c].id));
        return;
    }
    // Share screen is absent here, as the pop-up is not given that item by UpdatePopupMenuItems.
    for (Command c : {CmdJoin, CmdStart, CmdStartOnline, CmdMeetNow, CmdViewDetails, CmdSendReminders, CmdRefresh})
        m_pMenuHost->RemoveMenuItem(static_cast<LONG>(m_commands[c].id));
}

void CMeetingMenu::OnMenuCommand(LONG commandId, KelvoSelectionContextPtr context) { DoCommand(commandId, context); }

void CMeetingMenu::AddContextMenuItem(LONG menuId, LONG itemId, BSTR itemName, BSTR itemText, LONG flag,
                                      BOOL enabled, BSTR parentMenuName, LONG position) {
    // The full ID must match here, unlike the 16-bit comparison in IsPopupMenuId, and the parent
    // must be the pop-up's context menu by name.
    if (!m_pMenuHost || menuId != m_pMenuHost->GetMenuId())
        return;
    if (!parentMenuName || std::u16string(parentMenuName) != u"MeetingContextMenu")
        return;
    m_pMenuHost->AddUpdateMenuItem(itemId, itemText, itemName, position, 0, enabled, flag);
}

void CMeetingMenu::SetMenuContext(KelvoSelectionContextPtr context) {
    if (!m_pOwner || !context)
        return;
    std::vector<MeetingInfo*> meetings;
    m_pOwner->GetSelectedMeetings(meetings);
    // Each selected meeting sets the same event ID in turn, so with several selected the last one
    // is what the commands act on.
    for (MeetingInfo* meeting : meetings) {
        if (!meeting)
            continue;
        context->SetMeetingEventId(meeting->EventID.empty() ? nullptr : meeting->EventID.c_str());
    }
}

std::u16string CMeetingMenu::GetMeetingIdFromContext(const KelvoSelectionContextPtr& context) {
    if (!context)
        return {};
    BSTR key = SysAllocString(u"{39241FB6-D8B4-476D-9C44-911970C76113}");
    BSTR value = context->GetProperty(key);
    SysFreeString(key);
    return value ? std::u16string(value, SysStringLen(value)) : std::u16string();
}

void CMeetingMenu::ShowPopupMenu(HWND window, int x, int y) {
    if (!m_pMenuHost || !m_pShellMenuEvents)
        return;
    auto context = std::make_shared<KelvoSelectionContextStruct>();
    SetMenuContext(context);
    UpdatePopupMenuItems(context);
    // The call below runs a menu loop, during which Destroy can be called. The count tells Destroy
    // that this object is still in use on the stack.
    ++m_nMenuLoops;
    const int chosen = m_pMenuHost->ShowPopupMenu(window, 0, x, y, context);
    --m_nMenuLoops;
    // With two loops nested, the inner one returns with the count at 1 and deletes nothing; the
    // outer one brings it to 0 and deletes. No member may be touched after that.
    if (m_bDeleteAfterLoop) {
        // Unloaded meanwhile: nothing is done for a choice, and the menu goes once no loop of it runs.
        if (m_nMenuLoops == 0)
            delete this;
        return;
    }
    DoCommand(chosen, context);
}

void CMeetingMenu::Destroy(CMeetingMenu* menu) {
    if (!menu)
        return;
    if (menu->m_nMenuLoops == 0) {
        delete menu;
        return;
    }
    // Set before the menu is ended, so that ShowPopupMenu finds the flag when its loop returns.
    menu->m_bDeleteAfterLoop = true;
    ::EndMenu();
}

LRESULT CMeetingMenu::DrawItem(WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Stays FALSE even when the pop-up host has drawn, so the caller does not see the message as
    // consumed; Measure does the same.
    handled = FALSE;
    if (m_pMenuHost)
        m_pMenuHost->DrawItem(wParam, lParam);
    return 0;
}

LRESULT CMeetingMenu::Measure(WPARAM wParam, LPARAM lParam, BOOL& handled) {
    handled = FALSE;
    if (m_pMenuHost)
        m_pMenuHost->Measure(wParam, lParam);
    return 0;
}
