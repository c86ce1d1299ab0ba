/*
 * Connects the sign-on library to the account controller. InitialSSOProxy stores the window and
 * must come before InitSSOLibrary, which loads the library, looks up its functions and hands it
 * this object as the receiver of answers. An answer enters at OnSSOResult, moves to the
 * user-interface thread, is split into its fields by ReadSSOAnswer and ends in the controller's
 * SetSSOTicket. The module and function pointers are static, while the window and the site belong
 * to the object.
 */
#include "QVSSOProxy.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "MeetingAccountController.h"
#include "RQFLogger.h"
#include "SecureString.h"
#include "UIThreadHandOver.h"
#include "kelvoutils/StringUtils.h"

extern HINSTANCE g_hInstance;

namespace {
RQFLoggerHandle g_ssoLogger = RQFLogger_getLogger("CQVSSOProxyLogger");

#define SSO_LOG(function, text) RQFLog(g_ssoLogger, 4, "MeetingAccount\\QVSSOProxy", __LINE__, function, (text))

// Gives null when the library lacks the function, so a pointer obtained here has to be tested
// before it is called.
template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(::GetProcAddress(module, name));
}

// "MeetingSDK\qvSSO.dll" in the folder of this module, so the library search order never picks another one.
std::u16string LibraryPath() {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(g_hInstance, path, MAX_PATH);
    // A length equal to the buffer size means the path was cut off. An empty result makes
    // InitSSOLibrary report a failed load.
    if (length == 0 || length >= MAX_PATH)
        return std::u16string();
    std::u16string folder(path, length);
    const size_t slash = folder.find_last_of(u"\\/");
    if (slash == std::u16string::npos)
        return std::u16string();
    folder.resize(slash + 1);
    return folder + u"MeetingSDK\\qvSSO.dll";
}

// Overwrites before clearing, because clear alone leaves the characters in the buffer. The size is
// in bytes: 10 characters take 20.
void Wipe(std::u16string& text) {
    if (!text.empty())
        SecureZeroBytes(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}
}  // namespace

HMODULE CQVSSOProxy::s_hSSOModule = nullptr;
PFN_QVGetSSOTicket CQVSSOProxy::s_pfnGetSSOTicket = nullptr;
PFN_QVSSOCancel CQVSSOProxy::s_pfnSSOCancel = nullptr;
PFN_QVSSOSetDlgCaption CQVSSOProxy::s_pfnSetDlgCaption = nullptr;
PFN_QVSSOSetBtnText CQVSSOProxy::s_pfnSetBtnText = nullptr;
PFN_QVSSOSetAnimateText CQVSSOProxy::s_pfnSetAnimateText = nullptr;
PFN_QVSSOInit CQVSSOProxy::s_pfnSSOInit = nullptr;

CQVSSOProxy::CQVSSOProxy() { s_hSSOModule = nullptr; }

CQVSSOProxy::~CQVSSOProxy() { m_strSiteURL.clear(); }

void CQVSSOProxy::InitialSSOProxy(HWND hSSOHandle) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(hSSOHandle));
    SSO_LOG("CQVSSOProxy::InitialSSOProxy",
            std::string("Entry CQVSSOProxy::InitialSSOProxy(void * hSSOHandle), hSSOHandle: ") + handle);
    m_strSiteURL.clear();
    m_hSSOHandle = hSSOHandle;
}

