// The viewer's command table over state snapshots.
#include "viewer/navigate/NavActionTable.h"

#include <gtest/gtest.h>

namespace {

// The baseline sits in the middle of three files, at half size with both zooms possible, so
// stepping either way, zooming and actual size are all open. Each variant in the test then closes
// or opens something from here.
NavActionState loaded()
{
    NavActionState s;
    s.curFileState = 1;
    s.fileCount = 3;
    s.curIndex = 1;
    s.scale = 0.5;
    s.viewCanZoomIn = s.viewCanZoomOut = true;
    s.favoritesAvailable = true;
    s.desktopPictureAvailable = true;
    return s;
}

TEST(NavActionTable, AnswersFollowTheViewerState)
{
    // Most snapshots change one field of the baseline, so a wrong answer points at that field.
    const NavActionState base = loaded();
    NavActionState gif = base;
    gif.gif = true;
    NavActionState failed = base;
    failed.curFileState = 2;
    NavActionState one = base;
    // The index moves along with the count, because index 1 would lie outside a list of one file.
    one.fileCount = 1;
    one.curIndex = 0;
    NavActionState first = base;
    first.curIndex = 0;
    NavActionState last = base;
    last.curIndex = 2;
    NavActionState actual = base;
    actual.scale = 1.0;
    // Together with the 1.0 snapshot this pins how close counts as actual size: a difference of
    // 0.001 must still leave the command enabled.
    NavActionState nearly = base;
    nearly.scale = 0.999;
    NavActionState fitin = base;
    fitin.fitinMode = true;
    NavActionState full = base;
    full.fullScreen = true;
    NavActionState tip = base;
    tip.loveIntroTipShown = true;
    NavActionState favorites = base;
    favorites.favoriteCount = 2;
    NavActionState noFavorites = base;
    noFavorites.favoritesAvailable = false;
    // Built on the failed snapshot, not the baseline, to show that the favorite flag alone keeps
    // action 11 available when the file did not load.
    NavActionState favoriteFailed = failed;
    favoriteFailed.favorite = true;
    NavActionState noDesktop = base;
    noDesktop.desktopPictureAvailable = false;
    NavActionState maxed = base;
    maxed.viewCanZoomIn = false;

    // The state is held by reference, so the snapshots must be named locals that outlive the
    // table; a temporary in a row would dangle.
    struct Case { const char *what; const NavActionState &s; qint64 action; bool yes; };
    // Rows pair a state that allows an action with one that refuses it where both exist. For a
    // GIF, actions 4, 5 and 22 stay allowed while 7, 9, 14, 17, 18 and 42 are refused. An unknown
    // number such as 99 must answer false.
    const Case cases[] = {
        {"reveal always", failed, 6, true}, {"trash always", failed, 8, true}, {"sort always", failed, 37, true},
        {"thumbnails always", failed, 41, true},
        {"save as loaded", base, 4, true}, {"save as not loaded", failed, 4, false}, {"save as gif", gif, 4, true},
        {"print gif", gif, 5, true}, {"share gif", gif, 22, true},
        {"copy", base, 7, true}, {"copy gif", gif, 7, false}, {"rotate gif", gif, 14, false},
        {"flip gif", gif, 17, false}, {"crop gif", gif, 9, false}, {"edit gif", gif, 18, false},
        {"edit mode gif", gif, 42, false}, {"rotate failed", failed, 15, false}, {"flip", base, 16, true},
        {"favorites empty", base, 13, false}, {"favorites", favorites, 13, true},
        {"love it loaded", base, 11, true}, {"love it failed", failed, 11, false},
        {"love it a favorite", favoriteFailed, 11, true}, {"love it without favorites", noFavorites, 11, false},
        {"batch one file", one, 19, true}, {"slideshow one file", one, 43, true},
        {"previous one file", one, 44, false}, {"next one file", one, 45, false}, {"next", base, 45, true},
        {"first at 0", first, 48, false}, {"page up at 0", first, 46, false}, {"last at 0", first, 49, true},
        {"last at end", last, 49, false}, {"page down at end", last, 47, false}, {"first at end", last, 48, true},
        {"actual size at 1.0", actual, 33, false}, {"actual size at 0.999", nearly, 33, true},
        {"fit in fitted", fitin, 34, false}, {"fit in", base, 34, true},
        {"zoom in at max", maxed, 35, false}, {"zoom out", maxed, 36, true},
        {"desktop full screen", full, 30, false}, {"desktop", base, 30, true},
        {"desktop unavailable", noDesktop, 30, false},
        {"open", base, 2, false}, {"select all", base, 10, false}, {"on top", base, 50, false},
        {"unknown", base, 99, false},
        {"tip blocks reveal", tip, 6, false}, {"tip blocks sort", tip, 37, false}, {"tip blocks next", tip, 45, false},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists all wrong rows by their
    // labels.
    for (const Case &c : cases)
        EXPECT_EQ(NavActionTable::canDoAction(c.s, c.action), c.yes) << c.what;
}

} // namespace
