#pragma once
// The arithmetic of the favorites view, without widgets: the order after a
// reordering drop, the favorites a command acts on, where the roll-over
// remove button goes, the zoom of a double click or a pinch, which commands
// the view allows, and what a share request needs first.
#include "kit/MainActionType.h"

#include <QList>
#include <QtGlobal>
#include <optional>

namespace FavoritesViewRules {

// The old positions in their new order after the favorites at `moved` were
// dropped before `destination` (a position of the list before the move):
// those before the destination, then the moved ones, then the rest, each in
// its old order. Positions outside the list are ignored.
QList<qsizetype> reorderedPositions(qsizetype count, const QList<qsizetype> &moved, qsizetype destination);

// The favorites a command acts on: the selection in position order, or every
// favorite when nothing is selected.
QList<qsizetype> targetPositions(qsizetype count, const QList<qsizetype> &selection);

// What the remove button does for a pointer position. `itemUnderPointer` is
// the favorite under the pointer, `onButton` whether the pointer is on the
// shown button, `coveredItem` the favorite the button covers now.
struct RollOver {
    bool show = false;          // the button shows after this step
    std::optional<qsizetype> item;   // the favorite it covers
    bool relayout = false;      // its frame is laid out again
};
RollOver rollOverFor(bool insideScrollView, std::optional<qsizetype> itemUnderPointer, bool onButton,
                     std::optional<qsizetype> coveredItem, bool buttonShown, bool fullRefresh);

constexpr double kMinZoom = 0.4;
constexpr double kMaxZoom = 1.0;
constexpr double kSmallZoom = 0.45;
// A double click: up to the target when it is above the slider's value, else down to 0.45.
double zoomToggle(double target, double sliderValue);
// A pinch multiplies the stored zoom by (1 + magnification), kept within 0.4 to 1.0.
double pinchZoom(double storedZoom, double magnification);

struct ActionState {
    bool introTipShown = false;
    qsizetype favoriteCount = 0;
    qsizetype selectedCount = 0;
};
bool canDoAction(const ActionState &state, MainActionType type);

// Before a share: 10 or more files for Twitter (3) are refused, GIFs for
// Facebook, Flickr or Twitter (1 to 3) need the user's yes.
enum class SharePrecheck { Share, OverLimit, AskForGif };
SharePrecheck sharePrecheck(qint64 shareType, qsizetype targetCount, bool anyGif);
constexpr qsizetype kTwitterLimit = 9;

}
