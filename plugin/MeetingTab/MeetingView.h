// The list area of the Meetings tab: the meeting tree with one row per meeting of the day, the selection it keeps,
// and what a click on a row's sub-item asks of the sink.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "MeetingInfo.h"
#include "MeetingTreeItem.h"
#include "TklWindowImpl.h"

class IUIObserver;

class CMeetingView : public meeting_plugin::CViewItem<CMeetingView> {
    using Base = meeting_plugin::CViewItem<CMeetingView>;

public:
    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    ~CMeetingView() override;
    BOOL Create(QZ::CTklWin* parent, int layoutItemId) override;

    void UpdateMeetingList(const std::set<MeetingInfo>* meetings);
    void InsertOrUpdateRows(const std::set<MeetingInfo>& meetings);
    MeetingInfo* GetSelectedMeeting() const;
    std::u16string GetSelectedEventID() const;
    QZ::CTVItem GetSelectedItem() const;
    void SelectMeeting(const std::u16string& eventId);
    void SelectMeetingIfNoUserSelection(const std::u16string& eventId);
    void SelectByEventID(const std::u16string& eventId);
    void EnsureSelection();
    // Lays the meeting's row out again, making one when the tree has none.
    void UpdateMeetingItem(const MeetingInfo* meeting);
    bool IsTreeAttached() const { return m_tree.IsValid(); }
    void ResetTree();
    // The observer of the view and of its tree.
    void SetUIObserver(IUIObserver* observer);

    IUIObserver* m_pUIObserver = nullptr;  // not owned
    CMeetingTreeCtrl m_tree;

private:
    bool OnSubItemClicked(LPARAM lParam);
    void DialRoom(const MeetingInfo& meeting, bool host);
};
