// The tree control: items kept per control, painting through the draw-item message, rows and their sub-items.
#include <algorithm>
#include <map>
#include <unordered_set>

#include "tkl/TklTree.h"
#include "tkl_internal.h"

namespace QZ {

namespace {

// One item of a tree. The HANDLE in a CTVItem or a tree message is a pointer to one of these, to
// be passed through AsNode before use.
struct Node {
    HWND tree = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::u16string text;
    void* data = nullptr;
    // True when the item was inserted with data. The data is then a CViewItem that the node
    // deletes in FreeNode.
    bool ownsRow = false;
    UINT state = 0;
    int height = 24;
    size_t sibling = 0;  // index among the parent's children
    size_t row = 0;      // index in the tree's row list while that list is current
};

// The rows in display order and the top of each, kept as a tree control keeps them: rebuilt once after a change
// rather than walked for every row asked about; an item added at the end just joins the list.
struct TreeData {
    // An invisible parent of the top-level items. It is not in rows, so it is neither counted nor
    // painted and takes no height.
    Node* root = nullptr;
    CTKLTreeView* view = nullptr;
    std::vector<Node*> rows;
    std::vector<int> tops;  // tops[i] is row i's top, tops[rows.size()] the bottom of the last
    // Set when the order or the set of items changes; rebuilding the rows makes the tops stale as
    // well. A mere height change sets only topsStale.
    bool rowsStale = true;
    bool topsStale = true;
};

// Every live node, roots included. It is what lets a handle be checked by its address alone,
// without reading memory that may already be freed.
std::unordered_set<Node*>& Nodes() {
    static auto* nodes = new std::unordered_set<Node*>;
    return *nodes;
}

std::map<HWND, TreeData>& Trees() {
    static auto* trees = new std::map<HWND, TreeData>;
    return *trees;
}

Node* AsNode(HANDLE h) {
    Node* n = static_cast<Node*>(h);
    return Nodes().count(n) ? n : nullptr;
}

// Makes the entry and its root on first use, so code that must not create one looks in Trees()
// itself, as WM_NCDESTROY does. The reference stays good while other trees are added, because map
// entries do not move.
TreeData& Tree(HWND hwnd) {
    TreeData& t = Trees()[hwnd];
    if (!t.root) {
        t.root = new Node;
        t.root->tree = hwnd;
        Nodes().insert(t.root);
    }
    return t;
}

// Frees the whole branch, rows included, children before parents. It does not take n out of its
// parent's list or mark the rows stale; a caller that keeps the tree does both first.
void FreeNode(Node* n) {
    for (Node* c : n->children) FreeNode(c);
    n->children.clear();
    if (n->ownsRow) delete static_cast<CViewItem*>(n->data);
    Nodes().erase(n);
    delete n;
}

// Parents come before their children: A with child A1, followed by B, gives A, A1, B. The starting
// node itself is left out.
void Flatten(Node* n, std::vector<Node*>& out) {
    for (Node* c : n->children) {
        out.push_back(c);
        Flatten(c, out);
    }
}

// Call this before using row, rows or tops, since they may be out of date until then. The rows are
// rebuilt first because the tops are summed from them.
const std::vector<Node*>& Rows(TreeData& t) {
    if (t.rowsStale) {
        t.rows.clear();
        Flatten(t.root, t.rows);
        for (size_t i = 0; i < t.rows.size(); ++i) t.rows[i]->row = i;
        t.rowsStale = false;
        t.topsStale = true;
    }
    if (t.topsStale) {
        // Starts with the 0 of the first row and adds one bottom per row: heights 24 and 30 give
        // 0, 24, 54. An empty tree still has the single 0.
        t.tops.assign(1, 0);
        t.tops.reserve(t.rows.size() + 1);
        for (Node* n : t.rows) t.tops.push_back(t.tops.back() + n->height);
        t.topsStale = false;
    }
    return t.rows;
}

const std::vector<Node*>& Shown(HWND tree) { return Rows(Tree(tree)); }

int ClientRight(HWND tree) {
    RECT client{};
    GetClientRect(tree, &client);
    return client.right;
}

RECT RectOf(Node* n) {
    TreeData& t = Tree(n->tree);
    const std::vector<Node*>& rows = Rows(t);
    // The root is not in the list although its row is 0, so the node at that index is compared
    // too. Such a node gets an empty rectangle.
    if (n->row >= rows.size() || rows[n->row] != n) return RECT{0, 0, 0, 0};
    return RECT{0, t.tops[n->row], ClientRight(n->tree), t.tops[n->row + 1]};
}

// Keeps the row list current without a rebuild when n was appended at the very end. Call it after
// n is in its parent's children, as the test compares its index with their number.
void Added(TreeData& t, Node* n) {
    if (t.rowsStale) return;
    // Last in display order when every item above it is its parent's last child.
    for (Node* up = n; up != t.root; up = up->parent) {
        // With top-level items A and B, a new child of A lands before B: A is not the last child,
        // so the list goes stale. A new child of B passes at both levels and is appended.
        if (up->sibling + 1 != up->parent->children.size()) {
            t.rowsStale = true;
            return;
        }
    }
    n->row = t.rows.size();
    t.rows.push_back(n);
    if (!t.topsStale) t.tops.push_back(t.tops.back() + n->height);
}

// Takes n out of its parent's list and renumbers the siblings after it, which NextSibling and
// Added depend on. It neither frees n nor marks the rows stale.
void Unlink(Node* n) {
    auto& sib = n->parent->children;
    if (n->sibling >= sib.size() || sib[n->sibling] != n) return;
    sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(n->sibling));
    for (size_t i = n->sibling; i < sib.size(); ++i) sib[i]->sibling = i;
}

Node* NextSibling(Node* n) {
    if (!n || !n->parent) return nullptr;
    const auto& sib = n->parent->children;
    return n->sibling + 1 < sib.size() ? sib[n->sibling + 1] : nullptr;
}

// Tells the tree about every item of the branch before it goes, children first, while their rows still live.
void NotifyDeleted(Node* n) {
    for (Node* c : n->children) NotifyDeleted(c);
    // The root has no parent and is not reported. The message is sent, not posted, so the handler
    // can still read the item and its row before they are freed.
    if (n->parent && IsWindow(n->tree)) {
        SendMessageW(n->tree, WM_DELETEITEM, static_cast<WPARAM>(GetDlgCtrlID(n->tree)), reinterpret_cast<LPARAM>(n));
    }
}

// Selection lives in the state bits alone, so it is searched for in display order. If SetState has
// marked several items, the first one counts.
Node* Selected(HWND tree) {
    for (Node* n : Shown(tree)) {
        if (n->state & TVIS_SELECTED) return n;
    }
    return nullptr;
}

Node* At(HWND tree, POINT pt) {
    TreeData& t = Tree(tree);
    const std::vector<Node*>& rows = Rows(t);
    // Rows span the full client width, so only the width limits x here; the tops decide about y.
    if (pt.x < 0 || pt.x >= ClientRight(tree)) return nullptr;
    // The last row whose top is at or above the point; rows of no height are passed over.
    const auto above = std::upper_bound(t.tops.begin(), t.tops.end(), pt.y);
    // With tops 0, 24, 54, a y of 24 finds the entry 54 and so row 1. A negative y finds the first
    // entry, and 54 or more finds none; both are outside the rows.
    if (above == t.tops.begin() || above == t.tops.end()) return nullptr;
    return rows[static_cast<size_t>(above - t.tops.begin() - 1)];
}

// Moves the selection; a null item clears it, and choosing the selected item again does nothing.
void Select(HWND tree, Node* item) {
    Node* old = Selected(tree);
    if (old == item) return;
    // The view is told before the bits change, so during OnSelChanged GetSelectedItem still
    // returns the old item.
    if (CTKLTreeView* view = Tree(tree).view) view->OnSelChanged(CTVItem(item));
    if (old) old->state &= ~static_cast<UINT>(TVIS_SELECTED);
    if (item) item->state |= TVIS_SELECTED;
    InvalidateRect(tree, nullptr, TRUE);
}

// Selected wins over hot, and hot over disabled; 4 is a plain row. The data is cast to a
// CViewItem, so callers check ownsRow first. OnDrawText picks the selected text colour by the 1.
int DrawState(Node* n) {
    CViewItem* row = static_cast<CViewItem*>(n->data);
    if (n->state & TVIS_SELECTED) return 1;
    if (row && (row->m_uState & TKL_ROW_HOT)) return 2;
    if (row && (row->m_uState & TKL_ROW_DISABLED)) return 3;
    return 4;
}

// Sends one record for the whole client area and then one per row, so the view's chain can draw or
// replace either stage.
void PaintTree(HWND hwnd, HDC hdc) {
    TklTreeDrawRecord whole{TKL_CDDS_PREPAINT, hdc, nullptr, RECT{}};
    GetClientRect(hwnd, &whole.rc);
    SendMessageW(hwnd, TKLM_TREE_DRAWITEM, 0, reinterpret_cast<LPARAM>(&whole));
    TreeData& t = Tree(hwnd);
    // Rows is asked again on each pass, because a draw handler may change items or heights. That
    // keeps t.rows and t.tops in step for index i.
    for (size_t i = 0; i < Rows(t).size(); ++i) {
        Node* n = t.rows[i];
        TklTreeDrawRecord record{TKL_CDDS_ITEMPREPAINT, hdc, n, RECT{0, t.tops[i], whole.rc.right, t.tops[i + 1]}};
        SendMessageW(hwnd, TKLM_TREE_DRAWITEM, 0, reinterpret_cast<LPARAM>(&record));
    }
}

}  // namespace

