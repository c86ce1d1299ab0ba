// What each chat controller keeps per conversation toolbar, and the process-wide sign-in flag both share.
#pragma once

#include <windows.h>

struct EscalationToolbarData {
    // Copies the name; the conversation id as the toolbar's selection context gave it (-1 when absent).
    EscalationToolbarData(BSTR toolbarName, int conversationId);
    ~EscalationToolbarData();
    EscalationToolbarData(const EscalationToolbarData&) = delete;
    EscalationToolbarData& operator=(const EscalationToolbarData&) = delete;

    BSTR m_bstrToolbarName = nullptr;
    bool m_bButtonAdded = false;
    int m_nConversationId = -1;
};

// Set by either controller's sign-in and never cleared: toolbars created before the first sign-in are ignored.
extern bool g_bHasLoggedIn;
