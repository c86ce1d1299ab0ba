/*
 * Keeps a toolbar's name as its own BSTR, copied by length so that embedded nulls survive, and
 * frees it with the object; a null name stays null.
 */
#include "EscalationToolbarData.h"

bool g_bHasLoggedIn = false;

EscalationToolbarData::EscalationToolbarData(BSTR toolbarName, int conversationId)
    : m_bstrToolbarName(toolbarName ? SysAllocStringLen(toolbarName, SysStringLen(toolbarName)) : nullptr),
      m_nConversationId(conversationId) {}

EscalationToolbarData::~EscalationToolbarData() {
    SysFreeString(m_bstrToolbarName);
    m_bstrToolbarName = nullptr;
}
