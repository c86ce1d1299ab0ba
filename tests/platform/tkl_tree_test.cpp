// The tree control: rows and sub-items drawn through the draw-item message, clicks and their notification.
#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

#include "PaintSupport.h"
#include "tkl/TklTree.h"
#include "tkl_fixture.h"
#include "win32/testing.h"

namespace {

// Drives the tree control of layout 600 with window messages and checks its geometry, selection,
// notifications and deletions. The fixture loads the resources, creates the dialog with a Parent
// as its chain link, then attaches its tree view to control 601. Parent turns what reaches the
// dialog into strings that tests compare, and Counted rows keep a live total that shows when the
// tree frees them. Tests that need their own virtual handlers detach the fixture's view first and
// attach another to the same control.
struct Counted : QZ::CViewItem {
    // One total for the whole program, which nothing resets between tests: a row left over from
    // one test would upset the counts of a later one.
    static inline int alive = 0;
    Counted(QZ::CTklWin* w) : QZ::CViewItem(w, nullptr) { ++alive; }
    ~Counted() override { --alive; }
};

struct Parent : QZ::CMessageChainT<HWND> {
    std::vector<std::string> events;
    // Set at the end of SetUp. Both branches below dereference it, so neither message may reach
    // the dialog before then.
    QZ::CTKLTreeView* tree = nullptr;
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        if (msg == WM_CONTEXTMENU) {
            // WPARAM holds the window the menu is for, LPARAM the screen position. The selection
            // is noted at arrival, which lets a test prove that it changed before the message
            // came.
            events.push_back("context menu of " + std::string(reinterpret_cast<HWND>(w) == tree->GetHWND() ? "the tree" : "?") +
                             " at " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)) +
                             (tree->GetSelectedItem().IsEmpty() ? " unselected" : " selected"));
            return true;
        }
        if (msg == WM_COMMAND && LOWORD(w) == 601) {
            // For this control LPARAM is read as a pointer to the click's details, not as the
            // control handle of an ordinary WM_COMMAND. The values are copied into a string at
            // once, so the pointer is not kept.
            auto* click = reinterpret_cast<QZ::TklSubItemClick*>(l);
            events.push_back("click " + std::to_string(click->subItemId) + " code " + std::to_string(click->code) +
                             (tree->GetSelectedItem().IsEmpty() ? " unselected" : " selected"));
            return true;
        }
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