namespace detail {

void TreePreDispatch(CTklWin* win, UINT msg, LPARAM lParam) {
    if (win->GetKind() != "tkl.tree" || (msg != WM_LBUTTONDOWN && msg != WM_RBUTTONDOWN && msg != WM_LBUTTONDBLCLK))
        return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // A press that misses every row is recorded with a null item.
    SetMouseDownHit(win, At(win->GetHWND(), pt), pt);
}

LRESULT TreeProcess(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    HWND hwnd = win->GetHWND();
    // Cases that leave the message to further processing set this back to false.
    handled = true;
    switch (msg) {
        case TVM_GETCOUNT: return static_cast<LRESULT>(Shown(hwnd).size());
        case TVM_GETNEXTITEM: {
            // A handle that is no longer live becomes null, and the lookups relative to it then
            // return 0. The root and selection lookups ignore it.
            Node* from = AsNode(reinterpret_cast<HANDLE>(lParam));
            switch (wParam) {
                case TVGN_ROOT: return reinterpret_cast<LRESULT>(Tree(hwnd).root);
                case TKL_TVGN_SELECTED: return reinterpret_cast<LRESULT>(Selected(hwnd));
                case TVGN_CHILD:
                    return (from && !from->children.empty()) ? reinterpret_cast<LRESULT>(from->children.front()) : 0;
                case TVGN_NEXT: return reinterpret_cast<LRESULT>(NextSibling(from));
                case TVGN_PARENT: return (from && from->parent) ? reinterpret_cast<LRESULT>(from->parent) : 0;
                default: return 0;
            }
        }
        case TVM_SELECTITEM: {
            Node* item = AsNode(reinterpret_cast<HANDLE>(lParam));
            // The root cannot be selected and counts as no item. Having no item clears the
            // selection only with TKL_TVSI_ITEM_OR_NONE; otherwise the call fails and the
            // selection stays.
            if (item == Tree(hwnd).root) item = nullptr;
            if (!item && wParam != TKL_TVSI_ITEM_OR_NONE) return FALSE;
            Select(hwnd, item);
            return TRUE;
        }
        case TKLM_TREE_HITTEST: {
            const POINT* pt = reinterpret_cast<const POINT*>(lParam);
            return pt ? reinterpret_cast<LRESULT>(At(hwnd, *pt)) : 0;
        }
        case TKLM_TREE_DRAWITEM: {
            auto* record = reinterpret_cast<TklTreeDrawRecord*>(lParam);
            if (record && record->stage == TKL_CDDS_ITEMPREPAINT) {
                Node* n = AsNode(record->item);
                // The same drawing as CTKLTreeView::OnDrawItem, for a record that no view has
                // taken.
                if (n && n->data && n->ownsRow) static_cast<CViewItem*>(n->data)->DrawItem(record->hdc, record->rc, DrawState(n));
            }
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC hdc = BeginPaint(hwnd, &ps);
            // Painting goes through WM_PRINTCLIENT, so the screen and a caller's own DC get the
            // same picture from PaintTree.
            if (hdc) SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintTree(hwnd, reinterpret_cast<HDC>(wParam));
            return 0;
        case TKLM_TREE_SUBITEMCLICK: {
            // The record lives on this stack frame. The parent may use the pointer only while it
            // handles the message and must copy what it wants to keep.
            TklSubItemClick click{static_cast<int>(NM_CLICK), static_cast<int>(wParam), hwnd};
            if (HWND parent = GetParent(hwnd)) {
                SendMessageW(parent, WM_COMMAND, MAKEWPARAM(win->GetCtrlID(), 0), reinterpret_cast<LPARAM>(&click));
            }
            return 0;
        }
        case WM_NCDESTROY: {
            auto it = Trees().find(hwnd);
            if (it != Trees().end()) {
                // Freeing the root deletes all remaining items and their rows. No WM_DELETEITEM is
                // sent for them here, unlike in DeleteItem and ResetContent.
                FreeNode(it->second.root);
                Trees().erase(it);
            }
            handled = false;
            return 0;
        }
        default:
            handled = false;
            return 0;
    }
}

}  // namespace detail

// ----- CTVItem -------------------------------------------------------------------------------------------------

bool CTVItem::IsEmpty() const { return AsNode(m_item) == nullptr; }
void* CTVItem::GetData() const { Node* n = AsNode(m_item); return n ? n->data : nullptr; }
// The ownership flag from InsertItem stays as it was. On an item inserted with a row, the new
// pointer must therefore be a CViewItem, which the node will delete; the former row is not deleted
// here and passes to the caller.
void CTVItem::SetData(void* data) {
    if (Node* n = AsNode(m_item)) n->data = data;
}
UINT CTVItem::GetState() const { Node* n = AsNode(m_item); return n ? n->state : 0; }
// Replaces all bits at once. It does not repaint, call OnSelChanged or clear the selected bit of
// another item; SelectItem does that work.
void CTVItem::SetState(UINT state) {
    if (Node* n = AsNode(m_item)) n->state = state;
}
// The root is level 0 and its direct children are level 1. A dead handle gives 0 too.
int CTVItem::GetLevel() const {
    int level = 0;
    for (Node* n = AsNode(m_item); n && n->parent; n = n->parent) ++level;
    return level;
}
std::u16string CTVItem::GetText() const { Node* n = AsNode(m_item); return n ? n->text : std::u16string(); }
// For a top-level item this is the root item, not an empty one.
CTVItem CTVItem::GetParent() const { Node* n = AsNode(m_item); return CTVItem(n ? n->parent : nullptr); }
CTVItem CTVItem::GetFirstChild() const {
    Node* n = AsNode(m_item);
    return CTVItem(n && !n->children.empty() ? n->children.front() : nullptr);
}
CTVItem CTVItem::GetNextSibling() const { return CTVItem(NextSibling(AsNode(m_item))); }
RECT CTVItem::GetItemRect() const { Node* n = AsNode(m_item); return n ? RectOf(n) : RECT{}; }
int CTVItem::GetHeight() const { Node* n = AsNode(m_item); return n ? n->height : 0; }
void CTVItem::SetHeight(int height) {
    if (Node* n = AsNode(m_item)) {
        // Compared before the new value is stored, with negative heights taken as 0. The order of
        // the rows does not change, so only the tops are summed again.
        if (n->height != std::max(0, height)) Tree(n->tree).topsStale = true;
        n->height = std::max(0, height);
        InvalidateRect(n->tree, nullptr, TRUE);
    }
}
// The flags matter only for the root: with TKL_TVSI_ITEM_OR_NONE it clears the selection,
// otherwise it is refused.
BOOL CTVItem::SelectItem(UINT flags) {
    Node* n = AsNode(m_item);
    if (!n) return FALSE;
    return static_cast<BOOL>(SendMessageW(n->tree, TVM_SELECTITEM, flags, reinterpret_cast<LPARAM>(n)));
}
HWND CTVItem::GetTree() const { Node* n = AsNode(m_item); return n ? n->tree : nullptr; }

// ----- CTKLTreeView --------------------------------------------------------------------------------------------

CTKLTreeView::~CTKLTreeView() {
    // Select calls OnSelChanged through this pointer, so no tree may keep it once the view is
    // gone.
    for (auto& [h, t] : Trees()) {
        if (t.view == this) t.view = nullptr;
    }
}

BOOL CTKLTreeView::SubclassWindow(CTklWin* control) {
    if (!CTklWin::IsAlive(control) || control->GetKind() != "tkl.tree") return FALSE;
    m_hWin = control;
    // A tree has one view for OnSelChanged; a later one takes the place of an earlier one.
    Tree(control->GetHWND()).view = this;
    return CTklWindow::SubclassWindow(this);
}

CTVItem CTKLTreeView::GetRoot() const { return IsValid() ? CTVItem(Tree(GetHWND()).root) : CTVItem(); }

// Appends the item as the parent's last child. An empty or dead parent means the root. Data that
// is not null must be a CViewItem and belongs to the tree once the insert succeeds; when an empty
// item comes back, it still belongs to the caller.
CTVItem CTKLTreeView::InsertItem(const std::u16string& text, CTVItem parent, void* data) {
    if (!IsValid()) return CTVItem();
    Node* p = AsNode(parent.GetHandle());
    if (!p) p = Tree(GetHWND()).root;
    if (p->tree != GetHWND()) return CTVItem();
    Node* n = new Node;
    n->tree = GetHWND();
    n->parent = p;
    n->text = text;
    n->data = data;
    n->ownsRow = data != nullptr;
    // Taken before the push, when the number of children is exactly the index n will get.
    n->sibling = p->children.size();
    p->children.push_back(n);
    Nodes().insert(n);
    Added(Tree(GetHWND()), n);
    InvalidateRect(GetHWND(), nullptr, TRUE);
    return CTVItem(n);
}

// Removes an item with its whole branch; the root is refused. Handlers hear of the deletion first,
// while everything is still linked, and only then is the branch unlinked and freed.
BOOL CTKLTreeView::DeleteItem(CTVItem item) {
    Node* n = AsNode(item.GetHandle());
    if (!n || !n->parent) return FALSE;
    NotifyDeleted(n);
    if (!AsNode(n) || !n->parent) return FALSE;  // a handler deleted it already
    Unlink(n);
    Tree(n->tree).rowsStale = true;
    // The branch is listed before it is freed, because the hot row may belong to any item in it.
    // Left set, m_hotRow would point at a deleted row on the next mouse move.
    std::vector<Node*> branch{n};
    Flatten(n, branch);
    for (Node* gone : branch) {
        if (m_hotRow && gone->data == m_hotRow) m_hotRow = nullptr;
    }
    FreeNode(n);
    InvalidateRect(item.GetTree(), nullptr, TRUE);
    return TRUE;
}

void CTKLTreeView::ResetContent() {
    if (!IsValid()) return;
    Node* root = Tree(GetHWND()).root;
    NotifyDeleted(root);
    // The children are detached from the root before they are freed, so the root never lists a
    // dead node. The root itself stays, and handles to it remain good.
    std::vector<Node*> children = root->children;
    root->children.clear();
    Tree(GetHWND()).rowsStale = true;
    m_hotRow = nullptr;
    for (Node* c : children) FreeNode(c);
    InvalidateRect(GetHWND(), nullptr, TRUE);
}

CTVItem CTKLTreeView::GetSelectedItem() const { return IsValid() ? CTVItem(Selected(GetHWND())) : CTVItem(); }

CTVItem CTKLTreeView::GetTVItemByMousePt(CTVItem root, POINT pt) const {
    if (!IsValid()) return CTVItem();
    Node* n = At(GetHWND(), pt);
    Node* limit = AsNode(root.GetHandle());
    // Climbs from the hit item to see whether it lies in the branch of the given root, which
    // itself counts as inside. An empty root handle sets no limit.
    for (Node* up = n; up && limit; up = up->parent) {
        if (up == limit) return CTVItem(n);
    }
    return limit ? CTVItem() : CTVItem(n);
}

// Counts items of every level, without the root.
int CTKLTreeView::GetCount() const { return IsValid() ? static_cast<int>(Shown(GetHWND()).size()) : 0; }

// Takes over just the items that own a row. Other stages and items stay unhandled and go on down
// the chain.
LRESULT CTKLTreeView::OnDrawItem(TklTreeDrawRecord* record, bool& handled) {
    handled = false;
    if (!record || record->stage != TKL_CDDS_ITEMPREPAINT) return 0;
    Node* n = AsNode(record->item);
    if (!n || !n->ownsRow) return 0;
    static_cast<CViewItem*>(n->data)->DrawItem(record->hdc, record->rc, DrawState(n));
    handled = true;
    return 0;
}

// A press focuses the tree, reaches the sub-item under the point and then selects the row. A
// release goes to the sub-item without touching the selection.
LRESULT CTKLTreeView::OnMouseButton(UINT msg, POINT pt) {
    Node* n = At(GetHWND(), pt);
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        SetFocus();
        if (!n) {
            // A press below the last row clears the selection.
            Select(GetHWND(), nullptr);
            return 0;
        }
        if (n->ownsRow) {
            auto* row = static_cast<CViewItem*>(n->data);
            // The row gets the item's state from before this press, so a sub-item's handler can
            // tell whether the row was already selected.
            row->m_uState = n->state;
            row->OnButton(msg, pt);
        }
        // The row's handler may have deleted the item, so the handle is checked again before it is
        // selected.
        if (AsNode(n)) Select(GetHWND(), n);
        return 0;
    }
    if (n && n->ownsRow) static_cast<CViewItem*>(n->data)->OnButton(msg, pt);
    // The handler above may have destroyed the window, hence the check. The menu message is sent
    // even where no row was hit, and in screen coordinates, as WM_CONTEXTMENU expects.
    if (msg == WM_RBUTTONUP && IsValid()) {
        // As a tree view does, a right click ends in the tree's context menu, which goes on to its parent.
        POINT screen = pt;
        ClientToScreen(GetHWND(), &screen);
        SendMessageW(GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetHWND()), MAKELPARAM(screen.x, screen.y));
    }
    return 0;
}

