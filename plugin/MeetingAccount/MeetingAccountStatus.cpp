/*
 * Runs the account dialog as a set of states, where button and text handlers read the site and
 * user controls, fill the shared view record and ask the site group or the controller to set, add
 * or delete an account. A request that goes out leaves the dialog busy, and the answer comes back
 * through OnSetMeetingAccount or OnIsSSOSite, which closes the dialog or ends the busy phase. The
 * DPL states settle first whether a site signs on by SSO and pass other sites to the plain states
 * they derive from. Observers learn of the view record through Notify, so its fields have to be
 * filled before that call.
 */
#include "MeetingAccountStatus.h"

#include "MeetingAccountController.h"
#include "MeetingAccountGroups.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "SecureString.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"

namespace {

CMeetingAccountController* Controller() { return CMeetingAccountController::GetInstance(); }
CMeetingAccountFeedbackRecord* Record() { return CMeetingAccountFeedbackRecord::GetInstance(); }

const char* TrueFalse(int value) { return value ? "True" : "False"; }

std::u16string FromAnsi(const std::string& text) {
    std::u16string wide;
    AssignAnsiToWString(wide, 0, text.c_str(), -1);
    return wide;
}

// The recorded verification error of the site, when there is one.
bool RecordedError(const std::u16string& site, int& code) {
    // With an empty record GetRecord is not reached and code keeps the caller's value, so callers
    // read it after a true result.
    return Record()->GetCount() > 0 && Record()->GetRecord(site, code);
}

}  // namespace

// ---- shared ----

void CAccountStatusBase::CloseDialog() const {
    // SendMessageW returns after the window has handled WM_CLOSE, so whatever follows a
    // CloseDialog call runs with the close already processed. Once the window is destroyed the
    // test turns a further call into a no-op.
    if (::IsWindow(m_pDlg->m_hWnd))
        ::SendMessageW(m_pDlg->m_hWnd, WM_CLOSE, 0, 0);
}

// Works on a copy: the site edit keeps what was typed until a caller writes the result back with
// SetSiteURL.
std::u16string CAccountStatusBase::NormalisedSite() const {
    std::u16string site = CMeetingSite::StripScheme(Site().GetSiteURL());
    if (!site.empty())
        CMeetingSite::TrimTrailingSlashes(site);
    return site;
}

// Called when SignInBySSO or CheckSSOSite returns false. No answer will follow to end the busy
// phase, so it ends here, with error code 1 and no server text because none was received. It
// notifies observers itself, so callers return straight after it.
void CAccountStatusBase::SignOnNotStarted() {
    Site().Enable(1);
    View().m_nBusy = 0;
    Info().ErrorDisplay(GetAccountErrorMessage(1, std::u16string()));
    Notify();
}

// ---- choice ----

void CChoiceStatus::OnAttach() {
    PLUGIN_LOG(3, std::string("CChoiceStatus::OnAttach(), Entry The Choice Status."));
    User().Show(0);
    Site().Show(1);
    Info().Show(0);
    Site().Enable(1);
    // Here a site is chosen from the list, not typed.
    Site().SetReadOnly(true);

    std::u16string site = Site().GetSiteURL();
    // A site already in the edit is kept, which is how another state hands one over. Otherwise the
    // first entry marked default is taken, then the first recorded site if the list has entries.
    if (site.empty()) {
        const SiteItem* defaultItem = nullptr;
        for (const SiteItem& item : Site().m_siteItems) {
            if (item.m_bDefault == 1) {
                defaultItem = &item;
                break;
            }
        }
        if (defaultItem) {
            site = defaultItem->GetSiteURL();
        } else if (Record()->GetCount() > 0 && !Site().m_siteItems.empty()) {
            site = Record()->GetFirstSite();
        } else if (!m_pDlg->m_pPreStatus) {
            // With no site to offer and no previous state, the dialog moves on to adding one. The
            // return is needed because the rest of this method would overwrite the view fields of
            // the add state, for example its mode 1 with 0.
            SwitchToAddedStatus();
            return;
        }
    }
    View().m_strSiteURL = site;
    // The states write these modes: 0 for choosing, 1 for adding, 2 for adding in DPL mode and 3
    // for editing.
    View().m_nMode = 0;
    View().m_nBusy = 0;
    View().m_nSSOState = 0;
    Notify();
    Site().SetSiteURL(site);
    // The add state stores the drop list's rectangle in this same field, so both states have to
    // set it again when they are attached.
    Site().m_rcSiteEdit = Site().SiteEditRect();
}

