// The command table of the main window: every command number in every show
// mode, with and without a sheet or modal window, against the routing table
// written out independently here; and the commands that are only offered
// where the platform and the sandbox allow them.
#include "shell/MainActionValidator.h"
#include "shell/MainWndController.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// For each routed number: the show modes in which a controller is asked, and which one.
struct Route {
    // The numbers in one row share the whole mode list; a number belongs in one row only, since a
    // second row would overwrite its modes when the test flattens the table.
    QList<MainActionType> numbers;
    QList<QPair<qint64, qint64>> modeToController;
};

QList<Route> routes()
{
    // Each pair is {show mode, controller asked}. Mostly the two are equal, but mode 128 asks
    // controller 4 and mode 2 asks controller 64.
    const QPair<qint64, qint64> v4{4, 4}, v128{128, 4}, fav{8, 8}, crop{16, 16}, th64{64, 64}, th2{2, 64}, ed{512, 512};
    return {
        {{4}, {v4, v128, fav, crop, ed}},
        {{5}, {v4, v128, fav}},
        {{6}, {v4, fav, th64, th2}},
        {{7}, {v4, v128, fav, crop, th64}},
        {{8, 37, 38, 39, 40}, {v4, v128, fav, th64}},
        {{9, 11, 14, 15, 33, 34, 35, 36}, {v4, v128, crop, ed}},
        {{10}, {fav, crop}},
        {{12}, {fav}},
        {{13, 16, 17, 30, 31, 32, 44, 45, 46, 47, 48, 49}, {v4, v128}},
        {{19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, {v4, v128, fav}},
        {{43}, {v4, v128, fav, th64}},
        {{41}, {v4, v128}},   // the thumbnail browser, asked of the viewer
        {{18, 42}, {v4, v128}},   // the viewer toolbar's edit commands
    };
}

// Modes 0, 32 and 256 appear in no route, so they check that a routed command is refused there.
const qint64 kModes[] = {0, 2, 4, 8, 16, 32, 64, 128, 256, 512};

TEST(MainActionValidator, RoutesEveryCommandInEveryModeWithAndWithoutASheet)
{
    QHash<MainActionType, QHash<qint64, qint64>> expected;
    for (const Route &r : routes())
        for (MainActionType t : r.numbers)
            for (const auto &mc : r.modeToController)
                expected[t][mc.first] = mc.second;

    for (bool workable : {true, false}) {
        for (qint64 mode : kModes) {
            // Starts at -1 so that numbers below the first routed one, 4, are covered too; having
            // no route, they must be refused.
            for (MainActionType t = -1; t <= 56; ++t) {
                if (t == 2 || t == 3 || t >= 50)
                    continue;   // the window's own rules, checked below
                MainActionState s;
                s.showMode = mode;
                s.appLaunched = true;
                s.mainWindowVisible = true;
                s.workable = workable;
                QList<QPair<qint64, MainActionType>> asked;
                // The callback agrees to everything and notes who was asked, so a refusal can only
                // come from the validator itself.
                const bool answer = MainActionValidator::canDoAction(s, t, [&](qint64 c, MainActionType n) {
                    asked.append({c, n});
                    return true;
                });
                // 0 stands for "no controller", which works because no route uses controller 0.
                // Command 6 in mode 2 wants 64; in mode 128 it has no route and wants 0, as does
                // any command while the window is not workable.
                const qint64 want = workable ? expected.value(t).value(mode, 0) : 0;
                SCOPED_TRACE(QStringLiteral("t=%1 mode=%2 workable=%3").arg(t).arg(mode).arg(workable).toStdString());
                EXPECT_EQ(answer, want != 0);
                if (want) {
                    // Exactly one question is allowed; the assert also guards the index below.
                    ASSERT_EQ(asked.size(), 1);
                    EXPECT_EQ(asked[0].first, want);
                    EXPECT_EQ(asked[0].second, t);
                } else {
                    // A refused command must be turned down before any controller is asked.
                    EXPECT_TRUE(asked.isEmpty());
                }
            }
        }
    }
}

TEST(MainActionValidator, AControllerThatSaysNoDisablesTheCommand)
{
    MainActionState s;
    s.showMode = 4;
    s.appLaunched = s.mainWindowVisible = true;
    // Command 45 is routed to controller 4 in this mode, so the refusal comes from the callback's
    // answer. A null callback counts as a no.
    EXPECT_FALSE(MainActionValidator::canDoAction(s, 45, [](qint64, MainActionType) { return false; }));
    EXPECT_FALSE(MainActionValidator::canDoAction(s, 45, nullptr));
}

TEST(MainActionValidator, OpenFollowsLaunchVisibilityModeSheetAndTip)
{
    for (qint64 mode : kModes) {
        for (bool workable : {true, false}) {
            MainActionState s;
            s.showMode = mode;
            s.workable = workable;
            // Before launch ends, or while the window is hidden: always.
            s.appLaunched = false;
            // Only one of the two conditions is broken at a time, so each must be enough to allow
            // Open even when the window is not workable.
            s.mainWindowVisible = true;
            EXPECT_TRUE(MainActionValidator::canDoAction(s, 2, nullptr));
            s.appLaunched = true;
            s.mainWindowVisible = false;
            EXPECT_TRUE(MainActionValidator::canDoAction(s, 2, nullptr));
            s.mainWindowVisible = true;
            // The other modes, 8, 16, 32, 64 and 512, refuse Open once the window is up. The
            // callback is null throughout, so Open is decided from the state alone.
            const bool opensFiles = mode == 0 || mode == 2 || mode == 4 || mode == 128 || mode == 256;
            EXPECT_EQ(MainActionValidator::canDoAction(s, 2, nullptr), workable && opensFiles) << mode;
        }
    }
    MainActionState s;
    s.showMode = 4;
    s.appLaunched = s.mainWindowVisible = true;
    // The tip blocks Open in mode 4 but not in mode 128, although both modes ask the same
    // controller for routed commands.
    s.loveIntroTipShown = true;
    EXPECT_FALSE(MainActionValidator::canDoAction(s, 2, nullptr));
    s.showMode = 128;
    EXPECT_TRUE(MainActionValidator::canDoAction(s, 2, nullptr));
}

TEST(MainActionValidator, CloseOnTopAndHelpKeepTheirOwnRules)
{
    for (bool workable : {true, false}) {
        // One state is changed step by step, so the order of the checks matters: full screen stays
        // on from the second check, and the Close rules below are tested under it.
        MainActionState s;
        s.showMode = 4;
        s.appLaunched = s.mainWindowVisible = true;
        s.workable = workable;
        // Window on top: whenever not in full screen, also with a sheet.
        EXPECT_TRUE(MainActionValidator::canDoAction(s, 50, nullptr));
        s.fullScreen = true;
        EXPECT_FALSE(MainActionValidator::canDoAction(s, 50, nullptr));
        // Close: the main window key with a close button, or the options window key.
        s.mainWindowIsKey = true;
        EXPECT_TRUE(MainActionValidator::canDoAction(s, 3, nullptr));
        s.mainWindowClosable = false;
        EXPECT_FALSE(MainActionValidator::canDoAction(s, 3, nullptr));
        s.mainWindowIsKey = false;
        EXPECT_FALSE(MainActionValidator::canDoAction(s, 3, nullptr));
        // Close is allowed here although the main window is neither key nor closable.
        s.keyWindowIsOptions = true;
        EXPECT_TRUE(MainActionValidator::canDoAction(s, 3, nullptr));
        // These four follow workable alone; full screen and the key window, as left by the steps
        // above, do not matter.
        for (MainActionType t : {51, 52, 53, 54})
            EXPECT_EQ(MainActionValidator::canDoAction(s, t, nullptr), workable);
        // Numbers without a rule stay refused even when the callback would agree.
        for (MainActionType t : {0, 1, 55, 100})
            EXPECT_FALSE(MainActionValidator::canDoAction(s, t, [](qint64, MainActionType) { return true; }));
    }
}

TEST(MainActionValidator, OffersBatchRenameOnlyOutsideTheSandboxAndSharesWhereAServiceExists)
{
    for (bool sandboxed : {false, true}) {
        // Fresh for each pass, so the share types must be asked for both in and out of the
        // sandbox.
        QSet<qint64> askedShares;
        auto sharing = [&](qint64 shareType) {
            askedShares.insert(shareType);
            // Only share type 33 has a service, so of commands 22 to 29 just 25 may show.
            return shareType == 33;
        };
        for (MainActionType t = 0; t <= 54; ++t) {
            const bool shown = MainActionTable::canShowActionItem(t, sandboxed, sharing);
            if (t == 19)
                EXPECT_EQ(shown, !sandboxed);
            else if (t >= 22 && t <= 29)
                EXPECT_EQ(shown, t == 25) << t;
            else
                EXPECT_TRUE(shown) << t;
        }
        // One share type for each command from 22 to 29. A set ignores repeated questions but
        // fails on a missing or foreign type.
        EXPECT_EQ(askedShares, (QSet<qint64>{1, 3, 2, 33, 36, 37, 34, 35}));
    }
}

TEST(MainActionTable, ShareTypesMapBothWays)
{
    // Rows are {share type, command}. The two do not run in step: commands 23 and 24 belong to
    // types 3 and 2.
    const QList<QPair<qint64, MainActionType>> rows{{1, 22}, {3, 23}, {2, 24}, {33, 25},
                                                    {36, 26}, {37, 27}, {34, 28}, {35, 29}};
    for (const auto &r : rows) {
        EXPECT_EQ(MainActionTable::mainActionTypeForShareType(r.first), r.second);
        EXPECT_EQ(MainActionTable::shareTypeForMainActionType(r.second), r.first);
    }
    // 4 and 38 lie just past the used ranges 1 to 3 and 33 to 37; 0 means no command.
    EXPECT_EQ(MainActionTable::mainActionTypeForShareType(4), 0);
    EXPECT_EQ(MainActionTable::mainActionTypeForShareType(38), 0);
    // Asserted first because the next line dereferences the item.
    ASSERT_NE(MainActionTable::itemForAction("copy:"), nullptr);
    EXPECT_EQ(MainActionTable::itemForAction("copy:")->type, 7);
    // An action name without an entry gives nullptr, so a caller has to check before using the
    // result.
    EXPECT_EQ(MainActionTable::itemForAction("windowMiniaturizeMenuItemClicked:"), nullptr);
}

}