LRESULT CTKLTreeView::OnMouseMove(POINT pt) {
    Node* n = At(GetHWND(), pt);
    CViewItem* row = n && n->ownsRow ? static_cast<CViewItem*>(n->data) : nullptr;
    // The pointer has left the former hot row: its hot bit goes and its hot sub-item hears of the
    // leave before the new row is entered.
    if (m_hotRow && m_hotRow != row) {
        m_hotRow->m_uState &= ~static_cast<UINT>(TKL_ROW_HOT);
        if (m_hotRow->m_hot) m_hotRow->m_hot->OnMouseLeave();
        m_hotRow->m_hot = nullptr;
    }
    m_hotRow = row;
    if (row) {
        row->m_uState |= TKL_ROW_HOT;
        CViewSubItem* sub = row->SubItemAt(pt);
        // Handles a move between sub-items of the same row; the block above deals with a change of
        // row.
        if (row->m_hot && row->m_hot != sub) row->m_hot->OnMouseLeave();
        row->m_hot = sub;
        if (sub) sub->OnMouseMove(pt);
    }
    InvalidateRect(GetHWND(), nullptr, TRUE);
    return 0;
}

LRESULT CTKLTreeView::OnKeyDown(UINT key, bool& handled) {
    handled = false;
    const std::vector<Node*> rows = Shown(GetHWND());  // a copy: selecting may change the tree
    if (rows.empty()) return 0;
    Node* current = Selected(GetHWND());
    // With nothing selected this is the end of the list, and both Up and Down then start at the
    // first row. At the first or last row the selection stays put instead of wrapping round.
    auto at = std::find(rows.begin(), rows.end(), current);
    Node* next = nullptr;
    switch (key) {
        case VK_UP:
            next = (at == rows.end() || at == rows.begin()) ? rows.front() : *(at - 1);
            break;
        case VK_DOWN:
            next = at == rows.end() ? rows.front() : (at + 1 == rows.end() ? *at : *(at + 1));
            break;
        case VK_HOME:
            next = rows.front();
            break;
        case VK_END:
            next = rows.back();
            break;
        default:
            // Other keys return unhandled, so ProcessWindowMessage passes them along the chain.
            return 0;
    }
    handled = true;
    Select(GetHWND(), next);
    return 0;
}