void CChoiceStatus::OnBtnOK() {
    View().m_nBusy = 1;
    Site().Enable(0);
    Info().BusyDisplay();
    const std::u16string site = Site().GetSiteURL();
    View().m_strSiteURL = site;
    PLUGIN_LOG(3, u"CChoiceStatus::OnBtnOK(), siteURL : " + site);
    // For a listed site the busy flag and the disabled site edit stay until OnSetMeetingAccount
    // brings the answer. An unlisted site sends no request, so the idle look must be restored
    // here.
    if (const SiteItem* item = Site().FindSiteItem(site)) {
        PLUGIN_LOG(3, std::string("CChoiceStatus::OnBtnOK(), account != NULL"));
        Site().SetAccount(item->GetSiteURL());
    } else {
        PLUGIN_LOG(3, std::string("CChoiceStatus::OnBtnOK(), account == NULL"));
        Site().Enable(1);
        View().m_nBusy = 0;
        Info().IdleDisplay();
    }
    Notify();
}

void CChoiceStatus::OnBtnEdit() {
    PLUGIN_LOG(3, std::string("CChoiceStatus::OnBtnEdit(), The status will change to edit status."));
    SwitchToEditStatus();
}

void CChoiceStatus::OnBtnDelete() {
    View().m_nBusy = 1;
    Site().Enable(0);
    Info().BusyDisplay();
    const std::u16string site = Site().GetSiteURL();
    View().m_strSiteURL = site;
    PLUGIN_LOG(3, u"CChoiceStatus::OnBtnDelete(), siteURL : " + site);
    const SiteItem* item = Site().FindSiteItem(site);
    // The list may be read again while the prompt runs: keep the site, not the entry.
    const std::u16string itemSite = item ? item->GetSiteURL() : std::u16string();
    // The prompt appears just for a listed site, and 1 is the answer that deletes. The dialog then
    // closes without waiting for the result of the deletion; in the other cases the controls
    // return to idle below.
    if (item && ShowPrompt() == 1) {
        Notify();
        Site().DeleteAccount(itemSite);
        OnBtnCancel();
        return;
    }
    Site().Enable(1);
    Info().IdleDisplay();
    View().m_nBusy = 0;
    Notify();
}

void CChoiceStatus::OnBtnCancel() {
    PLUGIN_LOG(3, std::string("CChoiceStatus::OnBtnCancel(), It will close dialog."));
    CloseDialog();
}

void CChoiceStatus::OnSiteContentChange(WORD, WORD, HWND, BOOL&) {
    const std::u16string site = Site().GetSiteURL();
    PLUGIN_LOG(3, u"CChoiceStatus::OnSiteContentChange(), siteURL : " + site);
    View().m_nBusy = 0;
    View().m_nSSOState = 0;
    View().m_strSiteURL = site;
    Notify();
    // Text that matches no entry by the first lookup gets a second try by name or site. If both
    // fail, the new-site entry leads to the add state, while other text is merely selected and the
    // state stays.
    const SiteItem* item = Site().FindSiteItem(site);
    if (!item)
        item = Site().FindSiteItemByNameOrSite(site);
    if (!item) {
        if (Site().IsNewSiteEntry(site))
            SwitchToAddedStatus();
        else
            Site().SelectSiteText();
        return;
    }
    Info().Show(0);
    Site().SelectSiteText();
    int code = 0;
    // A failure recorded earlier for this site is shown again as soon as the site is picked;
    // ShowParts(1, 0) means error text on, busy display off.
    if (Record()->GetRecord(site, code)) {
        Info().SetErrorCode(code);
        Info().ShowParts(1, 0);
    }
}

void CChoiceStatus::OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount>, int code,
                                        const std::string& text, const std::string&) {
    PLUGIN_LOG(3, std::string("CChoiceStatus::OnSetMeetingAccount(), bSuccess : ") + TrueFalse(success) +
                      " and siteURL is : " + kelvoutils::toString(Site().GetSiteURL()));
    // The answer is applied to whatever site the edit shows, as the account and site arguments are
    // not used here. On failure the dialog stays open and idle, so the user can pick again or
    // retry.
    if (success == 1) {
        CloseDialog();
        return;
    }
    Site().Enable(1);
    Info().ErrorDisplay(GetAccountErrorMessage(code, FromAnsi(text)));
    View().m_strSiteURL = Site().GetSiteURL();
    View().m_nBusy = 0;
    Notify();
}

