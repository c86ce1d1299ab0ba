/*
 * Keeps the open plug-in dialogs in a list and stacks them upwards from the work area's bottom
 * right corner, in further columns to the left when one is full. Adding a dialog places it next to
 * the last stacked one; removing one places the rest anew. A second singleton keeps the session
 * listeners. Both hold plain pointers without owning them or locking, so an entry must be removed
 * before it is deleted.
 */
#include "MeetingPluginDlgMgr.h"

#include <algorithm>

#include "PluginLog.h"

CMeetingPluginDialogMgr* CMeetingPluginDialogMgr::GetInstance() {
    static CMeetingPluginDialogMgr* instance = new CMeetingPluginDialogMgr();
    return instance;
}

RECT CMeetingPluginDialogMgr::WorkArea() {
    RECT work{0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Top and bottom are swapped: GetNextRect then sees an upper and a left edge of 0, finds no room
// above or beside, and picks the bottom right corner. On a 1920 by 1040 work area at the origin, a
// 300 by 200 dialog lands at {1620, 840, 1920, 1040}.
RECT CMeetingPluginDialogMgr::StartRect() {
    RECT work = WorkArea();
    return RECT{0, work.bottom, work.right, 0};
}

void CMeetingPluginDialogMgr::AddDialog(IMeetingPluginDialog* dialog) {
    PluginLog(3, __FILE__, __LINE__, "CMeetingPluginDialogMgr::AddDialog", std::u16string(u"Entry CMeetingPluginDialogMgr::AddDialog()."));
    if (!dialog || std::find(m_dialogs.begin(), m_dialogs.end(), dialog) != m_dialogs.end()) return;
    // Placed before it is listed, or GetLastStackedRect would return this dialog's own rectangle.
    if (dialog->IsStacked()) {
        RECT previous = GetLastStackedRect();
        PluginLog(3, __FILE__, __LINE__, "CMeetingPluginDialogMgr::AddDialog", std::u16string(u"Entry CMeetingPluginDialogMgr::GetSize()."));
        SIZE size = dialog->GetSize();
        PluginLog(3, __FILE__, __LINE__, "CMeetingPluginDialogMgr::AddDialog", std::u16string(u"Entry CMeetingPluginDialogMgr::GetSize() completed."));
        dialog->MoveTo(GetNextRect(previous, size.cx, size.cy));
    }
    m_dialogs.push_back(dialog);
}

void CMeetingPluginDialogMgr::RemoveDialog(IMeetingPluginDialog* dialog) {
    PluginLog(3, __FILE__, __LINE__, "CMeetingPluginDialogMgr::RemoveDialog", std::u16string(u"Entry CMeetingPluginDialogMgr::RemoveDialog()."));
    if (!dialog) return;
    auto it = std::find(m_dialogs.begin(), m_dialogs.end(), dialog);
    if (it == m_dialogs.end()) {
        PluginLog(3, __FILE__, __LINE__, "CMeetingPluginDialogMgr::RemoveDialog", std::u16string(u"Leave CMeetingPluginDialogMgr::RemoveDialog()."));
        return;
    }
    m_dialogs.erase(it);
    // Already unlinked, so the restack leaves it out. Close comes last, as the dialog may be gone
    // afterwards; the resulting WM_DESTROY calls RemoveDialog again, which finds nothing.
    if (dialog->IsStacked()) Relayout();
    dialog->Close();
}

void CMeetingPluginDialogMgr::CloseReInvitationDialogs() {
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();) {
        IMeetingPluginDialog* dialog = *it;
        if (!dialog || dialog->GetType() != 4) {
            ++it;
            continue;
        }
        // Unlinked before Close, so the nested RemoveDialog finds nothing to erase and the
        // iterator stays valid.
        it = m_dialogs.erase(it);
        if (dialog->IsStacked()) Relayout();
        dialog->Close();
    }
}

void CMeetingPluginDialogMgr::CloseAllDialogs() {
    // Closing destroys the window, whose WM_DESTROY takes the dialog off the list (and restacks the rest); the
    // dialog may already be deleted afterwards, so only its pointer is compared.
    while (!m_dialogs.empty()) {
        IMeetingPluginDialog* dialog = m_dialogs.front();
        dialog->Close();
        auto it = std::find(m_dialogs.begin(), m_dialogs.end(), dialog);
        // Reached when Close did nothing, for instance because the window was already gone;
        // without it the loop would not end.
        if (it != m_dialogs.end()) m_dialogs.erase(it);
    }
}

bool CMeetingPluginDialogMgr::UpdateExistingDialog(int type, const std::string& name) {
    for (IMeetingPluginDialog* dialog : m_dialogs) {
        if (!dialog) continue;
        if (dialog->GetName() == name && dialog->GetType() == type && !dialog->m_bClosed) {
            dialog->OnUIUpdate(name);
            return true;
        }
    }
    return false;
}

RECT CMeetingPluginDialogMgr::GetLastStackedRect() {
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
        if (*it && (*it)->IsStacked()) return (*it)->GetRect();
    }
    return StartRect();
}

RECT CMeetingPluginDialogMgr::GetNextRect(const RECT& previous, int w, int h) {
    const RECT work = WorkArea();
    const LONG R = std::max(previous.left, previous.right);
    const LONG L = std::min(previous.left, previous.right);
    const LONG T = std::min(previous.top, previous.bottom);
    if (R == 0) return RECT{-w, T - h, 0, T};
    // Room is measured from the work area's top and left, so a column never reaches under a task bar there.
    if (T - work.top > h) return RECT{R - w, T - h, R, T};
    // Five 300 by 200 dialogs fill a column 1040 high, up to top 40; the sixth goes to {1320, 840,
    // 1620, 1040}. Without width on the left, the stack restarts at the right edge.
    RECT next{0, work.bottom - h, 0, work.bottom};
    if (L - work.left > w) {
        next.left = L - w;
        next.right = L;
    } else {
        next.left = work.right - w;
        next.right = work.right;
    }
    return next;
}

// Chains computed rectangles instead of asking the windows where they are, so list order alone
// decides the positions and a closed dialog's gap is filled.
void CMeetingPluginDialogMgr::Relayout() {
    RECT previous = StartRect();
    for (IMeetingPluginDialog* dialog : m_dialogs) {
        if (!dialog || !dialog->IsStacked()) continue;
        SIZE size = dialog->GetSize();
        RECT rect = GetNextRect(previous, size.cx, size.cy);
        previous = rect;
        dialog->MoveTo(rect);
    }
}

CMeetingPluginUINoticMgr* CMeetingPluginUINoticMgr::GetInstance() {
    static CMeetingPluginUINoticMgr* instance = new CMeetingPluginUINoticMgr();
    return instance;
}

void CMeetingPluginUINoticMgr::Add(IMeetingPluginUINotic* listener) {
    // Null is kept out here, which lets NotifyAll call its entries unchecked; a duplicate would be
    // told twice.
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return;
    m_listeners.push_back(listener);
}

void CMeetingPluginUINoticMgr::Remove(IMeetingPluginUINotic* listener) {
    if (!listener) return;
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

void CMeetingPluginUINoticMgr::NotifyAll(bool started) {
    // The following entry is taken before each call, so a listener may remove itself.
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        IMeetingPluginUINotic* listener = *it;
        ++it;
        listener->Notify(started);
    }
}