LRESULT CTKLTreeView::OnMouseLeave() {
    if (m_hotRow) {
        m_hotRow->m_uState &= ~static_cast<UINT>(TKL_ROW_HOT);
        if (m_hotRow->m_hot) m_hotRow->m_hot->OnMouseLeave();
        m_hotRow->m_hot = nullptr;
        m_hotRow = nullptr;
    }
    return 0;
}

bool CTKLTreeView::ProcessWindowMessage(CTklWin*, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                        DWORD mapId) {
    // After WM_NCDESTROY has reset the handle, further messages are turned away here.
    if (!m_hWin.isValid()) return false;
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
        case TKLM_TREE_DRAWITEM: {
            bool handled = false;
            result = OnDrawItem(reinterpret_cast<TklTreeDrawRecord*>(lParam), handled);
            if (handled) return true;
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // The view consumes mouse messages: handlers further down the chain do not see them.
            // Messages that break out of the switch do go on to them.
            result = OnMouseButton(msg, pt);
            return true;
        case WM_MOUSEMOVE:
            result = OnMouseMove(pt);
            return true;
        case WM_MOUSELEAVE:
            result = OnMouseLeave();
            return true;
        case WM_GETDLGCODE:
            // Asks a dialog to leave the arrow keys to the tree, since it would otherwise use them
            // to move the focus and OnKeyDown would not get them.
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        case WM_KEYDOWN: {
            bool handled = false;
            result = OnKeyDown(static_cast<UINT>(wParam), handled);
            if (handled) return true;
            break;
        }
        case WM_DELETEITEM:
            // Only a live item of this very tree is reported; a WM_DELETEITEM about anything else
            // goes on down the chain.
            if (CTVItem item(reinterpret_cast<HANDLE>(lParam)); !item.IsEmpty() && item.GetTree() == GetHWND()) {
                OnItemDeleted(item);
                result = TRUE;
                return true;
            }
            break;
        case WM_DESTROY: {
            // The rest of the chain sees the message before this view detaches from it.
            const bool handled = NextProcessWindowMessage(msg, wParam, lParam, result, mapId);
            CChain::Detach();
            return handled;
        }
        default:
            break;
    }
    const bool handled = NextProcessWindowMessage(msg, wParam, lParam, result, mapId);
    if (msg == WM_NCDESTROY) {
        CChain::Detach();
        m_hWin.reset();
    }
    return handled;
}