void CChoiceStatus::OnChar(UINT, WPARAM character, LPARAM, BOOL&) {
    // Keys count for the site list only while the site edit has the focus.
    if (!Site().m_siteEdit.isValid() || !Site().m_siteEdit->IsFocus())
        return;
    // 13 is the Enter key, which acts like the OK button.
    if (character == 13)
        OnBtnOK();
    // The edit is read-only in this state, so a letter does not enter text but jumps to an entry
    // whose display name begins with it.
    if (const SiteItem* item = Site().FindSiteItemByLetter(Site().GetSiteURL(), static_cast<int>(character & 0xFF))) {
        const std::u16string site = item->GetSiteURL();
        Site().SetSiteURL(site);
        Site().SelectSiteText();
    }
}

// ---- edit ----

void CEditStatus::OnAttach() {
    PLUGIN_LOG(3, std::string("CEditStatus::OnAttach(), Entry The Edit Status."));
    View().m_nMode = 3;
    View().m_nBusy = 0;
    View().m_nSSOState = 0;
    User().Show(1);
    Site().Show(1);
    Info().Show(0);
    // The account being edited is fixed: the site stays disabled and only the user details accept
    // input.
    Site().Enable(0);
    User().Enable(1);
    // Texts left from another state must not be sent as the new credentials. The fields are
    // enabled before the focus is set because a disabled window cannot take keyboard input.
    User().ClearTexts();
    User().FocusUserName();
    Notify();
}

void CEditStatus::OnBtnOK() {
    View().m_nBusy = 1;
    Info().BusyDisplay();
    const std::u16string site = NormalisedSite();
    View().m_strSiteURL = site;
    PLUGIN_LOG(3, u"CEditStatus::OnBtnOK(), siteURL : " + site);
    const SiteItem* item = Site().FindSiteItem(site);
    // Credentials can be changed just for a listed account. Without one nothing is sent and the
    // dialog goes back to idle without a message.
    if (!item) {
        User().Enable(1);
        Info().IdleDisplay();
        View().m_nBusy = 0;
    } else {
        const std::u16string itemSite = item->GetSiteURL();
        std::u16string message;
        std::u16string user = User().GetUserName();
        std::shared_ptr<rqf::SecureString> password = User().GetPassword();
        // The chain stops at the first check that fails, so message holds the text of that check.
        // User and password go in by reference, and what the checks leave in them is what gets
        // sent.
        if (CMeetingSite::CheckSiteURL(site, message) && CUserDetails::CheckUserName(user, message) &&
            CUserDetails::CheckPassword(password, message)) {
            // The fields are locked once the input has passed, so they cannot change while the
            // request is out; OnSetMeetingAccount unlocks them on failure.
            User().Enable(0);
            Site().SetAccountWithCredentials(itemSite, user, password);
        } else {
            User().Enable(1);
            View().m_nBusy = 0;
            Info().ErrorDisplay(message);
        }
    }
    Notify();
}

void CEditStatus::OnBtnCancel() {
    PLUGIN_LOG(3, std::string("CEditStatus::OnBtnCancel(), It will close dialog."));
    CloseDialog();
}

void CEditStatus::OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount>, int code,
                                      const std::string& text, const std::string&) {
    PLUGIN_LOG(3, std::string("CEditStatus::OnSetMeetingAccount(), bSuccess : ") + TrueFalse(success));
    PLUGIN_LOG(3, std::string("CEditStatus::OnSetMeetingAccount(), bSuccess : ") + TrueFalse(success) +
                      " and the siteURL is : " + kelvoutils::toString(Site().GetSiteURL()));
    if (success == 1) {
        CloseDialog();
        return;
    }
    // Just the user details are enabled again; the site stays locked, as OnAttach set it.
    User().Enable(1);
    Info().ErrorDisplay(GetAccountErrorMessage(code, FromAnsi(text)));
    View().m_nBusy = 0;
    Notify();
}

void CEditStatus::OnChar(UINT, WPARAM character, LPARAM, BOOL& handled) {
    // FALSE lets the message go on to its normal handling, so the character still reaches the
    // edit.
    handled = FALSE;
    // Tab (9) and Enter (13) do not change the text, so the error stays readable. Other characters
    // mean the user is correcting the input, and the old error is removed.
    if (character == 9 || character == 13)
        return;
    Info().SetErrorText(std::u16string());
    Info().Show(0);
}

// ---- choice in DPL mode ----

void CChoiceStatusDPL::OnAttach() {
    CChoiceStatus::OnAttach();
    PLUGIN_LOG(3, std::string("CChoiceStatusDPL::OnAttach(), Entry DPL model in The Choice Status."));
}

void CChoiceStatusDPL::OnBtnEdit() {
    PLUGIN_LOG(3, std::string("CChoiceStatusDPL::OnBtnEdit()"));
    CChoiceStatus::OnBtnEdit();
}