void CQVSSOProxy::InitSSOLibrary() {
    if (s_hSSOModule)
        return;
    SSO_LOG("CQVSSOProxy::InitSSOLibrary", std::string("Entry CQVSSOProxy::InitSSOLibrary()"));
    const std::u16string path = LibraryPath();
    // With a full path, this flag makes Windows look for the library's own dependencies in the
    // library's folder first.
    s_hSSOModule = path.empty() ? nullptr : ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!s_hSSOModule) {
        SSO_LOG("CQVSSOProxy::InitSSOLibrary", std::string("Entry CQVSSOProxy::InitSSOLibrary() Load qvSSO.dll failed"));
        return;
    }
    Lookup<PFN_QVSSOUnit>(s_hSSOModule, "QVSSOUnit");
    s_pfnGetSSOTicket = Lookup<PFN_QVGetSSOTicket>(s_hSSOModule, "QVGetSSOTicket");
    s_pfnSSOCancel = Lookup<PFN_QVSSOCancel>(s_hSSOModule, "QVSSOCancel");
    s_pfnSetDlgCaption = Lookup<PFN_QVSSOSetDlgCaption>(s_hSSOModule, "QVSSOSetDlgCaption");
    s_pfnSetBtnText = Lookup<PFN_QVSSOSetBtnText>(s_hSSOModule, "QVSSOSetBtnText");
    s_pfnSetAnimateText = Lookup<PFN_QVSSOSetAnimateText>(s_hSSOModule, "QVSSOSetAnimateText");
    s_pfnSSOInit = Lookup<PFN_QVSSOInit>(s_hSSOModule, "QVSSOInit");

    if (s_pfnSetDlgCaption)
        s_pfnSetDlgCaption(u"Meeting Host Account");
    if (s_pfnSetBtnText)
        s_pfnSetBtnText(u"Cancel");
    if (s_pfnSetAnimateText)
        s_pfnSetAnimateText(u"Please wait...");
    // The texts above are set before the library is initialised. An earlier request of this proxy
    // is cancelled first, then init receives the window that InitialSSOProxy stored.
    if (s_pfnSSOInit) {
        if (s_pfnSSOCancel)
            s_pfnSSOCancel(this, 1);
        s_pfnSSOInit(this, m_hSSOHandle);
    }
}

// The library may answer on a thread of its own. The answer holds the ticket: its copy is wiped when it goes.
// The proxy lives with the account controller, for the whole process.
void CQVSSOProxy::OnSSOResult(int status, const WCHAR* result, void*) {
    // The text is copied so that it can outlive this call. The lambda's copies share one string,
    // which is wiped when the last of them goes. A shared_ptr built from a null pointer still runs
    // its deleter, hence the test.
    std::shared_ptr<std::u16string> answer(result ? new std::u16string(result) : nullptr, [](std::u16string* text) {
        if (!text)
            return;
        Wipe(*text);
        delete text;
    });
    CUIThreadHandOver::Run([this, status, answer] { HandleSSOResult(status, answer.get()); });
}

// Neither the result nor the ticket is logged, and every plain copy of them is wiped once handed on.
void CQVSSOProxy::HandleSSOResult(int status, const std::u16string* result) {
    // The site is read when the answer is handled, on the user-interface thread, and not when the
    // library delivers it.
    const std::string site = kelvoutils::toString(m_strSiteURL);
    if (status == 1 && result) {
        SSOAnswer answer;
        ReadSSOAnswer(*result, answer);
        CMeetingAccountController::GetInstance()->SetSSOTicket(site, answer.userName, answer.ticket,
                                                               answer.timeToLive);
        return;
    }
    // Any other status, or a missing result, still reaches the controller, with empty texts and a
    // lifetime of 0, so a failed sign-on does not go unanswered.
    CMeetingAccountController::GetInstance()->SetSSOTicket(site, std::string(), std::string(), 0);
}

// Matching is exact and case-sensitive, and the text is returned undecoded. For the tag "ticket"
// with the value "ab" at the start of the text, the opening mark is 8 long, so start is 8, q is 10
// and two characters are returned.
std::u16string ExtractTagValue(const std::u16string& text, const std::u16string& tag) {
    const std::u16string open = u"<" + tag + u">";
    const std::u16string close = u"</" + tag + u">";
    const size_t p = text.find(open);
    if (p == std::u16string::npos)
        return std::u16string();
    const size_t q = text.find(close, p);
    if (q == std::u16string::npos)
        return std::u16string();
    const size_t start = p + open.size();
    return q > start ? text.substr(start, q - start) : std::u16string();
}

SSOAnswer::~SSOAnswer() {
    kelvoutils::secureEraseString(ticket);
    kelvoutils::secureEraseString(userName);
}

void ReadSSOAnswer(const std::u16string& result, SSOAnswer& out) {
    std::u16string userTag = ExtractTagValue(result, u"username");
    std::u16string ticketTag = ExtractTagValue(result, u"ticket");
    std::u16string ttlTag = ExtractTagValue(result, u"timetolive");
    // Old values are erased before the assignment, which could otherwise leave them behind in a
    // released buffer.
    kelvoutils::secureEraseString(out.userName);
    kelvoutils::secureEraseString(out.ticket);
    out.userName = kelvoutils::toString(userTag);
    out.ticket = kelvoutils::toString(ticketTag);
    out.timeToLive = kelvoutils::toUnsignedLong(ttlTag);
    // These wide copies are made here and so are wiped here; the input string remains the caller's
    // to wipe.
    Wipe(userTag);
    Wipe(ticketTag);
    Wipe(ttlTag);
}
