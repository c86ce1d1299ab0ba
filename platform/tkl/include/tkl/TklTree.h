// The library's tree control ("tkl.tree"): items, the tree view base, rows (CViewItem) and their sub-items.
#pragma once

#include <string>
#include <vector>

#include "tkl/TklWindow.h"

namespace QZ {

// Library flags of the tree messages.
enum : UINT {
    TKL_TVGN_SELECTED = 11,       // TVM_GETNEXTITEM: the selected item
    TKL_TVSI_ITEM_OR_NONE = 0x18,  // TVM_SELECTITEM: select the item, or nothing for none
    TKL_TVSI_ITEM = 0x10,          // TVM_SELECTITEM: select the item
};

// Row state bits kept by the library in a row's state word.
enum : UINT { TKL_ROW_PLAIN = 0x100, TKL_ROW_HOT = 0x200, TKL_ROW_DISABLED = 0x400 };

// Draw stages of the draw-item message.
enum : DWORD { TKL_CDDS_PREPAINT = 0x1, TKL_CDDS_ITEMPREPAINT = 0x10001 };

// lParam of TKLM_TREE_DRAWITEM, sent to the tree for the whole paint (stage 1) and for every shown item.
struct TklTreeDrawRecord {
    DWORD stage;
    HDC hdc;
    HANDLE item;
    RECT rc;
};

// Before an item goes (DeleteItem, ResetContent), the tree is sent WM_DELETEITEM with wParam its control id and
// lParam the item handle; the tree view answers it with OnItemDeleted while the item and its row still exist.

// lParam of the WM_COMMAND a sub-item click sends to the tree's parent (LOWORD(wParam) = the tree's id).
struct TklSubItemClick {
    int code;       // NM_CLICK (-2)
    int subItemId;  // the clicked sub-item's control id
    HWND tree;
};

class CViewItem;
class CViewSubItem;

// A tree item: empty, or a node of one tree control.
class TKL_API CTVItem {
public:
    CTVItem() = default;
    explicit CTVItem(HANDLE item) : m_item(item) {}
    bool IsEmpty() const;
    HANDLE GetHandle() const { return IsEmpty() ? nullptr : m_item; }
    bool operator==(const CTVItem& other) const { return GetHandle() == other.GetHandle(); }
    bool operator!=(const CTVItem& other) const { return !(*this == other); }