void CChoiceStatusDPL::OnBtnOK() {
    PLUGIN_LOG(3, std::string("CChoiceStatusDPL::OnBtnOK()"));
    View().m_nBusy = 1;
    Site().Enable(0);
    Info().BusyDisplay();
    const std::u16string site = Site().GetSiteURL();
    View().m_strSiteURL = site;
    const SiteItem* item = Site().FindSiteItem(site);
    if (!item) {
        Site().Enable(1);
        View().m_nBusy = 0;
        Info().IdleDisplay();
        Notify();
        return;
    }
    const std::u16string itemSite = item->GetSiteURL();
    // An entry without an account object counts as a site without SSO.
    const bool sso = item->m_spAccount && item->m_spAccount->getSSOState() == 1;
    // The order of these cases matters. A default account that is ready needs no request and the
    // dialog just closes. An SSO site signs on through the controller, even when it is the default
    // but not ready. A default account without SSO is sent again with its stored name and
    // password, and a listed account that is none of these goes through SetAccount.
    if (item->m_bDefault == 1 && Controller()->IsAccountReady()) {
        CloseDialog();
    } else if (sso) {
        View().m_nSSOState = 1;
        // On success the busy display stays up until the sign-on is answered. On failure
        // SignOnNotStarted has already reset the view and notified.
        if (!Controller()->SignInBySSO(itemSite)) {
            SignOnNotStarted();
            return;
        }
    } else if (item->m_bDefault == 1) {
        View().m_nSSOState = 0;
        std::shared_ptr<rqf::SecureString> password = item->GetPassword();
        Controller()->SetMeetingAccount(WStringToString(itemSite), WStringToString(item->GetUserName()), password);
    } else {
        Site().SetAccount(itemSite);
    }
    Notify();
}

void CChoiceStatusDPL::OnSiteContentChange(WORD code, WORD id, HWND control, BOOL& handled) {
    // Whatever belonged to the previous site is cleared before the new one is looked up, so no
    // error or typed credentials carry over.
    Info().ShowParts(0, 0);
    User().Enable(1);
    User().Show(0);
    User().ClearTexts();
    const std::u16string site = Site().GetSiteURL();
    PLUGIN_LOG(3, u"CChoiceStatusDPL::OnSiteContentChange(), siteURL : " + site);
    View().m_strSiteURL = site;
    const SiteItem* item = Site().FindSiteItem(site);
    // Listed SSO sites are finished here, because the base handler would set the SSO state back to
    // 0.
    if (item && item->m_spAccount && item->m_spAccount->getSSOState() == 1) {
        // A default account that is ready shows no old error, even if one is still recorded for
        // its site.
        if (!(item->m_bDefault == 1 && Controller()->IsAccountReady())) {
            int recorded = 0;
            if (RecordedError(item->GetSiteURL(), recorded)) {
                Info().SetErrorCode(recorded);
                Info().ShowParts(1, 0);
            }
        }
        View().m_nSSOState = 1;
        Notify();
        return;
    }
    if (item)
        View().m_nSSOState = 0;
    // The base handler fills the view and notifies, and for the new-site entry it switches to the
    // add state.
    CChoiceStatus::OnSiteContentChange(code, id, control, handled);
}

void CChoiceStatusDPL::OnDelMeetingAccount(bool success, const std::string& site, int code, const std::string& text) {
    PLUGIN_LOG(3, std::string("CChoiceStatusDPL::OnDelMeetingAccount()"));
    CChoiceStatus::OnDelMeetingAccount(success, site, code, text);
}

void CChoiceStatusDPL::OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                                           const std::string& text, const std::string& site) {
    PLUGIN_LOG(3, std::string("CChoiceStatusDPL::OnSetMeetingAccount(), bSuccess : ") + TrueFalse(success));
    // The answer names its site even when it carries no account object.
    const std::string accountSite = account ? account->getSiteURL() : site;
    // IsSSOSite gives 1 for an SSO site, 0 for one without and 2 while that is unknown. Both 0 and
    // 2 take the plain handling.
    if (Controller()->IsSSOSite(accountSite) != 1) {
        PLUGIN_LOG(3, "CChoiceStatusDPL::OnSetMeetingAccount(), The siteURL : " + accountSite + " Is not SSO site");
        CChoiceStatus::OnSetMeetingAccount(success, std::move(account), code, text, site);
        return;
    }
    PLUGIN_LOG(3, "CChoiceStatusDPL::OnSetMeetingAccount(), The siteURL : " + accountSite + " Is SSO site");
    View().m_nSSOState = 1;
    if (success == 1) {
        CloseDialog();
        return;
    }
    // The user details are enabled but kept hidden, since an SSO site takes no typed name or
    // password; a later Show(1) alone makes them usable.
    Site().Enable(1);
    User().Enable(1);
    User().Show(0);
    Info().ErrorDisplay(GetAccountErrorMessage(code, WStringFromAnsiString(text)));
    View().m_strSiteURL = Site().GetSiteURL();
    View().m_nBusy = 0;
    Notify();
}

