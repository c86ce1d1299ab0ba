/*
 * Fills and reads the dialog's controls in three groups, one for the site, one for the user name
 * and password, and one for error and progress display, and keeps the account entries behind the
 * site list. Attach has to run first: it looks the controls up by id, and until then, or when a
 * lookup fails, the methods do nothing or return empty values. Account data flows from the
 * controller into a list of SiteItem, then into the drop list, and changes go back through the
 * controller. The Check functions validate typed input and hand back either the cleaned value or a
 * message from the string resources, which the prompt group can show.
 */
#include "MeetingAccountGroups.h"

#include <algorithm>

#include "MeetingAccountController.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "SecureString.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

namespace {

// These ids must match the controls in the dialog's layout, since Control looks them up by number
// and a wrong one only yields a handle that is not valid.
constexpr int kSiteLabel = 31102;
constexpr int kSiteEdit = 31033;
constexpr int kDropList = 31041;
constexpr int kUserNameEdit = 31038;
constexpr int kPasswordEdit = 31039;
constexpr int kUserFrame = 31040;
constexpr int kErrorText = 31072;
constexpr int kAnimation = 31075;
constexpr int kWaitText = 40258;

constexpr UINT kNewSiteEntry = 60055;
// The limits are inclusive and apply after trimming in CheckSiteName, CheckUserName and
// CheckPassword. Site and user name are counted in UTF-16 units, the password in chars of the
// narrow string.
constexpr size_t kMaxSite = 128;
constexpr size_t kMaxUserName = 64;
constexpr size_t kMaxPassword = 32;

// Messages in the control-private range above WM_USER (0x400), so they mean something only to the
// animation control and must not be sent to another kind of window.
constexpr UINT kAnimationStart = 0x465;
constexpr UINT kAnimationStop = 0x466;

// Gives a handle over null when there is no dialog, no window or no such control, so users of the
// result test isValid before they dereference it.
QZ::TklWinHandle Control(CMeetingAccountDlg* dialog, int id) {
    QZ::CTklWin* win = dialog ? dialog->GetTklWin() : nullptr;
    return QZ::TklWinHandle(win ? win->GetDlgItem(id) : nullptr);
}

// The length test comes first because std::equal would otherwise read past the end of a shorter
// text. An empty prefix matches everything, so callers with variable prefixes rule that out
// themselves.
bool BeginsWith(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// Only the value 1 shows the control; any other value, even a nonzero one, hides it. EnableControl
// differs: there, any nonzero value enables.
void ShowControl(const QZ::TklWinHandle& control, int show) {
    if (control.isValid())
        control->ShowWindow(show == 1 ? SW_SHOW : SW_HIDE);
}

void EnableControl(const QZ::TklWinHandle& control, int enable) {
    if (control.isValid())
        control->EnableWindow(enable ? TRUE : FALSE);
}

std::u16string Text(const QZ::TklWinHandle& control) { return control.isValid() ? control->GetText() : std::u16string(); }

// Leading and trailing spaces, CR, LF and TAB.
std::u16string Trimmed(std::u16string text) {
    WStrTrimLeft(text);
    WStrTrimRight(text);
    return text;
}

}  // namespace

// ---- account entries ----

SiteItem::SiteItem(std::shared_ptr<RQFSolvane::MeetingAccount> account) : m_spAccount(std::move(account)) {
    // The short name is the site up to its first dot: "abc.site.com" gives "abc". Without a dot,
    // find returns npos and the whole text becomes the name. It is computed once here, so it does
    // not follow later changes of the account object.
    const std::u16string site = GetSiteURL();
    m_strName = site.substr(0, site.find(u'.'));
}

std::u16string SiteItem::GetSiteURL() const {
    return m_spAccount ? kelvoutils::toWideString(m_spAccount->getSiteURL()) : std::u16string();
}

std::u16string SiteItem::GetUserName() const {
    return m_spAccount ? kelvoutils::toWideString(m_spAccount->getUserName()) : std::u16string();
}

std::shared_ptr<rqf::SecureString> SiteItem::GetPassword() const {
    return m_spAccount ? m_spAccount->getPassword() : nullptr;
}

// An empty text names no site.
bool SiteItem::IsSameSite(const std::u16string& site) const { return !site.empty() && BeginsWith(GetSiteURL(), site); }

// Compares the typed character with the first letter of the short name, ignoring ASCII case. Names
// that begin with a digit or other non-letter do not match at all.
bool SiteItem::StartsWithLetter(int character) const {
    const std::string narrow = kelvoutils::toString(m_strName);
    if (narrow.empty())
        return false;
    const int first = static_cast<unsigned char>(narrow[0]);
    const bool upper = first >= 'A' && first <= 'Z';
    const bool lower = first >= 'a' && first <= 'z';
    if (!upper && !lower)
        return false;
    // Upper and lower case ASCII letters lie 32 apart: for a name starting with 'A' (65), both 65
    // and 97 match. Only the low byte of the character is compared.
    const int c = character & 0xFF;
    return c == first || c == (upper ? first + 32 : first - 32);
}

SiteItemList& MeetingAccountList() {
    // Made at the first call and deliberately not deleted, so no destructor runs for it at exit
    // and references to it stay valid until the process ends or the module is unloaded.
    static SiteItemList* s_list = new SiteItemList();
    return *s_list;
}

namespace {

// Both account lists are rebuilt the same way; the site group's also logs what it read.
bool RebuildList(SiteItemList& list, bool log) {
    CMeetingAccountController* controller = CMeetingAccountController::GetInstance();
    if (!controller->IsMeetingAccountServiceAvailable())
        return false;
    list.clear();
    const int count = controller->GetMeetingAccountCount();
    for (int index = 0; index < count; ++index) {
        // Null accounts are skipped, so a position in the list can be lower than the controller's
        // index for the same account.
        std::shared_ptr<RQFSolvane::MeetingAccount> account = controller->GetMeetingAccount(index);
        if (!account)
            continue;
        if (log) {
            PLUGIN_LOG(3, "CMeetingSite::MeetingAccountSynchron() siteURL = " + account->getSiteURL());
            PLUGIN_LOG(3, "CMeetingSite::MeetingAccountSynchron() userName = " + account->getUserName());
        }
        list.emplace_back(account);
    }
    std::shared_ptr<RQFSolvane::MeetingAccount> defaultAccount = controller->GetDefaultMeetingAccount();
    if (defaultAccount && !defaultAccount->getSiteURL().empty()) {
        const std::u16string site = kelvoutils::toWideString(defaultAccount->getSiteURL());
        // The default is marked on the first entry whose site begins with the default account's
        // site. The cast only removes the const that the finder adds, as the list itself is not
        // const here.
        if (const SiteItem* found = FindSiteItemBySite(list, site))
            const_cast<SiteItem*>(found)->m_bDefault = 1;
    }
    return true;
}

}  // namespace

// The result is dropped, so a caller cannot tell a refreshed list from one left as it was because
// the service was unavailable.
void SyncMeetingAccountList(SiteItemList& list) { RebuildList(list, false); }

// Returns the first prefix match in list order, or null. The pointer goes into the list and is
// good only until the list changes.
const SiteItem* FindSiteItemBySite(const SiteItemList& list, const std::u16string& site) {
    for (const SiteItem& item : list)
        if (item.IsSameSite(site))
            return &item;
    return nullptr;
}

// Accepts the short name in full or a beginning of the site URL. The early return is needed
// because an account without a site has an empty short name, which an empty text would equal.
const SiteItem* FindSiteItemByNameOrSite(const SiteItemList& list, const std::u16string& text) {
    if (text.empty())
        return nullptr;
    for (const SiteItem& item : list)
        if (item.m_strName == text || item.IsSameSite(text))
            return &item;
    return nullptr;
}

// ---- messages ----

std::u16string LoadResString(UINT id) { return QZ::CTklApp::LoadStringW(g_hInstance, id); }

// Drops the technical lead of a server message: in "rapi.x - Bad site" the separator is at 6, and
// skipping its three characters leaves "Bad site". Both "rapi." and the separator must occur,
// otherwise the text comes back whole, so an ordinary message containing a dash is not cut.
std::u16string ExtractServerErrorText(const std::u16string& serverText) {
    const size_t dash = serverText.find(u" - ");
    if (serverText.find(u"rapi.") != std::u16string::npos && dash != std::u16string::npos)
        return serverText.substr(dash + 3);
    return serverText;
}

std::u16string GetAccountErrorMessage(int code, const std::u16string& serverText) {
    // Indexed by the error code, with string resource ids as values; 0 marks a code without a text
    // of its own. Code 1 loads 60070, while code 5 falls back to the server's text, so entries
    // must keep their positions.
    static const UINT kTexts[] = {0,     60070, 60043, 60042, 60041, 0,     60114, 60063, 60063, 60117, 60133, 60134,
                                  60135, 60136, 60137, 60138, 60139, 60140, 60141, 60142, 60143, 60144, 60145, 60146,
                                  60147, 60148, 60149, 60150, 0,     60093, 60157, 60157, 60157, 60068};
    if (code == 0)
        return std::u16string();
    // The range is tested before the table is read, so negative codes and codes past the end also
    // take the server's text.
    if (code < 0 || code >= static_cast<int>(std::size(kTexts)) || kTexts[code] == 0)
        return ExtractServerErrorText(serverText);
    return LoadResString(kTexts[code]);
}

// ---- site group ----

void CMeetingSite::Attach(CMeetingAccountDlg* dialog) {
    m_siteEdit = Control(dialog, kSiteEdit);
    m_dropList = Control(dialog, kDropList);
    m_label = Control(dialog, kSiteLabel);
    if (m_label.isValid()) {
        const std::u16string text = m_label->GetText();
        // The tooltip message gets a pointer to a local string, which is valid only while
        // SendMessage runs.
        m_label->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void CMeetingSite::Detach() {
    m_siteEdit.reset();
    m_dropList.reset();
}

// Both controls change together or not at all; a missing one leaves the other as it is. The other
// groups' Show and Enable follow the same rule.
void CMeetingSite::Show(int show) {
    if (!m_siteEdit.isValid() || !m_dropList.isValid())
        return;
    ShowControl(m_siteEdit, show);
    ShowControl(m_dropList, show);
}

void CMeetingSite::Enable(int enable) {
    if (!m_siteEdit.isValid() || !m_dropList.isValid())
        return;
    EnableControl(m_siteEdit, enable);
    EnableControl(m_dropList, enable);
}

// Rereads the accounts and then refills the drop list, with the new-site entry added after them.
// If the service is unavailable, both the entries and the drop list stay as they were. Without a
// drop list, the entries are still refreshed.
void CMeetingSite::MeetingAccountSynchron() {
    if (!RebuildList(m_siteItems, true))
        return;
    ClearSiteList();
    if (!m_dropList.isValid())
        return;
    for (const SiteItem& item : m_siteItems) {
        const std::u16string text = GetSiteDisplayText(item.GetSiteURL());
        m_dropList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const std::u16string entry = GetNewSiteEntry();
    m_dropList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

void CMeetingSite::ClearSiteList() {
    if (!m_dropList.isValid())
        return;
    const LRESULT count = m_dropList->SendMessage(CB_GETCOUNT);
    // Deletes index 0 each time because the remaining strings move up; a rising index would skip
    // every second one.
    for (LRESULT i = 0; i < count; ++i)
        m_dropList->SendMessage(CB_DELETESTRING, 0);
}

void CMeetingSite::SelectSiteInList() {
    if (!m_dropList.isValid())
        return;
    const std::u16string site = GetSiteURL();
    const LRESULT count = m_dropList->SendMessage(CB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        // The reported length leaves out the terminating null, while CB_GETLBTEXT writes it, hence
        // the buffer of length + 1 and the later resize. A negative length is CB_ERR, and that
        // entry is skipped.
        const LRESULT length = m_dropList->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
        if (length < 0)
            continue;
        std::u16string text(static_cast<size_t>(length) + 1, u'\0');
        m_dropList->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        if (text == site) {
            m_dropList->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
            return;
        }
    }
    // With no equal entry, -1 clears the selection, so the list does not keep pointing at an
    // earlier site.
    m_dropList->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
}

// The edit shows a shortened form, so the full site is kept in m_strSite. After SetSiteURL with
// "abc.site.com/x" the edit shows "abc.site.com", which begins the stored text, and the full form
// is returned. Text that no longer begins it counts as typed by the user and is returned as shown.
std::u16string CMeetingSite::GetSiteURL() {
    if (!m_siteEdit.isValid())
        return std::u16string();
    const std::u16string shown = m_siteEdit->GetText();
    // When the new-site entry is what was stored, the edit's text is returned directly; otherwise
    // typing a beginning of that entry's text would return the entry instead.
    if (m_strSite == GetNewSiteEntry())
        return shown;
    if (!shown.empty() && BeginsWith(m_strSite, shown))
        return m_strSite;
    return shown;
}

void CMeetingSite::SetSiteURL(const std::u16string& site) {
    if (!m_siteEdit.isValid())
        return;
    // Stored before the edit is changed, so that code reacting to the text change and calling
    // GetSiteURL already works with the new site.
    m_strSite = site;
    const std::u16string shown = GetSiteDisplayText(site);
    m_siteEdit->SetWindowTextW(shown.c_str());
}

std::u16string CMeetingSite::GetSiteDisplayText(const std::u16string& text) { return text.substr(0, text.find(u'/')); }

void CMeetingSite::SelectSiteText() {
    if (!m_siteEdit.isValid())
        return;
    m_siteEdit->SetFocus();
    // The range 0 to -1 selects the whole text, so the next typed character replaces it.
    m_siteEdit->SendMessage(EM_SETSEL, 0, -1);
}

std::u16string CMeetingSite::GetNewSiteEntry() { return LoadResString(kNewSiteEntry); }

int CMeetingSite::IsNewSiteEntry(const std::u16string& text) {
    return m_siteEdit.isValid() && text == GetNewSiteEntry() ? 1 : 0;
}

int CMeetingSite::IsSpecifiedSite(const std::u16string& text) {
    return !text.empty() && text != GetNewSiteEntry() ? 1 : 0;
}

const SiteItem* CMeetingSite::FindSiteItem(const std::u16string& site) const { return FindSiteItemBySite(m_siteItems, site); }

const SiteItem* CMeetingSite::FindSiteItemByNameOrSite(const std::u16string& text) const {
    return ::FindSiteItemByNameOrSite(m_siteItems, text);
}

// Skips the site already shown, so typing the letter of the current account can move to another
// one with the same initial. Null when there is none.
const SiteItem* CMeetingSite::FindSiteItemByLetter(const std::u16string& shownSite, int character) const {
    for (const SiteItem& item : m_siteItems)
        if (item.StartsWithLetter(character) && item.GetSiteURL() != shownSite)
            return &item;
    return nullptr;
}

namespace {
// Deleting and setting act only on the account whose site URL the text is.
const SiteItem* ExactItem(const SiteItemList& list, const std::u16string& site) {
    if (site.empty())
        return nullptr;
    for (const SiteItem& item : list)
        if (item.GetSiteURL() == site)
            return &item;
    return nullptr;
}
}  // namespace

void CMeetingSite::DeleteAccount(const std::u16string& site) {
    if (ExactItem(m_siteItems, site))
        CMeetingAccountController::GetInstance()->DeleteMeetingAccount(kelvoutils::toString(site));
}

// Sends the stored user name and password again for an account already in the list.
// SetAccountWithCredentials does the same with new credentials, and both do nothing for a site
// that is not listed exactly.
void CMeetingSite::SetAccount(const std::u16string& site) {
    const SiteItem* item = ExactItem(m_siteItems, site);
    if (!item)
        return;
    std::shared_ptr<rqf::SecureString> password = item->GetPassword();
    CMeetingAccountController::GetInstance()->SetMeetingAccount(kelvoutils::toString(item->GetSiteURL()),
                                                                kelvoutils::toString(item->GetUserName()), password);
}

void CMeetingSite::SetAccountWithCredentials(const std::u16string& site, const std::u16string& userName,
                                             std::shared_ptr<rqf::SecureString> password) {
    const SiteItem* item = ExactItem(m_siteItems, site);
    if (!item)
        return;
    CMeetingAccountController::GetInstance()->SetMeetingAccount(kelvoutils::toString(item->GetSiteURL()),
                                                                kelvoutils::toString(userName), password);
}

void CMeetingSite::AddAccount(const std::u16string& site, const std::u16string& userName,
                              std::shared_ptr<rqf::SecureString> password) {
    // Adding uses the same controller call as changing, so sites that match an entry are stopped
    // here. The match is by prefix: with "abc.site.com/x" listed, adding "abc.site.com" does
    // nothing, and the caller is not told.
    if (FindSiteItemBySite(m_siteItems, site))
        return;
    CMeetingAccountController::GetInstance()->SetMeetingAccount(kelvoutils::toString(site),
                                                                kelvoutils::toString(userName), password);
}

// On success site is replaced by the cleaned text; on failure only message is set and the typed
// text stays. Slashes and colons are refused, so a pasted address needs StripScheme and
// TrimTrailingSlashes first.
bool CMeetingSite::CheckSiteName(std::u16string& site, std::u16string& message) {
    const std::u16string cleaned = RemoveSpaces(Trimmed(site));
    if (cleaned.empty()) {
        message = LoadResString(60053);
        return false;
    }
    if (cleaned.size() > kMaxSite) {
        message = LoadResString(60056);
        return false;
    }
    // The entry's own text has spaces, so it is compared without them as the typed text is.
    if (cleaned == RemoveSpaces(GetNewSiteEntry())) {
        message = LoadResString(60057);
        return false;
    }
    static const char16_t kRefused[] = u"_?~!@#$%^&*()=+|\\/<>\"{}[]:;'` ";
    std::u16string found;
    // Collects each refused character once, however often it occurs. "a_b_c.d.e" yields only "_",
    // which is named in the message through %1; "a_b?c.d.e" yields two and gets the general
    // message.
    for (const char16_t* c = kRefused; *c; ++c)
        if (cleaned.find(*c) != std::u16string::npos)
            found.push_back(*c);
    if (found.size() == 1) {
        message = LoadResString(60045);
        ReplaceAll(message, u"%1", found.c_str());
        return false;
    }
    // A host name needs at least two dots: "abc.site.com" passes, "site.com" does not.
    if (found.size() > 1 || std::count(cleaned.begin(), cleaned.end(), u'.') < 2) {
        message = LoadResString(60057);
        return false;
    }
    site = cleaned;
    return true;
}

// A looser test than CheckSiteName: only emptiness and length count, nothing is trimmed, and a
// site with a path passes.
int CMeetingSite::CheckSiteURL(const std::u16string& site, std::u16string& message) {
    if (site.empty()) {
        message = LoadResString(60053);
        return 0;
    }
    if (site.size() > kMaxSite) {
        message = LoadResString(60056);
        return 0;
    }
    return 1;
}

std::u16string CMeetingSite::StripScheme(const std::u16string& url) {
    std::u16string lower = url;
    WStrMakeLowerAscii(lower);
    if (BeginsWith(lower, u"https://"))
        return url.substr(8);
    if (BeginsWith(lower, u"http://"))
        return url.substr(7);
    return url;
}

// Removes all slashes at the end but none inside: "abc.site.com/x//" becomes "abc.site.com/x".
// Text made only of slashes ends up empty.
void CMeetingSite::TrimTrailingSlashes(std::u16string& site) {
    while (!site.empty() && site.back() == u'/')
        site.pop_back();
}

void CMeetingSite::SetReadOnly(bool readOnly) {
    if (m_siteEdit.isValid())
        m_siteEdit->SendMessage(EM_SETREADONLY, readOnly ? 1 : 0);
}

// In screen coordinates, as GetWindowRect gives them; an all-zero rectangle when the edit is
// missing. DropListRect works the same way.
RECT CMeetingSite::SiteEditRect() const {
    RECT rc{};
    if (m_siteEdit.isValid())
        m_siteEdit->GetWindowRect(&rc);
    return rc;
}

RECT CMeetingSite::DropListRect() const {
    RECT rc{};
    if (m_dropList.isValid())
        m_dropList->GetWindowRect(&rc);
    return rc;
}

int CMeetingSite::DropListCount() {
    return m_dropList.isValid() ? static_cast<int>(m_dropList->SendMessage(CB_GETCOUNT)) : 0;
}

// CB_GETCURSEL gives -1 (CB_ERR) when nothing is selected, so callers must check for it before
// using the result as an index.
int CMeetingSite::DropListSelection() {
    return m_dropList.isValid() ? static_cast<int>(m_dropList->SendMessage(CB_GETCURSEL)) : 0;
}

// ---- user details ----

void CUserDetails::Attach(CMeetingAccountDlg* dialog) {
    m_userName = Control(dialog, kUserNameEdit);
    m_password = Control(dialog, kPasswordEdit);
    m_frame = Control(dialog, kUserFrame);
}

void CUserDetails::Detach() {
    m_userName.reset();
    m_password.reset();
    m_frame.reset();
}

void CUserDetails::Show(int show) {
    if (!m_userName.isValid() || !m_password.isValid() || !m_frame.isValid())
        return;
    ShowControl(m_userName, show);
    ShowControl(m_password, show);
    ShowControl(m_frame, show);
}

void CUserDetails::Enable(int enable) {
    if (!m_userName.isValid() || !m_password.isValid() || !m_frame.isValid())
        return;
    EnableControl(m_frame, enable);
    EnableControl(m_userName, enable);
    EnableControl(m_password, enable);
}

std::u16string CUserDetails::GetUserName() { return Text(m_userName); }

// Filled by the password edit itself: the password never passes through a plain string here.
std::shared_ptr<rqf::SecureString> CUserDetails::GetPassword() {
    auto password = std::make_shared<rqf::SecureString>();
    if (m_password.isValid())
        m_password->SendMessage(TKLM_GETSECURETEXT, 0, reinterpret_cast<LPARAM>(password.get()));
    return password;
}

void CUserDetails::ClearTexts() {
    if (!m_userName.isValid() || !m_password.isValid())
        return;
    m_userName->SetWindowTextW(u"");
    m_password->SetWindowTextW(u"");
}

void CUserDetails::FocusUserName() {
    if (m_userName.isValid())
        m_userName->SetFocus();
}

bool CUserDetails::IsUserNameVisible() { return m_userName.isValid() && m_userName->IsWindowVisible(); }

// Writes the trimmed name back only when it passes; 64 units are accepted, 65 are not.
bool CUserDetails::CheckUserName(std::u16string& user, std::u16string& message) {
    const std::u16string trimmed = Trimmed(user);
    if (trimmed.empty()) {
        message = LoadResString(60049);
        return false;
    }
    if (trimmed.size() > kMaxUserName) {
        message = LoadResString(60050);
        return false;
    }
    user = trimmed;
    return true;
}

// Trimming and measuring need a plain copy, which is kept as short-lived as possible. A null
// password counts as empty. On success the caller's pointer is replaced by a new object holding
// the trimmed text; on failure it is unchanged.
bool CUserDetails::CheckPassword(std::shared_ptr<rqf::SecureString>& password, std::u16string& message) {
    std::string plain;
    if (password) {
        rqf::PlainTextBuffer buffer;
        password->GetPlainText(buffer);
        plain = buffer.CStr();
    }
    kelvoutils::trim(plain);
    bool ok = false;
    if (plain.empty()) {
        message = LoadResString(60051);
    } else if (plain.size() > kMaxPassword) {
        message = LoadResString(60052);
    } else {
        password = std::make_shared<rqf::SecureString>(plain);
        ok = true;
    }
    // The branches above set ok instead of returning, so that the plain copy is wiped here on each
    // outcome. An early return added above would leave it in memory.
    kelvoutils::secureEraseString(plain);
    return ok;
}

// ---- information prompt ----

void CInfoPrompt::Attach(CMeetingAccountDlg* dialog) {
    m_errorText = Control(dialog, kErrorText);
    m_animation = Control(dialog, kAnimation);
    m_waitText = Control(dialog, kWaitText);
}

void CInfoPrompt::Detach() {
    m_errorText.reset();
    m_animation.reset();
    m_waitText.reset();
}

void CInfoPrompt::Show(int show) {
    if (!m_errorText.isValid() || !m_animation.isValid() || !m_waitText.isValid())
        return;
    ShowControl(m_errorText, show);
    ShowControl(m_animation, show);
    ShowControl(m_waitText, show);
}

void CInfoPrompt::Enable(int enable) {
    if (!m_errorText.isValid() || !m_animation.isValid() || !m_waitText.isValid())
        return;
    EnableControl(m_errorText, enable);
    EnableControl(m_animation, 1);
    // The wait text is shown or hidden here rather than enabled or greyed, and only the value 1
    // shows it.
    ShowControl(m_waitText, enable == 1 ? 1 : 0);
}

// The animation and the wait text go together as the busy part, while the error text is switched
// separately. BusyDisplay, IdleDisplay and ErrorDisplay pick the combinations.
void CInfoPrompt::ShowParts(int showError, int showBusy) {
    if (!m_errorText.isValid() || !m_animation.isValid() || !m_waitText.isValid())
        return;
    ShowControl(m_errorText, showError == 1 ? 1 : 0);
    ShowControl(m_animation, showBusy == 1 ? 1 : 0);
    ShowControl(m_waitText, showBusy == 1 ? 1 : 0);
}

void CInfoPrompt::StartBusy() {
    if (m_animation.isValid())
        m_animation->SendMessage(kAnimationStart, 25, 0);
}

void CInfoPrompt::StopBusy() {
    if (m_animation.isValid())
        m_animation->SendMessage(kAnimationStop, 0, 0);
}

// No server text is passed, so code 0 and codes without a table entry empty the error text.
void CInfoPrompt::SetErrorCode(int code) { SetErrorText(GetAccountErrorMessage(code, std::u16string())); }

void CInfoPrompt::SetErrorText(const std::u16string& text) {
    if (m_errorText.isValid())
        m_errorText->SetWindowTextW(text.c_str());
}

// Showing the animation and running it are separate steps, so each display method pairs ShowParts
// with StartBusy or StopBusy; hiding alone would not send the stop message.
void CInfoPrompt::BusyDisplay() {
    ShowParts(0, 1);
    StartBusy();
}

void CInfoPrompt::IdleDisplay() {
    ShowParts(0, 0);
    StopBusy();
}

// Ends the busy display as well, so a failed request needs no IdleDisplay call before its message
// is shown.
void CInfoPrompt::ErrorDisplay(const std::u16string& message) {
    ShowParts(1, 0);
    StopBusy();
    SetErrorText(message);
}
