// The Meetings tab's tree of one day's meetings and its owner-drawn rows.
#pragma once

#include <windows.h>

#include <string>

#include "MeetingInfo.h"
#include "tkl/TklTree.h"

class IUIObserver;

// One meeting's row. It keeps only the meeting's EventID and looks the record up at every layout step.
class CMeetingTreeItem : public QZ::CViewItem {
public:
    CMeetingTreeItem(const std::u16string& eventId, QZ::CTklWin* window, QZ::ITklEventSink* sink);
    ~CMeetingTreeItem() override;

    void DrawItem(HDC hdc, RECT rc, int state) override;
    void SetItemWidth(int clientWidth);
    // Removes every sub-item and places them again for the meeting as it is now; nothing without a tree item.
    // meeting, when the caller has the row's record at hand, saves looking it up.
    void RebuildSubItems(MeetingInfo* meeting = nullptr);
    const std::u16string& GetEventID() const { return m_strEventID; }

    QZ::CTVItem m_tvItem;
    COLORREF m_clrSelectedTop;
    COLORREF m_clrSelectedBottom;
    COLORREF m_clrHotTop;
    COLORREF m_clrHotBottom;
    int m_nContentWidth = 0;
    int m_nHeight = 0;
    bool m_bSelected = false;

private:
    int Scale(int length) const;
    int RowDpi() const;
    MeetingInfo* Meeting() const;
    void DrawBackground(HDC hdc, RECT rc, int state);
    void DrawAllSubItem(HDC hdc, RECT rc, int state);
    void LayoutTitleLine();
    void LayoutTime();
    void LayoutHost();
    void LayoutLocation();
    void UpdateActionBar();
    void LayoutJoinInMeravoLink(const MeetingInfo& meeting, int y);
    // Chooses and places the meeting's button; its width, 0 without one.
    int LayoutActionButton(const MeetingInfo& meeting, int rightMargin, int y, int maxWidth);
    int LayoutStartButton(const MeetingInfo& meeting, int rightMargin, int y, int maxWidth);
    int LayoutRoomStartButton(const MeetingInfo& meeting, int rightMargin, int y, int maxWidth);
    int LayoutJoinButton(const MeetingInfo& meeting, int rightMargin, int y, int maxWidth);
    int LayoutRoomJoinButton(const MeetingInfo& meeting, int rightMargin, int y, int maxWidth);
    int PlaceButton(int ctrlId, UINT textId, UINT hintId, const MeetingInfo& meeting, bool shown, int rightMargin,
                    int y, int maxWidth);
    // fullWidth: the line takes maxWidth whatever its text measures.
    int TextLine(QZ::CViewSubItem* sub, int y, int maxWidth, bool fullWidth = false);

    std::u16string m_strEventID;
    MeetingInfo* m_pLayoutMeeting = nullptr;  // the record while RebuildSubItems runs
    int m_nLayoutDpi = 0;                     // the window's DPI while a layout runs; 0: asked each time
};

// The tree the meeting rows live in.
class CMeetingTreeCtrl : public QZ::CTKLTreeView {
public:
    CMeetingTreeCtrl() = default;
    ~CMeetingTreeCtrl() override;

    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // A new last row for the meeting, owned by the tree; null for no meeting or when the tree refuses the item.
    CMeetingTreeItem* InsertMeetingItem(const MeetingInfo* meeting);
    QZ::CTVItem FindMeetingItem(const std::u16string& eventId) const;
    MeetingInfo* GetSelectedMeeting() const;
    void RelayoutItem(CMeetingTreeItem* row, MeetingInfo* meeting = nullptr);
    static QZ::CTVItem FindSelectedChild(QZ::CTVItem item);
    // Whether the item's top-level ancestor or anything below it is selected.
    static bool IsBranchSelected(QZ::CTVItem item);

    void OnSelChanged(QZ::CTVItem item) override;

    int m_nItemGap = 1;
    bool m_bUserSelected = false;
    IUIObserver* m_pUIObserver = nullptr;  // not owned

protected:
    LRESULT OnCustomDraw(QZ::TklTreeDrawRecord* record, bool& handled);
    void OnSize();
    bool OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId);
    void OnRButtonDown(LPARAM lParam);
    int ClickSubItem(QZ::CTVItem item, UINT msg, POINT pt);
    int GetItemDrawState(QZ::CTVItem item) const;
    bool IsGroupEnd(QZ::CTVItem item) const;

private:
    int ClientWidth() const;
    void LayoutRow(CMeetingTreeItem* row, bool selected, MeetingInfo* meeting = nullptr);
    static CMeetingTreeItem* RowOf(QZ::CTVItem item);
    static QZ::CTVItem TopLevelOf(QZ::CTVItem item);
};