// ---- add ----

void CAddedStatus::OnAttach() {
    PLUGIN_LOG(3, std::string("CAddedStatus::OnAttach(), Entry The Add Status."));
    View().m_nBusy = 0;
    View().m_nSSOState = 0;
    View().m_nMode = 1;
    User().Show(1);
    Site().Show(1);
    Info().Show(0);
    Site().Enable(1);
    // The site is typed in this state, so the read-only setting made by the choice state has to be
    // undone.
    Site().SetReadOnly(false);
    User().Enable(1);
    User().ClearTexts();
    const std::u16string entry = CMeetingSite::GetNewSiteEntry();
    Site().SetSiteURL(entry);
    View().m_strSiteURL = entry;
    Notify();
    Site().SelectSiteText();
    Site().m_rcSiteEdit = Site().DropListRect();
}

void CAddedStatus::OnBtnOK() {
    View().m_nBusy = 1;
    Site().Enable(0);
    User().Enable(0);
    Info().BusyDisplay();
    std::u16string site = NormalisedSite();
    PLUGIN_LOG(3, u"CAddedStatus::OnBtnOK(), siteURL : " + site);
    // The DPL variant sets mode 2 and so skips this check; its own OnBtnOK checks the name while
    // the user details are hidden.
    if (View().m_nMode == 1) {
        std::u16string message;
        if (!CMeetingSite::CheckSiteName(site, message)) {
            Info().ShowParts(1, 0);
            Info().SetErrorText(message);
            Site().Enable(1);
            View().m_nBusy = 0;
            return;
        }
    }
    View().m_strSiteURL = site;
    const SiteItem* bySite = Site().FindSiteItem(site);
    const SiteItem* byName = Site().FindSiteItemByNameOrSite(site);
    // A site that neither lookup finds is new and needs valid credentials before it is added.
    if (!bySite && !byName) {
        std::u16string user = User().GetUserName();
        std::shared_ptr<rqf::SecureString> password = User().GetPassword();
        std::u16string message;
        if (CMeetingSite::CheckSiteURL(site, message) && CUserDetails::CheckUserName(user, message) &&
            CUserDetails::CheckPassword(password, message)) {
            Site().SetSiteURL(site);
            Site().AddAccount(site, user, password);
            // SetSiteURL runs OnSiteContentChange, which hides the prompts and enables the user
            // details for an unlisted site. The locked and busy look therefore has to be set a
            // second time.
            Site().Enable(0);
            User().Enable(0);
            View().m_nBusy = 1;
            Info().BusyDisplay();
        } else {
            User().Enable(1);
            View().m_nBusy = 0;
            Info().ErrorDisplay(message);
        }
        Notify();
        return;
    }
    // A match by site wins over one by name. The URL and the default mark are copied out at once,
    // so the entry itself is not needed after the calls below.
    const SiteItem* known = bySite ? bySite : byName;
    const std::u16string knownSite = known->GetSiteURL();
    const bool isDefault = known->m_bDefault == 1;
    // The text matched by name or in part, so the edit and the view get the entry's full site URL.
    if (!bySite) {
        Site().SetSiteURL(knownSite);
        View().m_strSiteURL = knownSite;
    }
    // The account is already the default, so there is nothing to set and the dialog closes. If an
    // error is recorded for it, that is shown instead and the dialog stays open.
    if (isDefault) {
        int code = 0;
        if (RecordedError(knownSite, code)) {
            Site().Enable(1);
            User().Enable(1);
            View().m_nBusy = 0;
            Info().StopBusy();
            Info().SetErrorCode(code);
            Info().ShowParts(1, 0);
            Notify();
        } else {
            CloseDialog();
        }
        return;
    }
    // A listed account that is not the default is set by its site alone; whatever was typed as
    // name and password is not used.
    Site().SetAccount(knownSite);
    Notify();
}

void CAddedStatus::OnBtnEdit() {
    std::u16string site = Site().GetSiteURL();
    if (!site.empty())
        CMeetingSite::TrimTrailingSlashes(site);
    PLUGIN_LOG(3, u"CAddedStatus::OnBtnEdit(), siteURL : " + site);
    std::u16string message;
    // The result and the message are dropped on purpose of the lookup: the call matters for what
    // it may change in site, which is passed by reference.
    CMeetingSite::CheckSiteName(site, message);
    const SiteItem* item = Site().FindSiteItem(site);
    if (!item)
        item = Site().FindSiteItemByNameOrSite(site);
    if (item) {
        // The edit state takes its account from the site edit, so the entry's full URL must be
        // there before the switch.
        const std::u16string itemSite = item->GetSiteURL();
        Site().SetSiteURL(itemSite);
    }
    SwitchToEditStatus();
}