// ----- rows ----------------------------------------------------------------------------------------------------

CViewItem::CViewItem(CTklWin* window, ITklEventSink* sink) : m_pWindow(window), m_pEventSink(sink) {}

// The row owns its sub-items and deletes them with itself.
CViewItem::~CViewItem() { RemoveAllSubItems(); }

void CViewItem::DrawItem(HDC hdc, RECT rc, int state) {
    // Remembered for SubItemAt, so hits are tested against the place where the row was last
    // painted. After a layout change they follow the new place once the row is drawn again.
    m_rcLastDraw = rc;
    if (m_pSkinPic) {
        m_pSkinPic->Draw(hdc, rc, state & 0xFFF);
    } else {
        HBRUSH brush = CreateSolidBrush(m_clrDefaultBk);
        FillRect(hdc, &rc, brush);
        DeleteObject(brush);
    }
    // Drawn in the order they were added, so a later sub-item covers an earlier one.
    for (CViewSubItem* sub : m_subItems) sub->OnDrawItem(hdc, rc, state);
}

CViewSubItem* CViewItem::SubItemAt(POINT pt) const {
    // Searched from the last added to the first, so where sub-items overlap the one drawn on top
    // gets the hit. Hidden ones let the point through.
    for (auto it = m_subItems.rbegin(); it != m_subItems.rend(); ++it) {
        if (!(*it)->IsVisible()) continue;
        RECT r = (*it)->CalculateRectByAlignment(m_rcLastDraw);
        if (PtInRect(&r, pt)) return *it;
    }
    return nullptr;
}

