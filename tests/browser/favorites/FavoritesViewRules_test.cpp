// The favorites view's arithmetic: the order after a reordering drop, the
// favorites a command acts on, the remove button's moves, the double-click
// and pinch zoom, the commands of mode 8 and the checks before a share.
#include "browser/favorites/FavoritesViewRules.h"

#include <gtest/gtest.h>

using namespace FavoritesViewRules;

namespace {
// A letter names the old position, its place in the string the new one: "ACDBE" says that the
// favorite once at 1 now stands fourth. Letters keep the expected orders readable for lists of up
// to 26.
QString letters(const QList<qsizetype> &order)
{
    QString out;
    for (qsizetype i : order)
        out += QChar('A' + int(i));
    return out;
}
}

TEST(FavoritesReorder, MovedGroupGoesBeforeTheDestinationInItsOldOrder)
{
    // The destination counts gaps in the list as it was before the drop, not after the moved ones
    // are taken out. Moving 1 to 4 of five puts B before E, which was at 4, so B itself ends at
    // index 3.
    struct Case {
        qsizetype count;
        QList<qsizetype> moved;
        qsizetype destination;
        const char *expected;
    } cases[] = {
        {5, {1}, 4, "ACDBE"},       // B moved to 4
        {5, {3}, 1, "ADBCE"},       // D moved to 1
        {4, {1, 3}, 0, "BDAC"},     // B and D to the front
        {4, {1, 3}, 4, "ACBD"},     // B and D to the end
        {4, {3, 1}, 2, "ABDC"},     // unsorted positions keep the list's order: B D before C
        {4, {0}, 0, "ABCD"},        // onto itself
        {4, {0}, 1, "ABCD"},        // just after itself
        {3, {0, 1, 2}, 1, "ABC"},   // everything
        {3, {7}, 1, "ABC"},         // a position outside the list is ignored
        {3, {0}, 99, "BCA"},        // a destination past the end is the end
    };
    for (const Case &c : cases)
        EXPECT_EQ(letters(reorderedPositions(c.count, c.moved, c.destination)), QString::fromLatin1(c.expected))
            << "moved " << c.moved.size() << " to " << c.destination;
}

TEST(FavoritesTargets, SelectionInPositionOrderElseEveryFavorite)
{
    // The selection comes in as 3, 1 and goes out as 1, 3, so a command works in list order
    // whatever the order of selecting.
    EXPECT_EQ(targetPositions(5, {3, 1}), (QList<qsizetype>{1, 3}));
    EXPECT_EQ(targetPositions(5, {}), (QList<qsizetype>{0, 1, 2, 3, 4}));
    EXPECT_EQ(targetPositions(3, {2, 2, 9}), (QList<qsizetype>{2}));   // doubles and stale positions dropped
    // Stale positions have to be dropped before the test for an empty selection; tested first, {9}
    // would count as a selection and leave the command with no target.
    EXPECT_EQ(targetPositions(3, {9}), (QList<qsizetype>{0, 1, 2}));  // only stale: as if nothing were selected
    EXPECT_TRUE(targetPositions(0, {}).isEmpty());
}

TEST(FavoritesRollOver, ButtonFollowsThePointerAndStaysOnItsOwnOverhang)
{
    using O = std::optional<qsizetype>;
    // The first six values after the name are the input: pointer inside, favorite under it,
    // pointer on the button, favorite the button covers, button shown, full refresh. The last
    // three are the expected answer. A new layout is due when the favorite changes, the button was
    // hidden or the refresh is full; otherwise the button stays as it is.
    struct Case {
        const char *what;
        bool inside;
        O under;
        bool onButton;
        O covered;
        bool shown;
        bool full;
        bool show;
        O item;
        bool relayout;
    } cases[] = {
        {"outside the scroll view", false, 2, false, 2, true, false, false, {}, false},
        {"onto a favorite", true, 2, false, {}, false, false, true, 2, true},
        {"same favorite again", true, 2, false, 2, true, false, true, 2, false},
        {"to another favorite", true, 3, false, 2, true, false, true, 3, true},
        {"onto the button's overhang", true, {}, true, 2, true, false, true, 2, false},
        {"empty grid space", true, {}, false, 2, true, false, false, {}, false},
        {"full refresh re-lays the same one", true, 2, false, 2, true, true, true, 2, true},
        {"full refresh on the overhang hides", true, {}, true, 2, true, true, false, {}, false},
        {"same favorite but hidden", true, 2, false, 2, false, false, true, 2, true},
    };
    for (const Case &c : cases) {
        const RollOver r = rollOverFor(c.inside, c.under, c.onButton, c.covered, c.shown, c.full);
        EXPECT_EQ(r.show, c.show) << c.what;
        EXPECT_EQ(r.item, c.item) << c.what;
        // When the button is to be hidden there is nothing to lay out, so that answer is left
        // unchecked.
        if (c.show) {
            EXPECT_EQ(r.relayout, c.relayout) << c.what;
        }
    }
}