void CAddedStatus::OnBtnDelete() {
    Site().Enable(0);
    User().Enable(0);
    Info().BusyDisplay();
    std::u16string site = Site().GetSiteURL();
    PLUGIN_LOG(3, u"CAddedStatus::OnBtnDelete(), siteURL : " + site);
    View().m_strSiteURL = site;
    const SiteItem* item = Site().FindSiteItem(site);
    std::u16string message;
    CMeetingSite::CheckSiteName(site, message);
    std::u16string itemSite = item ? item->GetSiteURL() : std::u16string();
    // The second lookup uses the text as CheckSiteName left it, while the first used it as typed.
    // A hit also replaces the text in the edit with the entry's URL.
    if (!item) {
        if (const SiteItem* named = Site().FindSiteItemByNameOrSite(site)) {
            itemSite = named->GetSiteURL();
            Site().SetSiteURL(itemSite);
            View().m_strSiteURL = itemSite;
        }
    }
    // Nothing is deleted unless the prompt returns 1 and an entry was found. As in the choice
    // state, the dialog closes without waiting for the result.
    if (ShowPrompt() == 1 && !itemSite.empty()) {
        View().m_nBusy = 1;
        Site().DeleteAccount(itemSite);
        OnBtnCancel();
    } else {
        Site().Enable(1);
        User().Enable(1);
        View().m_nBusy = 0;
        Info().ShowParts(0, 0);
        Info().StopBusy();
    }
    Notify();
}

void CAddedStatus::OnBtnCancel() {
    PLUGIN_LOG(3, std::string("CAddedStatus::OnBtnCancel(), It will close dialog."));
    CloseDialog();
}

void CAddedStatus::OnSiteContentChange(WORD, WORD, HWND, BOOL&) {
    std::u16string site = Site().GetSiteURL();
    PLUGIN_LOG(3, u"CAddedStatus::OnSiteContentChange(), siteURL : " + site);
    View().m_strSiteURL = site;
    View().m_nSSOState = 0;
    Info().ShowParts(0, 0);
    std::u16string message;
    CMeetingSite::CheckSiteName(site, message);
    const SiteItem* item = Site().FindSiteItemByNameOrSite(site);
    // A new site needs a name and password, so the fields appear. A listed one already has its
    // account, so they are hidden and a recorded error is shown.
    if (!item) {
        User().Enable(1);
        User().Show(1);
    } else {
        User().Show(0);
        int code = 0;
        if (RecordedError(item->GetSiteURL(), code)) {
            Info().SetErrorCode(code);
            Info().ShowParts(1, 0);
        }
    }
    Notify();
}

void CAddedStatus::OnSiteListSelectChange(WORD, WORD, HWND, BOOL&) {
    PLUGIN_LOG(3, std::string("CAddedStatus::OnSiteListSelectChange(), Now the status will change to choice status."));
    const int count = Site().DropListCount();
    const int selection = Site().DropListSelection();
    if (count == 0)
        return;
    // The last row is the new-site entry, so picking it stays in this state. With 3 accounts the
    // list has 4 rows: row 3 ends here, and rows 0 to 2 are indexes into m_siteItems.
    if (selection == count - 1) {
        Site().SelectSiteText();
        return;
    }
    // The list tells of the pick before its text reaches the site edit; the choice state must find the picked
    // site there, not the new-site entry, or it would hand straight back to this state.
    if (selection >= 0 && selection < static_cast<int>(Site().m_siteItems.size())) {
        const std::u16string site = Site().m_siteItems[static_cast<size_t>(selection)].GetSiteURL();
        Site().SetSiteURL(site);
    }
    SwitchToChoiceStatus();
}

void CAddedStatus::OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount>, int code,
                                       const std::string& text, const std::string&) {
    PLUGIN_LOG(3, std::string("CAddedStatus::OnSetMeetingAccount(), bSuccess : ") + TrueFalse(success) +
                      " and The siteURL is : " + kelvoutils::toString(Site().GetSiteURL()));
    if (success == 1) {
        CloseDialog();
        return;
    }
    Site().Enable(1);
    // Code 6: the site itself is not valid, so there is nothing to type for it.
    if (code == 6) {
        User().Enable(0);
        User().Show(0);
    } else {
        User().Enable(1);
        User().Show(1);
    }
    View().m_nBusy = 0;
    Info().ShowParts(1, 0);
    Info().StopBusy();
    Info().SetErrorText(GetAccountErrorMessage(code, FromAnsi(text)));
    Notify();
}