void CViewItem::OnButton(UINT msg, POINT pt) {
    CViewSubItem* sub = SubItemAt(pt);
    if (!sub) return;
    switch (msg) {
        case WM_LBUTTONDOWN: sub->OnLButtonDown(pt); break;
        case WM_LBUTTONUP: sub->OnLButtonUp(pt); break;
        case WM_RBUTTONDOWN: sub->OnRButtonDown(pt); break;
        case WM_RBUTTONUP: sub->OnRButtonUp(pt); break;
        case WM_LBUTTONDBLCLK: sub->OnLButtonDbClick(pt); break;
        default: break;
    }
    // The sink hears of the event after the sub-item has handled it, and only when a sub-item was
    // hit.
    if (m_pEventSink) m_pEventSink->OnSubItemEvent(this, sub, msg);
    // Only the left press is reported to the parent. The handlers and the sink may have closed the
    // window, so it must still be alive.
    if (msg == WM_LBUTTONDOWN && m_pWindow && CTklWin::IsAlive(m_pWindow)) {
        // Posted, so that the parent hears of the click after the row has been selected.
        PostMessageW(m_pWindow->GetHWND(), TKLM_TREE_SUBITEMCLICK, static_cast<WPARAM>(sub->GetCtrlID()), 0);
    }
}