// A link under the tree view: the keys that reach it.
struct Recorder : QZ::CMessageChainT<QZ::CTklWin*> {
    std::vector<WPARAM> keys;
    bool ProcessWindowMessage(QZ::CTklWin*, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        if (msg == WM_KEYDOWN) keys.push_back(w);
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

struct Tree : ::testing::Test {
    Parent parent;
    HWND dialog = nullptr;
    QZ::CTKLTreeView tree;
    void SetUp() override {
        tkltest::Load();
        QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", &parent,
                                        tkltest::Module(), 600, nullptr, 0, 0);
        ASSERT_TRUE(tree.SubclassWindow(QZ::CTklWin::FromHWND(dialog)->GetDlgItem(601)));
        parent.tree = &tree;
    }
    // A test may have destroyed the dialog itself, hence the IsWindow check. Parent and tree are
    // still alive here, so the destruction messages find both objects.
    void TearDown() override {
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    std::vector<win32::DrawRecord> Repaint() { return testsupport::Repainted(tree.GetHWND()); }
    // A row of height h with a 40x20 sub-item placed 10 from the row's right edge.
    QZ::CTVItem AddRow(const std::u16string& text, int h, int subId) {
        // The tree takes the row over and deletes it on DeleteItem, ResetContent or destruction,
        // so the test must not.
        auto* row = new Counted(tree.GetTklWin());
        auto* sub = new QZ::CViewSubItem(tree.GetTklWin(), subId);
        sub->SetText(text);
        // With right alignment the first number counts from the right edge: in the 300 wide tree
        // the sub-item spans 250 to 290. The second counts from the row's top.
        sub->SetBounds(10, 5, 40, 20, QZ::TKL_ALIGN_RIGHT, QZ::TKL_ALIGN_TOP);
        row->AddSubItem(sub);
        QZ::CTVItem item = tree.InsertItem(text, QZ::CTVItem(), row);
        item.SetHeight(h);
        return item;
    }
};

}  // namespace

TEST_F(Tree, RowsStackAndDrawTheirSubItemsAligned) {
    QZ::CTVItem a = AddRow(u"A", 50, 7);
    QZ::CTVItem b = AddRow(u"B", 30, 8);
    EXPECT_EQ(tree.GetCount(), 2);
    // Top rows are children of the item GetRoot returns, which makes their level 1, not 0.
    EXPECT_EQ(a.GetLevel(), 1);
    EXPECT_EQ(SendMessageW(tree.GetHWND(), TVM_GETNEXTITEM, TVGN_ROOT, 0),
              reinterpret_cast<LRESULT>(tree.GetRoot().GetHandle()));
    EXPECT_EQ(b.GetItemRect().top, 50);

    std::vector<RECT> texts;
    for (const auto& r : Repaint()) {
        if (r.kind == win32::DrawRecord::Text) texts.push_back(r.layout);
    }
    // One text for each row, although the same string was given to both the row and its sub-item.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].left, 300 - 10 - 40);
    EXPECT_EQ(texts[0].top, 5);
    // B starts at 50, where A ends, and its sub-item lies 5 below that.
    EXPECT_EQ(texts[1].top, 55);
}

TEST_F(Tree, AClickOnASubItemSelectsTheRowAndThenTellsTheParent) {
    AddRow(u"A", 50, 7);
    QZ::CTVItem b = AddRow(u"B", 50, 8);
    Repaint();  // rows learn their rectangles

    // B covers 50 to 100 and its sub-item 250 to 290 by 55 to 75, so 270,60 hits it.
    SendMessageW(tree.GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(270, 60));  // on B's sub-item
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_TRUE(b.GetState() & TVIS_SELECTED);
    // Pumping first lets a notification that was posted arrive before the events are compared.
    win32::PumpUntilIdle();
    EXPECT_EQ(parent.events, std::vector<std::string>{"click 8 code -2 selected"});

    HANDLE item = nullptr;
    POINT pt{};
    ASSERT_TRUE(tree.GetMouseDownHitInfo(&item, &pt));
    EXPECT_EQ(item, b.GetHandle());
    EXPECT_EQ(pt.y, 60);

    // The rows end at 100 and the tree at 400, so this point is inside the control but on no row.
    SendMessageW(tree.GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(10, 300));  // empty space: nothing selected
    EXPECT_TRUE(tree.GetSelectedItem().IsEmpty());
}

TEST_F(Tree, ResetContentAndDestructionDeleteTheRows) {
    AddRow(u"A", 20, 1);
    AddRow(u"B", 20, 2);
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(tree.GetCount(), 2);
    tree.ResetContent();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(tree.GetCount(), 0);
    // The item is held across the destruction to show that it then reads as empty.
    QZ::CTVItem c = AddRow(u"C", 20, 3);
    DestroyWindow(dialog);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_FALSE(tree.IsValid());
}

TEST_F(Tree, ArrowHomeAndEndMoveTheSelectionAmongTheRows) {
    struct Seen : QZ::CTKLTreeView {
        std::vector<HANDLE> changes;
        void OnSelChanged(QZ::CTVItem item) override { changes.push_back(item.GetHandle()); }
    };
    // A tree view of its own, so that its selection handler is the one the tree calls.
    tree.Detach();
    Seen view;
    ASSERT_TRUE(view.SubclassWindow(QZ::CTklWin::FromHWND(dialog)->GetDlgItem(601)));
    HWND h = view.GetHWND();
    QZ::CTVItem rows[3] = {view.InsertItem(u"A"), view.InsertItem(u"B"), view.InsertItem(u"C")};
    // The cases run in order on one view, each starting from the selection the one before it left.
    struct Case {
        UINT key;
        int selected;  // index into rows
    } cases[] = {
        {VK_DOWN, 0},  // nothing selected: the first row
        {VK_DOWN, 1}, {VK_DOWN, 2},
        {VK_DOWN, 2},  // stays at the last
        {VK_UP, 1},    {VK_HOME, 0},
        {VK_UP, 0},    // stays at the first
        {VK_END, 2},
    };
    for (const Case& c : cases) {
        SendMessageW(h, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(view.GetSelectedItem(), rows[c.selected]) << c.key;
    }
    // Only real moves announce a change: Down at the last and Up at the first do not.
    EXPECT_EQ(view.changes.size(), 6u);

    // Other keys go on down the chain.
    Recorder below;
    // The chain is rebuilt so that the recorder sits below the view: the newest link gets a
    // message first, so the recorder has to be attached before the view.
    view.Detach();
    QZ::CTklWindow(view.GetTklWin()).SubclassWindow(&below);
    // The qualified call picks the base class's version, which adds a link to the window the view
    // already refers to, where the view's own takes a control.
    view.CTklWindow::SubclassWindow(&view);
    SendMessageW(h, WM_KEYDOWN, VK_TAB, 0);
    SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
    // Down is missing here because the view consumes the keys it acts on.
    EXPECT_EQ(below.keys, std::vector<WPARAM>{VK_TAB});
}

TEST_F(Tree, DeletedItemsAreAnnouncedWhileTheirRowsStillLive) {
    struct Seen : QZ::CTKLTreeView {
        std::vector<std::u16string> deleted;
        int aliveAtDeletion = -1;
        void OnItemDeleted(QZ::CTVItem item) override {
            deleted.push_back(item.GetText());
            aliveAtDeletion = Counted::alive;
        }
    };
    tree.Detach();
    Seen view;
    ASSERT_TRUE(view.SubclassWindow(QZ::CTklWin::FromHWND(dialog)->GetDlgItem(601)));
    QZ::CTVItem a = view.InsertItem(u"A", QZ::CTVItem(), new Counted(view.GetTklWin()));
    // A1 has no Counted row, so the total covers just A and B.
    view.InsertItem(u"A1", a);
    view.InsertItem(u"B", QZ::CTVItem(), new Counted(view.GetTklWin()));
    view.DeleteItem(a);
    EXPECT_EQ(view.deleted, (std::vector<std::u16string>{u"A1", u"A"}));  // children first
    // Each announcement overwrites the value, so this is the one for A: its row and B's were both
    // still there.
    EXPECT_EQ(view.aliveAtDeletion, 2);
    EXPECT_EQ(Counted::alive, 1);
    view.ResetContent();
    EXPECT_EQ(view.deleted.back(), u"B");
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(Tree, ARightClickSelectsTheRowAndEndsInTheTreesContextMenuAtItsParent) {
    AddRow(u"A", 50, 7);
    MoveWindow(dialog, 100, 200, 300, 400, TRUE);
    // The tree fills the dialog from its corner, now at 100,200, so client point 20,10 becomes
    // screen point 120,210.
    SendMessageW(tree.GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10));
    SendMessageW(tree.GetHWND(), WM_RBUTTONUP, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(parent.events, (std::vector<std::string>{"context menu of the tree at 120,210 selected"}));
}

TEST_F(Tree, RectanglesHitsAndSiblingsFollowEveryChange) {
    // Each row as text and its top and bottom, in display order, walked through first child and next sibling.
    std::function<void(QZ::CTVItem, std::string&)> walk = [&](QZ::CTVItem item, std::string& out) {
        for (QZ::CTVItem at = item.GetFirstChild(); !at.IsEmpty(); at = at.GetNextSibling()) {
            const RECT r = at.GetItemRect();
            for (char16_t ch : at.GetText()) out += static_cast<char>(ch);
            out += " " + std::to_string(r.top) + "-" + std::to_string(r.bottom) + " ";
            // Recursing right after the row itself puts children before the next sibling, as on
            // screen.
            walk(at, out);
        }
    };
    auto rows = [&] {
        std::string out;
        walk(tree.GetRoot(), out);
        return out;
    };
    // Hits are tested at x 20. A miss gives an empty item, whose text is empty.
    auto hit = [&](int y) {
        POINT pt{20, y};
        auto* item = reinterpret_cast<HANDLE>(SendMessageW(tree.GetHWND(), TKLM_TREE_HITTEST, 0,
                                                           reinterpret_cast<LPARAM>(&pt)));
        return QZ::CTVItem(item).GetText();
    };

    QZ::CTVItem a = AddRow(u"A", 50, 1);
    QZ::CTVItem b = AddRow(u"B", 30, 2);
    QZ::CTVItem c = AddRow(u"C", 20, 3);
    EXPECT_EQ(rows(), "A 0-50 B 50-80 C 80-100 ");

    // A1 keeps the default height, 24 here, so B moves from 50 to 74 and C from 80 to 104.
    QZ::CTVItem a1 = tree.InsertItem(u"A1", a);  // under an earlier row: the rows below move down
    EXPECT_EQ(rows(), "A 0-50 A1 50-74 B 74-104 C 104-124 ");
    EXPECT_EQ(hit(60), u"A1");
    EXPECT_EQ(a.GetNextSibling(), b);

    b.SetHeight(10);
    EXPECT_EQ(rows(), "A 0-50 A1 50-74 B 74-84 C 84-104 ");
    EXPECT_EQ(hit(90), u"C");

    tree.DeleteItem(b);
    EXPECT_EQ(rows(), "A 0-50 A1 50-74 C 74-94 ");
    EXPECT_EQ(tree.GetCount(), 3);
    // The sibling after A is C: A1 is displayed between them but is A's child.
    EXPECT_EQ(SendMessageW(tree.GetHWND(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(a.GetHandle())),
              reinterpret_cast<LRESULT>(c.GetHandle()));

    a1.SetHeight(0);  // a row of no height is never hit
    AddRow(u"D", 20, 4);
    EXPECT_EQ(rows(), "A 0-50 A1 50-50 C 50-70 D 70-90 ");
    // A row includes its top and excludes its bottom. A1 covers 50-50 and thus no point, so 50
    // falls to C, and 90, the bottom of D, is a miss.
    EXPECT_EQ(hit(49), u"A");
    EXPECT_EQ(hit(50), u"C");
    EXPECT_EQ(hit(75), u"D");
    EXPECT_EQ(hit(90), u"");
    EXPECT_EQ(hit(-1), u"");
}