// ---- add in DPL mode ----

void CAddedStatusDPL::OnAttach() {
    // A check sent before the dialog closed or this state was left is no longer asked for: its answer must not
    // start a sign-on now.
    m_strCheckedSite.clear();
    // The base method comes first because it sets SSO state 0 and mode 1, which are replaced here.
    // SSO state 2 means not known yet, and the second Notify passes the final values on.
    CAddedStatus::OnAttach();
    View().m_nSSOState = 2;
    View().m_nMode = 2;
    Notify();
    PLUGIN_LOG(3, std::string("CAddedStatusDPL::OnAttach(), Entry DPL model in The Add Status."));
}

void CAddedStatusDPL::OnBtnEdit() {
    PLUGIN_LOG(3, std::string("CAddedStatusDPL::OnBtnEdit()"));
    CAddedStatus::OnBtnEdit();
}

void CAddedStatusDPL::OnSiteContentChange(WORD, WORD, HWND, BOOL&) {
    Info().ShowParts(0, 0);
    User().Enable(1);
    User().Show(0);
    std::u16string site = CMeetingSite::StripScheme(Site().GetSiteURL());
    View().m_strSiteURL = site;
    // Text that is not a specified site has no SSO answer to look for, so a check left pending by
    // earlier text is dropped.
    if (!CMeetingSite::IsSpecifiedSite(Site().GetSiteURL())) {
        m_bCheckPending = 0;
        return;
    }
    if (Record()->GetCount() > 0) {
        int code = 0;
        const SiteItem* item = Site().FindSiteItemByNameOrSite(site);
        if (item && Record()->GetRecord(item->GetSiteURL(), code)) {
            Info().SetErrorCode(code);
            Info().ShowParts(1, 0);
        }
    }
    std::u16string message;
    CMeetingSite::CheckSiteName(site, message);
    // A listed site answers from its own account and needs no check; without an account object it
    // counts as not SSO.
    if (const SiteItem* item = Site().FindSiteItemByNameOrSite(site)) {
        m_bCheckPending = 0;
        View().m_nSSOState = item->m_spAccount && item->m_spAccount->getSSOState() == 1 ? 1 : 0;
    } else {
        // For an unlisted site the controller's knowledge decides. 1 hides and clears the user
        // details, 0 shows them, and another value hides them and marks the check as pending.
        // Nothing is sent while the user types: OnBtnOK sends the check.
        const int state = Controller()->IsSSOSite(WStringToString(site));
        if (state == 1) {
            m_bCheckPending = 0;
            View().m_nSSOState = 1;
            User().Show(0);
            User().ClearTexts();
        } else if (state == 0) {
            m_bCheckPending = 0;
            View().m_nSSOState = 0;
            User().Show(1);
        } else {
            m_bCheckPending = 1;
            View().m_nSSOState = 2;
            User().Show(0);
        }
    }
    Notify();
}

void CAddedStatusDPL::OnBtnOK() {
    Site().Enable(0);
    View().m_nBusy = 1;
    std::u16string site = NormalisedSite();
    // Writing the normalised text back also makes the typing handler renew m_bCheckPending and the
    // visibility of the user details, and the tests below rely on both.
    Site().SetSiteURL(site);
    View().m_strSiteURL = site;
    // Setting the site runs the typing handler, which hides the prompts: the wait prompt goes up after it.
    Info().ShowParts(0, 1);
    PLUGIN_LOG(3, u"CAddedStatusDPL::OnBtnOK(), siteURL : " + site);
    // Hidden user details mean the site is not known to need credentials, so the site name is all
    // there is to check.
    if (!User().IsUserNameVisible()) {
        std::u16string message;
        if (!CMeetingSite::CheckSiteName(site, message)) {
            Info().ShowParts(1, 0);
            Info().SetErrorText(message);
            Site().Enable(1);
            View().m_nBusy = 0;
            return;
        }
    }
    if (!CMeetingSite::IsSpecifiedSite(Site().GetSiteURL()))
        m_bCheckPending = 0;
    if (m_bCheckPending) {
        OnButtonCheckSSO();
        return;
    }
    // A listed site is not added twice. The choice state keeps the site it finds in the edit, and
    // its OnBtnOK then runs as if the user had picked the entry there; m_pCurStatus is read after
    // the switch to reach that new state.
    if (Site().FindSiteItemByNameOrSite(site)) {
        SwitchToChoiceStatus();
        if (m_pDlg->m_pCurStatus)
            m_pDlg->m_pCurStatus->OnBtnOK();
        return;
    }
    const int state = Controller()->IsSSOSite(WStringToString(site));
    // 2 sends the check first and 1 starts the sign-on directly. Otherwise the site takes typed
    // credentials and the plain add path finishes the work.
    if (state == 2) {
        OnButtonCheckSSO();
    } else if (state == 1) {
        if (!Controller()->SignInBySSO(site))
            SignOnNotStarted();
    } else {
        View().m_nSSOState = 0;
        CAddedStatus::OnBtnOK();
    }
}

