// The "Meetings" page of the host's options window: the meeting account's summary and the reminder setting.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "KelvoHost.h"
#include "TklWindowImpl.h"

class CMeetingAccountController;
namespace RQFSolvane {
class MeetingAccount;
}

class CMeetingAccountTab : public QZ::CTklWindowImpl<CMeetingAccountTab, QZ::CTklWindow> {
public:
    explicit CMeetingAccountTab(CMeetingAccountController* owner);
    ~CMeetingAccountTab() override;
    CMeetingAccountTab(const CMeetingAccountTab&) = delete;
    CMeetingAccountTab& operator=(const CMeetingAccountTab&) = delete;

    void CreateTab(BSTR tabId, HWND parent, void* parentObject);
    void OnTabHidden(BSTR tabId);
    void AddTab();
    void InitTab(BSTR tabId);
    void ApplyChanges();
    void DestroyTab();

    // The meeting-account controller's calls; the page's account controls come with the page itself.
    void EnableAccountButtons(int enable);
    void OnSetMeetingAccount(bool success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text);
    void UpdateAccountSummary();

    CMeetingAccountController* m_pOwner;
    BSTR m_bstrTabId;
    BSTR m_bstrCaption;
    IPluginRuntime* m_pRuntime = nullptr;
    IKelvoOptionsWindow* m_pOptionsWindow = nullptr;
    bool m_bAdded = false;
    bool m_bCreated = false;
    bool m_bDirty = false;
    // Set when the user changed something on the page; cleared by Apply, OK and Cancel.
    bool m_bChanged = false;

private:
    bool IsMeetingServiceEnabled();
    bool IsOwnTab(BSTR tabId) const;
    bool EnsureOptionsWindow();
};
