// Loads the sign-on library at run time, hands it the controller's hidden window and turns its answer into the
// ticket the framework verifies.
#pragma once

#include <windows.h>

#include <string>

#include "qvSSO.h"

class CQVSSOProxy : public CSSOSink {
public:
    CQVSSOProxy();
    ~CQVSSOProxy() override;
    CQVSSOProxy(const CQVSSOProxy&) = delete;
    CQVSSOProxy& operator=(const CQVSSOProxy&) = delete;

    void InitialSSOProxy(HWND hSSOHandle);
    // Loads and initialises the library once; a failed load is tried again at the next call.
    void InitSSOLibrary();

    void OnSSOResult(int status, const WCHAR* result, void* reserved) override;
    void OnSSONotify(int, int, void*) override {}

    // The library and the functions it has; shared by every proxy of the process.
    static HMODULE s_hSSOModule;
    static PFN_QVGetSSOTicket s_pfnGetSSOTicket;
    static PFN_QVSSOCancel s_pfnSSOCancel;
    static PFN_QVSSOSetDlgCaption s_pfnSetDlgCaption;
    static PFN_QVSSOSetBtnText s_pfnSetBtnText;
    static PFN_QVSSOSetAnimateText s_pfnSetAnimateText;
    static PFN_QVSSOInit s_pfnSSOInit;

    HWND m_hSSOHandle = nullptr;
    // The site of the latest request; its answer belongs to it.
    std::u16string m_strSiteURL;

private:
    // On the user-interface thread.
    void HandleSSOResult(int status, const std::u16string* result);
};

// The text between <tag> and the first </tag> after it; empty when either is missing.
std::u16string ExtractTagValue(const std::u16string& text, const std::u16string& tag);

// What a successful sign-on answers: the user name, the ticket and its time to live, from their tags. Both texts
// are wiped when the answer goes.
struct SSOAnswer {
    SSOAnswer() = default;
    SSOAnswer(const SSOAnswer&) = delete;
    SSOAnswer& operator=(const SSOAnswer&) = delete;
    ~SSOAnswer();

    std::string userName;
    std::string ticket;
    unsigned long timeToLive = 0;
};
void ReadSSOAnswer(const std::u16string& result, SSOAnswer& out);
