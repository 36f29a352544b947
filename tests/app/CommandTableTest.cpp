/*
 * Checks the static tables that the shell builds its menus, toolbar and keyboard shortcuts from,
 * each read through its own accessor and compared with expected ids and texts. Zeros in the
 * expected popup and toolbar lists mark separators. The toolbar test links two tables by requiring
 * each non-zero slot to resolve through FindMenuItem. The accelerator test checks both each wanted
 * binding and that no key string is bound twice. The tests share no state.
 */
#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/CommandIds.h"

namespace {

// One expected menu item. A null prompt or tip means the item must hold a null pointer there,
// which is a different expectation from an empty string like the zoom items' "" prompts.
struct MenuCase {
    int id;
    const char* caption;
    const char* prompt;
    const char* tip;
};

TEST(CommandTable, MenuItemsCarryTheirCaptionsPromptsAndTips) {
    const MenuCase cases[] = {
        {57600, "新規作成(&N)...\tCtrl+N", "新しいドキュメントを作成", "新規作成"},
        {32789, "画像ファイルから新規作成...", nullptr, nullptr},
        {57601, "開く(&O)...\tCtrl+O", "既存のドキュメントを開く", "開く"},
        {57604, "名前を付けて保存(&A)...", "作業中のドキュメントを新しい名前で保存", "名前をつけて保存"},
        {57665, "アプリケーションの終了(&X)", "アプリケーションを終了し、ドキュメントの保存を指示", "終了"},
        {57643, "戻る (UNDO)\tCtrl+Z", "直前に行った動作を元に戻す", "元に戻す"},
        {59392, "ツール バー(&T)", "ツール バーの 表示/非表示", "ツール バーの表示切り替え"},
        {32783, "「操作画面：キャンバス」を表示...", "「操作画面：キャンバス」を表示",
         "操作画面：キャンバス"},
        {32807, "原寸表示", "", "原寸表示"},
        {32808, "ウインドウに合わせる", "", "ウインドウに合わせる"},
        {32813, "説明書...", "「ヌリモコ」の説明書を開きます。", nullptr},
        {57664, "ヌリモコについて(&A)...", "プログラム情報、バージョン、著作権を表示します。",
         "バージョン情報"},
    };
    for (const MenuCase& c : cases) {
        // Tags each failure with the command id, because a single test walks all twelve items.
        SCOPED_TRACE(c.id);
        const MenuItemSpec* item = FindMenuItem(c.id);
        // An unknown id ends the whole test here, before the item is dereferenced below.
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->caption, c.caption);
        // A null expectation is checked as a pointer, so the item must have no prompt at all; an
        // expected "" needs a present but empty text.
        if (c.prompt == nullptr) {
            EXPECT_EQ(item->statusPrompt, nullptr);
        } else {
            ASSERT_NE(item->statusPrompt, nullptr);
            EXPECT_STREQ(item->statusPrompt, c.prompt);
        }
        if (c.tip == nullptr) {
            EXPECT_EQ(item->toolTip, nullptr);
        } else {
            ASSERT_NE(item->toolTip, nullptr);
            EXPECT_STREQ(item->toolTip, c.tip);
        }
    }
}

TEST(CommandTable, PopupsHoldTheirItemsInOrderWithSeparators) {
    const auto& menu = MainMenuSpec();
    // This is an ASSERT so that the fixed indexes 0 to 3 below can never run past the popup list.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_STREQ(menu[0].caption, "ファイル(&F)");
    EXPECT_STREQ(menu[1].caption, "編集(&E)");
    EXPECT_STREQ(menu[2].caption, "表示(&V)");
    EXPECT_STREQ(menu[3].caption, "ヘルプ(&H)");
    const std::vector<std::vector<int>> ids = {
        {57600, 32789, 32791, 0, 57601, 0, 57603, 57604, 0, 32785, 32787, 0, 57665},
        {57643, 57644},
        {59392, 59393, 0, 32779, 32783, 0, 32775, 0, 32807, 32801, 32803, 32808},
        {32797, 32813, 32811, 0, 57664},
    };
    for (std::size_t p = 0; p < ids.size(); ++p) {
        SCOPED_TRACE(p);
        // A size mismatch stops the test before the inner loop, which would otherwise index past
        // the shorter of the two lists.
        ASSERT_EQ(menu[p].items.size(), ids[p].size());
        for (std::size_t i = 0; i < ids[p].size(); ++i) {
            EXPECT_EQ(menu[p].items[i].id, ids[p][i]) << i;
        }
    }
}

TEST(CommandTable, ToolBarHasEighteenSlotsWithSaveAsThird) {
    // The list is compared whole, order and separators included: 18 slots, five of them 0 and
    // thirteen commands, with 57604 in the third place.
    const std::vector<int> expected = {57600, 57601, 57604, 0,     32779, 32783, 0,     32775, 0,
                                       32807, 32801, 32803, 32808, 0,     57643, 57644, 0,     32797};
    EXPECT_EQ(ToolBarSlots(), expected);
    for (int id : ToolBarSlots()) {
        // Separators are skipped because 0 is not looked up as a menu item.
        if (id != 0) {
            EXPECT_NE(FindMenuItem(id), nullptr) << id;
        }
    }
}

TEST(CommandTable, AcceleratorsBindTheDocumentCommands) {
    // A multiset of (keys, id) pairs lets each count below require a binding exactly once; a plain
    // set would fold a duplicated pair into one.
    std::multiset<std::pair<std::string, int>> keys;
    for (const auto& a : AcceleratorSpecs()) {
        keys.insert({a.keys, a.id});
    }
    EXPECT_EQ(keys.count({"Ctrl+N", Cmd::FileNew}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+O", Cmd::FileOpen}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+S", Cmd::FileSave}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+Z", Cmd::EditUndo}), 1u);
    EXPECT_EQ(keys.count({"Alt+Backspace", Cmd::EditUndo}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+Y", Cmd::EditRedo}), 1u);
    // The zoom keys beside the menu items.
    EXPECT_EQ(keys.count({"Ctrl++", Cmd::ZoomIn}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+=", Cmd::ZoomIn}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+;", Cmd::ZoomIn}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+-", Cmd::ZoomOut}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+0", Cmd::ZoomActual}), 1u);
    // Redo as other programs have it beside Ctrl+Y, and quit.
    EXPECT_EQ(keys.count({"Ctrl+Shift+Z", Cmd::EditRedo}), 1u);
    EXPECT_EQ(keys.count({"Ctrl+Q", Cmd::AppExit}), 1u);
    // Bound keys without program behaviour.
    EXPECT_EQ(keys.count({"Ctrl+C", Cmd::EditCopy}), 1u);
    EXPECT_FALSE(CommandHasBehaviour(Cmd::EditCopy));
    EXPECT_FALSE(CommandHasBehaviour(Cmd::FilePrint));
    // FileSave is the positive case, so a CommandHasBehaviour that answers false for everything
    // fails here.
    EXPECT_TRUE(CommandHasBehaviour(Cmd::FileSave));
    // Every key appears once.
    std::set<std::string> unique;
    for (const auto& a : AcceleratorSpecs()) {
        // insert's second member is false for a key already seen, so one key bound to two
        // different commands fails here even though every pair above counts once.
        EXPECT_TRUE(unique.insert(a.keys).second) << a.keys;
    }
}

} // namespace
