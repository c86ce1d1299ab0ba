// The "Send attendee reminders" and "Invite more attendees" dialogs: attendees picked in the host's directory-search
// control get the meeting as an instant-message command when they are online and take it, else an e-mail.
// The payload builders also serve a reminder or invitation sent to other clients.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "KelvoHost.h"
#include "TklWindowImpl.h"

class CMeetingInviteReminder : public QZ::CTklDialogImpl<CMeetingInviteReminder> {
public:
    explicit CMeetingInviteReminder(bool reminder = true);
    ~CMeetingInviteReminder() override;
    CMeetingInviteReminder(const CMeetingInviteReminder&) = delete;
    CMeetingInviteReminder& operator=(const CMeetingInviteReminder&) = delete;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // Takes the runtime and, when it changed, the runtime's search control and message box.
    void SetRuntime(IPluginRuntime* runtime);
    // The window from layout 20088, top-level and hidden; false when it could not be made.
    bool Create();
    bool IsReminder() const { return m_bReminder; }
    // 1002 for reminders, 1001 for invitations.
    int SearchControlId() const { return m_bReminder ? 1002 : 1001; }

    int OnSearchResult(int searchControlId, KelvoSelectionContextPtr context);
    void RefreshContent();
    void EnableControls(bool enable);
    bool SendInviteRemind(bool reminder);
    static int GetAttendees(std::vector<std::u16string>& addresses, std::vector<std::u16string>& emails,
                            const KelvoSelectionContextPtr& context);
    static bool IsSelf(const std::u16string& address);
    // Over the owner when it shows, else in the monitor's work area; always inside that area.
    void CenterOverOwner();

    const std::u16string& GetMessageText() const { return m_strMessage; }
    KelvoSelectionContextPtr GetPreselection() const { return m_spPreselection; }
    KelvoSelectionContextPtr GetSearchSelection() const { return m_spSearchSelection; }

    // "remindInfo" / "inviteInfo" for the meeting model's meeting details and the matching meeting of the day.
    // out is replaced by the serialised document; empty when libxml2 could not make one.
    static void BuildRemindInfo(std::u16string& out);
    static void BuildInviteInfo(std::u16string& out);

    // The message text in the form the HTML body is made from: XML entities, and every line break as "<br/>".
    static void EscapeMessageText(std::u16string& text);
    // Links in the escaped text become anchors; a text without links is left as it is.
    static void TextToHtml(std::u16string& text);

private:
    LRESULT OnInitDialog();
    void OnOK();
    bool OnTabKey();
    void CreateSearchControl(HWND host);
    void ShowMessage(UINT heading, const std::u16string& text, int kind);
    void ShowWarning(UINT heading, const std::u16string& text) { ShowMessage(heading, text, 1); }
    void ShowInformation(UINT heading, const std::u16string& text) { ShowMessage(heading, text, 2); }
    void ShowError(UINT heading, const std::u16string& text) { ShowMessage(heading, text, 3); }
    HWND Item(int id) const;

    bool m_bReminder;
    std::u16string m_strMessage;
    IPluginRuntime* m_pRuntime = nullptr;
    IKelvoSearchControl* m_pSearchControl = nullptr;  // owned reference
    IKelvoMessageBox* m_pMessageBox = nullptr;        // owned reference
    KelvoSelectionContextPtr m_spPreselection;
    KelvoSelectionContextPtr m_spSearchSelection;
};