void CViewItem::InitialViewItem() {}

// The row takes ownership and will delete the sub-item, so the same pointer must be added only
// once.
void CViewItem::AddSubItem(CViewSubItem* subItem) {
    if (subItem) m_subItems.push_back(subItem);
}

CViewSubItem* CViewItem::GetItemByCtrlID(int ctrlId) const {
    for (CViewSubItem* sub : m_subItems) {
        if (sub->GetCtrlID() == ctrlId) return sub;
    }
    return nullptr;
}

void CViewItem::RemoveAllSubItems() {
    std::vector<CViewSubItem*> subs;
    // The list is emptied and m_hot cleared before anything is deleted, so a sub-item's destructor
    // that looks at the row finds no dead pointers.
    subs.swap(m_subItems);
    m_hot = nullptr;
    for (CViewSubItem* sub : subs) delete sub;
}

// Without a live window the default TklDpi is returned.
TklDpi CViewItem::GetDpi() const { return CTklWin::IsAlive(m_pWindow) ? m_pWindow->GetDpi() : TklDpi{}; }

// ----- sub-items -----------------------------------------------------------------------------------------------

CViewSubItem::CViewSubItem(CTklWin* owner, int ctrlId) : m_nCtrlID(ctrlId), m_pOwner(owner) {}
CViewSubItem::~CViewSubItem() = default;
void CViewSubItem::SetBKPic(ITklPic* pic) { m_pBkPic = pic; }
void CViewSubItem::OnMouseMove(POINT) {}
void CViewSubItem::OnMouseLeave() {}
void CViewSubItem::OnLButtonDown(POINT) {}
void CViewSubItem::OnLButtonUp(POINT) {}
void CViewSubItem::OnRButtonUp(POINT) {}
void CViewSubItem::OnRButtonDown(POINT) {}
void CViewSubItem::OnLButtonDbClick(POINT) {}