    void* GetData() const;
    void SetData(void* data);
    UINT GetState() const;
    void SetState(UINT state);
    int GetLevel() const;  // root 0, its children 1
    std::u16string GetText() const;
    CTVItem GetParent() const;
    CTVItem GetFirstChild() const;
    CTVItem GetNextSibling() const;
    RECT GetItemRect() const;  // in the tree's client area
    int GetHeight() const;
    void SetHeight(int height);
    BOOL SelectItem(UINT flags = TKL_TVSI_ITEM);
    HWND GetTree() const;

private:
    HANDLE m_item = nullptr;
};

// What the library tells the owner of rows.
class ITklEventSink {
public:
    virtual void OnSubItemEvent(CViewItem* row, CViewSubItem* subItem, UINT msg) = 0;

protected:
    ~ITklEventSink() = default;
};

// Tree events; the second one is replaced by trees that follow the selection.
class ITklTreeEvent {
public:
    virtual void OnItemDeleted(CTVItem item) = 0;
    virtual void OnSelChanged(CTVItem item) = 0;

protected:
    ~ITklTreeEvent() = default;
};

// Base of a tree view: subclasses a "tkl.tree" control and handles its mouse, keyboard and drawing.
class TKL_API CTKLTreeView : public CTklWindow, public CMessageChainT<CTklWin*>, public ITklEventSink,
                             public ITklTreeEvent {
public:
    using MsgMapWindow = CTklWin*;

    CTKLTreeView() = default;
    ~CTKLTreeView() override;

    bool ProcessWindowMessage(CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // Attaches to a tree control; FALSE when it is not one.
    BOOL SubclassWindow(CTklWin* control);

    CTVItem GetRoot() const;
    // A new last child of parent (the root when empty) with the text and the data; empty when refused.
    CTVItem InsertItem(const std::u16string& text, CTVItem parent = CTVItem(), void* data = nullptr);
    // Deletes the item, its children and the rows they carry.
    BOOL DeleteItem(CTVItem item);
    // Deletes every row and its row object.
    void ResetContent();
    CTVItem GetSelectedItem() const;
    CTVItem GetTVItemByMousePt(CTVItem root, POINT pt) const;
    int GetCount() const;

    void OnSubItemEvent(CViewItem*, CViewSubItem*, UINT) override {}
    void OnItemDeleted(CTVItem) override {}
    void OnSelChanged(CTVItem) override {}

protected:
    LRESULT OnDrawItem(TklTreeDrawRecord* record, bool& handled);
    LRESULT OnMouseButton(UINT msg, POINT pt);
    LRESULT OnMouseMove(POINT pt);
    LRESULT OnMouseLeave();
    // Up, Down, Home and End move the selection among the rows; other keys are left to the chain.
    LRESULT OnKeyDown(UINT key, bool& handled);

private:
    CViewItem* m_hotRow = nullptr;
};

// A row of a tree: draws itself and its sub-items and routes clicks to them.
class TKL_API CViewItem {
public:
    CViewItem(CTklWin* window = nullptr, ITklEventSink* sink = nullptr);
    virtual ~CViewItem();
    virtual void DrawItem(HDC hdc, RECT rc, int state);
    // Lets the sub-item under the point (tree client coordinates) handle the button, then tells the tree's
    // parent about a left click on a sub-item (WM_COMMAND with TklSubItemClick, after the row is selected).
    virtual void OnButton(UINT msg, POINT pt);
    virtual void InitialViewItem();

    void AddSubItem(CViewSubItem* subItem);
    CViewSubItem* GetItemByCtrlID(int ctrlId) const;
    void RemoveAllSubItems();
    const std::vector<CViewSubItem*>& GetSubItems() const { return m_subItems; }
    CViewSubItem* SubItemAt(POINT pt) const;
    TklDpi GetDpi() const;

    CTklWin* m_pWindow;
    ITklEventSink* m_pEventSink;
    UINT m_uState = 0;
    COLORREF m_clrDefaultBk = RGB(255, 255, 255);
    ITklPic* m_pSkinPic = nullptr;
    RECT m_rcLastDraw{};

private:
    std::vector<CViewSubItem*> m_subItems;
    CViewSubItem* m_hot = nullptr;
    friend class CTKLTreeView;
};

// Horizontal alignment codes of sub-items: from the row's left or right edge; vertical: from the top or bottom.
enum : int { TKL_ALIGN_LEFT = 1, TKL_ALIGN_RIGHT = 2, TKL_ALIGN_TOP = 1, TKL_ALIGN_BOTTOM = 2 };

class TKL_API CViewSubItem {
public:
    CViewSubItem(CTklWin* owner = nullptr, int ctrlId = 0);
    virtual ~CViewSubItem();
    virtual void SetBKPic(ITklPic* pic);
    virtual void OnMouseMove(POINT pt);
    virtual void OnMouseLeave();
    virtual void OnLButtonDown(POINT pt);
    virtual void OnLButtonUp(POINT pt);
    virtual void OnRButtonUp(POINT pt);
    virtual void OnRButtonDown(POINT pt);
    virtual void OnLButtonDbClick(POINT pt);
    // DrawSkin, then OnDrawText in the rectangle of CalculateRectByAlignment; nothing while hidden.
    virtual void OnDrawItem(HDC hdc, RECT row, int state);
    virtual void OnDrawText(HDC hdc, RECT rc, int state);
    virtual void DrawSkin(HDC hdc, RECT rc, int state);
    virtual RECT CalculateRectByAlignment(RECT row);
    virtual std::u16string GetText();
    // The text's size in the sub-item's font on the screen DC, as {0, 0, width, height}.
    virtual RECT CalcTextRect();

    void SetText(const std::u16string& text) { m_strText = text; }
    void SetHint(const std::u16string& hint) { m_strHint = hint; }
    const std::u16string& GetHint() const { return m_strHint; }
    int GetCtrlID() const { return m_nCtrlID; }
    void SetBounds(int x, int y, int width, int height, int hAlign, int vAlign);
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    void SetCheck(int check) { m_nCheck = check; }
    int GetCheck() const { return m_nCheck; }
    void SetFont(HFONT font) { m_hFont = font; }
    HFONT GetFont() const { return m_hFont; }
    void SetTextColor(COLORREF normal, COLORREF selected) {
        m_clrText = normal;
        m_clrTextSelected = selected;
    }
    RECT GetDrawRect() const { return m_rcDraw; }
    TklDpi GetDpi() const;

    std::u16string m_strText;
    std::u16string m_strHint;
    int m_nCtrlID;
    CTklWin* m_pOwner;
    int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    int m_nHAlign = TKL_ALIGN_LEFT;
    int m_nVAlign = TKL_ALIGN_TOP;
    bool m_bVisible = true;
    int m_nCheck = 0;
    HFONT m_hFont = nullptr;  // not owned
    COLORREF m_clrText = RGB(0, 0, 0);
    COLORREF m_clrTextSelected = RGB(255, 255, 255);
    ITklPic* m_pBkPic = nullptr;
    RECT m_rcDraw{};
};

}  // namespace QZ