TEST(FavoritesZoom, DoubleClickTogglesAndPinchFactorsCompound)
{
    // At the first argument the zoom goes down to 0.45; from any smaller value tried here, even
    // 0.99, it goes back up to it.
    EXPECT_DOUBLE_EQ(zoomToggle(1.0, 1.0), 0.45);
    EXPECT_DOUBLE_EQ(zoomToggle(1.0, 0.45), 1.0);
    EXPECT_DOUBLE_EQ(zoomToggle(1.0, 0.99), 1.0);
    // The pinch amount is relative: 0.45 x 1.5 = 0.675, and the next step would give 0.675 x 1.5 =
    // 1.0125, which the cap turns into 1.0. Downwards, 0.45 x 0.5 = 0.225 ends at the floor of
    // 0.4.
    double z = pinchZoom(0.45, 0.5);
    EXPECT_DOUBLE_EQ(z, 0.675);
    EXPECT_DOUBLE_EQ(pinchZoom(z, 0.5), 1.0);    // capped
    EXPECT_DOUBLE_EQ(pinchZoom(0.45, -0.5), 0.4);   // floored
}

TEST(FavoritesCommands, TableOfModeEight)
{
    // The values are the tip flag, the number of favorites and the number selected.
    const ActionState none{false, 0, 0};
    const ActionState one{false, 1, 0};
    const ActionState five{false, 5, 0};
    const ActionState selected{false, 5, 2};
    const ActionState tip{true, 5, 2};
    // The rows fall into groups: enabled with one favorite or more, enabled with a selection, type
    // 10 even without favorites, 37 and 40 with five but not with one, and the last five types in
    // none of these states.
    struct Case {
        qint64 type;
        bool none, one, five, selected;
    } cases[] = {
        {4, false, true, true, true},   {19, false, true, true, true},  {21, false, true, true, true},
        {22, false, true, true, true},  {29, false, true, true, true},  {43, false, true, true, true},
        {5, false, false, false, true}, {6, false, false, false, true}, {7, false, false, false, true},
        {12, false, false, false, true}, {10, true, true, true, true},  {37, false, false, true, true},
        {40, false, false, true, true}, {8, false, false, false, false}, {11, false, false, false, false},
        {13, false, false, false, false}, {33, false, false, false, false}, {44, false, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(canDoAction(none, c.type), c.none) << c.type;
        EXPECT_EQ(canDoAction(one, c.type), c.one) << c.type;
        EXPECT_EQ(canDoAction(five, c.type), c.five) << c.type;
        EXPECT_EQ(canDoAction(selected, c.type), c.selected) << c.type;
        // The tip state has five favorites and two selected, so nothing but the tip can be the
        // reason; it disables type 10 too.
        EXPECT_FALSE(canDoAction(tip, c.type)) << "the tip disables " << c.type;
    }
}

TEST(FavoritesShare, TwitterLimitAndTheGifQuestion)
{
    // For type 3 nine files pass and ten do not. Type 33 has no such limit at fifty, and a GIF
    // raises the question for types 1 and 2 but not for 33.
    EXPECT_EQ(sharePrecheck(3, 10, false), SharePrecheck::OverLimit);
    EXPECT_EQ(sharePrecheck(3, 9, false), SharePrecheck::Share);
    EXPECT_EQ(sharePrecheck(3, 10, true), SharePrecheck::OverLimit);   // the limit comes first
    EXPECT_EQ(sharePrecheck(2, 2, true), SharePrecheck::AskForGif);
    EXPECT_EQ(sharePrecheck(1, 2, true), SharePrecheck::AskForGif);
    EXPECT_EQ(sharePrecheck(33, 2, true), SharePrecheck::Share);
    EXPECT_EQ(sharePrecheck(33, 50, false), SharePrecheck::Share);
}