void CAddedStatusDPL::OnButtonCheckSSO() {
    View().m_nBusy = 1;
    const std::u16string site = NormalisedSite();
    View().m_strSiteURL = site;
    Site().SetSiteURL(site);
    const SiteItem* item = Site().FindSiteItemByNameOrSite(site);
    // A listed SSO account needs no check. It is set with an empty user name and an empty password
    // object, because the sign-on does not use typed credentials.
    if (item && item->m_spAccount && item->m_spAccount->getSSOState() == 1) {
        View().m_nSSOState = 1;
        auto password = std::make_shared<rqf::SecureString>();
        Controller()->SetMeetingAccount(WStringToString(item->GetSiteURL()), std::string(), password);
    } else {
        View().m_nSSOState = 2;
        Info().ShowParts(0, 1);
        const std::string narrow = WStringToString(site);
        if (!Controller()->CheckSSOSite(narrow)) {
            // Without a service no answer would ever come.
            SignOnNotStarted();
            return;
        }
        // Kept so that OnIsSSOSite can match the answer, which has to carry exactly this string.
        m_strCheckedSite = narrow;
        PLUGIN_LOG(3, "CAddedStatusDPL::OnButtonCheckSSO(), The site is SSO is unknow, check site URL is : " + narrow);
    }
    Notify();
}

void CAddedStatusDPL::OnIsSSOSite(bool isSSO, const std::string& site) {
    PLUGIN_LOG(3, "CAddedStatusDPL::OnIsSSOSite(),siteURL : " + site + ". isSSO : " + TrueFalse(isSSO));
    // Only the answer to the check that is out counts.
    if (m_strCheckedSite.empty() || site != m_strCheckedSite)
        return;
    // Cleared before anything else happens, so a repeated answer for the same site is ignored.
    m_strCheckedSite.clear();
    Site().SetSiteURL(kelvoutils::toWideString(site));
    // The busy phase goes on from the check into the sign-on, so the wait prompt stays up and the
    // site stays locked.
    if (isSSO) {
        User().ClearTexts();
        User().Show(0);
        Info().ShowParts(0, 1);
        Site().Enable(0);
        if (!Controller()->SignInBySSO(kelvoutils::toWideString(site)))
            SignOnNotStarted();
        return;
    }
    // Not an SSO site: the busy phase ends without closing the dialog, and the user details appear
    // so that a name and password can be typed for the next OK.
    View().m_nBusy = 0;
    Notify();
    m_bCheckPending = 0;
    Info().ShowParts(0, 0);
    Site().Enable(0);
    User().Show(1);
}

void CAddedStatusDPL::OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                                          const std::string& text, const std::string& site) {
    PLUGIN_LOG(3, std::string("CAddedStatusDPL::OnSetMeetingAccount(), bSuccess : ") + TrueFalse(success));
    // The site shown in the edit decides the handling here, not the one named by the answer, as
    // CChoiceStatusDPL does it.
    const std::string shown = WStringToString(Site().GetSiteURL());
    if (Controller()->IsSSOSite(shown) != 1) {
        PLUGIN_LOG(3, "CAddedStatusDPL::OnSetMeetingAccount(),SiteURL : " + shown + ". The site is not SSO site.");
        CAddedStatus::OnSetMeetingAccount(success, std::move(account), code, text, site);
        return;
    }
    PLUGIN_LOG(3, "CAddedStatusDPL::OnSetMeetingAccount(),SiteURL : " + shown + ". The site is SSO site.");
    if (success == 1) {
        CloseDialog();
        return;
    }
    Site().Enable(1);
    // As in the DPL choice state, the fields are enabled but stay hidden, because the failed site
    // signs on by SSO.
    User().Enable(1);
    User().Show(0);
    Info().ShowParts(1, 0);
    Info().StopBusy();
    Info().SetErrorText(GetAccountErrorMessage(code, FromAnsi(text)));
    View().m_nBusy = 0;
    View().m_strSiteURL = Site().GetSiteURL();
    Notify();
    // The site text is selected so that another site can be typed over it.
    Site().SelectSiteText();
}
