#pragma once
// The small arithmetic of moving between files: the auto-repeat timing
// curve, page steps of the photo bin's width, and the window title.
#include <QString>
#include <QtGlobal>

namespace NavStepPolicy {

// Delay before the first auto-repeat step after the key went down.
inline constexpr double kAutoNavFirstDelay = 0.2;
// Auto-repeat ends this long after the last key-down.
inline constexpr double kAutoNavDelayEnd = 0.15;

// The delay before the next auto-repeat step, t seconds after auto-repeat
// began: 0.02 x (1 + (5 / (t + 1.7))^2), falling towards 0.02 s.
double autoNavInterval(double secondsSinceBegin);

// Page up or down by the wholly visible photo bin items less one, clamped to the list.
qsizetype pageStepIndex(qsizetype current, qsizetype count, qsizetype wholeVisibleItems, bool up);

// "name" for a one-file list, else "name ( i of n )" with i counted from 1.
QString windowTitle(const QString &fileName, qsizetype index, qsizetype count);

} // namespace NavStepPolicy
