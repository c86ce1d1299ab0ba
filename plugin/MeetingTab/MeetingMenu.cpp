#include "MeetingMenu.h"

#include "I18NHelper.h"
#include "MeetingInfo.h"
#include "MeetingTelemetryManager.h"
#include "MenuHost.h"
#include "PluginLog.h"
#include "StringHelper.h"

extern HINSTANCE g_hInstance;

namespace {

struct CommandEntry {
    const char16_t* name;
    UINT textId;
};

// Table order: Refresh, View details, Join, Start, Start online, Send reminders, Share screen, Meet Now.
constexpr CommandEntry kCommands[CMeetingMenu::CommandCount] = {
    {u"RefreshCommand", 167},     {u"ViewCommand", 142},       {u"JoinCommand", 164},  {u"StartCommand", 206},
    {u"StartOnlineCommand", 177}, {u"SendRemindCommand", 166}, {u"ShareCommand", 178}, {u"StartInstanceCommand", 165},
};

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
    if (FAILED(runtime->QueryInterface(IID_IKelvoShellMenu, reinterpret_cast<void**>(&m_pShellMenu))))
        m_pShellMenu = nullptr;
    if (FAILED(runtime->QueryInterface(IID_IKelvoShellMenuEvents, reinterpret_cast<void**>(&m_pShellMenuEvents))))
        m_pShellMenuEvents = nullptr;
    m_pMenuHost = new PopupMenuHost(runtime->GetPluginId(), u"MeetingMenu", handler);
    for (int i = 0; i < CommandCount; ++i) {
        CommandEntry& c = m_commands[i];
        SysFreeString(c.text);
        c.text = AllocOrNull(CI18NHelper::GetInstance()->GetString(g_hInstance, kCommands[i].textId));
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
    m_pShellMenuEvents->onMenuCreated(m_pMenuHost ? m_pMenuHost->GetMenuId() : -1, name,
                                      std::make_shared<KelvoSelectionContextStruct>());
    SysFreeString(name);
}

void CMeetingMenu::SetShellMenu(LONG menuId, BSTR menuName, KelvoSelectionContextPtr) {
    if (!m_pShellMenu || m_mainMenuId != 0)
        return;
    m_mainMenuId = static_cast<ULONG>(menuId);
    m_mainMenuName = menuName ? std::u16string(menuName, SysStringLen(menuName)) : std::u16string();
}

bool CMeetingMenu::IsPopupMenuId(LONG menuId) const {
    return m_pMenuHost && (menuId & 0xFFFF) == (m_pMenuHost->GetMenuId() & 0xFFFF);
}

void CMeetingMenu::OnMenuOpening(LONG menuId, BSTR menuName, KelvoSelectionContextPtr context) {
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

// The items and their availability come with the menu's commands; until then a menu opens without them.
void CMeetingMenu::AddHubMenuItems(KelvoSelectionContextPtr) {
    PLUGIN_LOG(3, std::string("CMeetingMenu::AddHubMenuItems, no meeting items yet"));
}

void CMeetingMenu::AddContactMenuItems(LONG menuId, BSTR, KelvoSelectionContextPtr) {
    PLUGIN_LOG(3, "CMeetingMenu::AddContactMenuItems menu: " + std::to_string(menuId) + ", no meeting items yet");
}

void CMeetingMenu::UpdatePopupMenuItems(KelvoSelectionContextPtr) {
    PLUGIN_LOG(3, std::string("CMeetingMenu::UpdatePopupMenuItems, no meeting items yet"));
}

void CMeetingMenu::DoCommand(LONG commandId, KelvoSelectionContextPtr) {
    for (int i = 0; i < CommandCount; ++i) {
        if (static_cast<ULONG>(commandId) != m_commands[i].id)
            continue;
        PLUGIN_LOG(3, "CMeetingMenu::DoCommand " + WStringToString(kCommands[i].name) + " is not carried out yet");
        return;
    }
}

void CMeetingMenu::RemoveMenuItems(LONG menuId) {
    if (!IsPopupMenuId(menuId)) {
        if (!m_pShellMenu)
            return;
        for (Command c : {ShareScreen, Join, Start, StartOnline, MeetNow, ViewDetails, SendReminders, Refresh})
            m_pShellMenu->removeMenuItem(menuId, static_cast<LONG>(m_commands[c].id));
        return;
    }
    for (Command c : {Join, Start, StartOnline, MeetNow, ViewDetails, SendReminders, Refresh})
        m_pMenuHost->RemoveMenuItem(static_cast<LONG>(m_commands[c].id));
}

void CMeetingMenu::OnMenuCommand(LONG commandId, KelvoSelectionContextPtr context) { DoCommand(commandId, context); }

void CMeetingMenu::AddContextMenuItem(LONG menuId, LONG itemId, BSTR itemName, BSTR itemText, LONG flag,
                                      BOOL enabled, BSTR parentMenuName, LONG position) {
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
    const int chosen = m_pMenuHost->ShowPopupMenu(window, 0, x, y, context);
    DoCommand(chosen, context);
}

LRESULT CMeetingMenu::DrawItem(WPARAM wParam, LPARAM lParam, BOOL& handled) {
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