// x and y are distances from the edge the sub-item is aligned to, so with right alignment a larger
// x moves it to the left.
void CViewSubItem::SetBounds(int x, int y, int width, int height, int hAlign, int vAlign) {
    m_x = x;
    m_y = y;
    m_cx = width;
    m_cy = height;
    m_nHAlign = hAlign;
    m_nVAlign = vAlign;
}

// A right-aligned sub-item with x 10 and width 50 in a row from 0 to 200 spans 140 to 190;
// left-aligned it spans 10 to 60. Values other than right and bottom count as left and top. The
// result is not clipped to the row.
RECT CViewSubItem::CalculateRectByAlignment(RECT row) {
    RECT r{};
    if (m_nHAlign == TKL_ALIGN_RIGHT) {
        r.right = row.right - m_x;
        r.left = r.right - m_cx;
    } else {
        r.left = row.left + m_x;
        r.right = r.left + m_cx;
    }
    if (m_nVAlign == TKL_ALIGN_BOTTOM) {
        r.bottom = row.bottom - m_y;
        r.top = r.bottom - m_cy;
    } else {
        r.top = row.top + m_y;
        r.bottom = r.top + m_cy;
    }
    return r;
}

void CViewSubItem::OnDrawItem(HDC hdc, RECT row, int state) {
    if (!m_bVisible) return;
    RECT rc = CalculateRectByAlignment(row);
    // Stored before the drawing calls, so an override of DrawSkin or OnDrawText can already read
    // it. A hidden sub-item keeps its former rectangle.
    m_rcDraw = rc;
    DrawSkin(hdc, rc, state);
    OnDrawText(hdc, rc, state);
}

void CViewSubItem::DrawSkin(HDC hdc, RECT rc, int state) {
    if (m_pBkPic) m_pBkPic->Draw(hdc, rc, state & 0xFFF);
}

void CViewSubItem::OnDrawText(HDC hdc, RECT rc, int state) {
    std::u16string text = GetText();
    if (text.empty()) return;
    // Without a font of its own the text uses whatever the DC holds. A font selected here is taken
    // out again below, so the next sub-item does not inherit it.
    HGDIOBJ old = m_hFont ? SelectObject(hdc, m_hFont) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, (state & 0xFFF) == 1 ? m_clrTextSelected : m_clrText);
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER);
    if (old) SelectObject(hdc, old);
}

std::u16string CViewSubItem::GetText() { return m_strText; }

// Measures the text on a screen DC, so it works before the row has ever been drawn. The rectangle
// starts at 0, 0, so right and bottom are the width and height.
RECT CViewSubItem::CalcTextRect() {
    std::u16string text = GetText();
    HDC dc = GetWindowDC(nullptr);
    HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
    // A very wide start leaves the line room, and no ellipsis flag is given, so the full text is
    // measured even where OnDrawText would shorten it.
    RECT r{0, 0, 0x7FFF, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r;
}

TklDpi CViewSubItem::GetDpi() const { return CTklWin::IsAlive(m_pOwner) ? m_pOwner->GetDpi() : TklDpi{}; }

}  // namespace QZ
