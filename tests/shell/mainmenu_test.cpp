// Menu validation: titles, check marks and hidden items follow the settings
// and the window at every validation, unknown items are left alone, and a
// command whose item is disabled does not run even when triggered directly
// (as a shortcut would).
#include "foundation/MainConfig.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainMenu.h"
#include "shell/MainWndController.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Depth-first search through the bar's menus and submenus for the action whose "menuAction"
// property equals the given selector string. It returns null when nothing matches, and the tests
// use the result directly, so each selector they pass must exist in the built menus.
QAction *itemFor(QMenuBar *bar, const QString &action)
{
    // Held in a std::function because the lambda calls itself for submenus. An item's own property
    // is compared before its submenu is entered, so the first match in menu order wins.
    std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->property("menuAction").toString() == action)
                return a;
            if (a->menu())
                if (QAction *f = find(a->menu()))
                    return f;
        }
        return nullptr;
    };
    for (QAction *a : bar->actions())
        if (a->menu())
            if (QAction *f = find(a->menu()))
                return f;
    return nullptr;
}

TEST(MainMenu, ValidationSetsTitlesCheckMarksAndHiddenItems)
{
    NavHarness h;
    h.main->awakeFromNib();
    QWidget window;
    // Declared after the window, so the bar is deleted first, while the window it was built with
    // still exists.
    std::unique_ptr<QMenuBar> bar(MainMenu::buildMenuBar(h.main.get(), &window));
    MainConfig *config = AppDelegate::sharedDelegate()->mainConfig();

    // The sort type packs two choices into one number: 1 for name or 2 for date modified, plus
    // 0x1000 for descending. So 2 | 0x1000 must check date and descending and clear name and
    // ascending.
    struct Case {
        int sort;
        bool name, date, ascending, descending;
    };
    for (const Case &c : {Case{1, true, false, true, false}, Case{2 | 0x1000, false, true, false, true},
                          Case{1 | 0x1000, true, false, false, true}}) {
        config->setSortByType(c.sort);
        h.main->validateAllMenuItems();
        EXPECT_EQ(itemFor(bar.get(), "sortByNameMenuItemClicked:")->isChecked(), c.name) << c.sort;
        EXPECT_EQ(itemFor(bar.get(), "sortByDateModifiedMenuItemClicked:")->isChecked(), c.date) << c.sort;
        EXPECT_EQ(itemFor(bar.get(), "sortByAscendingMenuItemClicked:")->isChecked(), c.ascending) << c.sort;
        EXPECT_EQ(itemFor(bar.get(), "sortByDescendingMenuItemClicked:")->isChecked(), c.descending) << c.sort;
    }
    // Back to name, ascending, so that the last case's descending bit does not carry over.
    config->setSortByType(1);

    QAction *bin = itemFor(bar.get(), "photoBinMenuItemClicked:");
    h.main->validateMenuItem(bin);
    // The title names what a click would do, so a visible bin reads as Hide. The expectation is
    // taken from the configuration and holds for either starting state.
    EXPECT_EQ(bin->text(), Resources::string(config->photoBinVisible() ? "IDS_MENU_HidePhotoBin" : "IDS_MENU_ShowPhotoBin"));

    QAction *onTop = itemFor(bar.get(), "windowAlwaysOnTopMenuItemClicked:");
    h.main->validateMenuItem(onTop);
    EXPECT_FALSE(onTop->isChecked());
    // 3 is the level the always-on-top command sets. The check mark changes only once the item is
    // validated again.
    h.main->setWindowLevel(3);
    h.main->validateMenuItem(onTop);
    EXPECT_TRUE(onTop->isChecked());
    h.main->setWindowLevel(0);

    QAction *rate = itemFor(bar.get(), "rateMenuItemClicked:");
    h.main->validateMenuItem(rate);
    EXPECT_FALSE(rate->isVisible());
    QAction *rename = itemFor(bar.get(), "batchRenameMenuItemClicked:");
    h.main->validateMenuItem(rename);
    EXPECT_TRUE(rename->isVisible());   // not sandboxed
    // A title set elsewhere is overwritten at the next validation.
    QAction *open = itemFor(bar.get(), "openMenuItemClicked:");
    open->setText("something else");
    EXPECT_TRUE(h.main->validateMenuItem(open));
    EXPECT_EQ(open->text(), Resources::string("IDS_MENU_Open"));

    // This action is in no menu and is handed straight to the validator, which must return true
    // and keep the text for a selector it does not know.
    QAction unknown("Keep me");
    unknown.setProperty("menuAction", "noSuchAction:");
    unknown.setEnabled(true);
    EXPECT_TRUE(h.main->validateMenuItem(&unknown));
    EXPECT_EQ(unknown.text(), "Keep me");
}

TEST(MainMenu, ADisabledCommandDoesNotRunWhenTriggered)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 3);
    NavHarness h;
    h.main->awakeFromNib();
    QWidget window;
    std::unique_ptr<QMenuBar> bar(MainMenu::buildMenuBar(h.main.get(), &window));
    // Only one file is opened; the other two come from the search of its folder. Opening before
    // launch leaves the mode unset, and finishing the launch then selects the viewer.
    h.main->openFiles({files[0]}, false);
    h.main->applicationDidFinishLaunching();
    ASSERT_EQ(h.main->showMode(), ShowModeViewer);
    QAction *next = itemFor(bar.get(), "nextMenuItemClicked:");
    // The folder search runs in the background, and until it has delivered the other files Next
    // has nowhere to go.
    ASSERT_TRUE(NavHarness::waitFor([&] { return h.controller->filePaths().size() == 3; }));
    next->setEnabled(true);
    next->trigger();
    EXPECT_EQ(h.controller->curFileIndex(), 1u);

    // In the start screen the viewer's commands are disabled: a trigger does nothing.
    h.main->setShowMode(ShowModeStartBrowser);
    // QAction::trigger does nothing on a disabled action, so the item is enabled by hand.
    // Otherwise the index would stay at 1 without the command's own check ever being reached.
    next->setEnabled(true);
    next->trigger();
    EXPECT_EQ(h.controller->curFileIndex(), 1u);
    // The item was enabled just before the trigger, so finding it disabled shows that the trigger
    // itself validated it again.
    EXPECT_FALSE(next->isEnabled());
    h.drain();
}

}

namespace {

// The shortcuts the help page names are the menu's.
TEST(MainMenu, TheShortcutsTheHelpPageNamesAreInTheMenus)
{
    NavHarness h;
    QWidget window;
    std::unique_ptr<QMenuBar> bar(MainMenu::buildMenuBar(h.main.get(), &window));
    QList<QKeySequence> shortcuts;
    // findChildren is recursive and so reaches actions owned by nested menus. Actions without a
    // shortcut add an empty sequence, which matches none of the names below.
    for (QAction *a : bar->findChildren<QAction *>())
        shortcuts << a->shortcut();
    for (const char *named : {"Ctrl+O", "Ctrl+=", "Ctrl+-", "Ctrl+0", "Ctrl+9", "F11", "Ctrl+Shift+F"})
        EXPECT_TRUE(shortcuts.contains(QKeySequence(QString::fromLatin1(named)))) << named;
}

} // namespace
