/*
 * Pure functions with no state between calls: the controller passes in elapsed time, indexes and
 * counts and acts on the answer.
 */
#include "viewer/navigate/NavStepPolicy.h"

#include <algorithm>

namespace NavStepPolicy {

double autoNavInterval(double secondsSinceBegin)
{
    const double t = std::max(0.0, secondsSinceBegin);
    // At t = 0, r is 2.94 and the delay about 0.19 s; at t = 3.3, r is 1 and the delay 0.04 s.
    const double r = 5.0 / (t + 1.7);
    return 0.02 * (1.0 + r * r);
}

qsizetype pageStepIndex(qsizetype current, qsizetype count, qsizetype wholeVisibleItems, bool up)
{
    if (count <= 0)
        return 0;
    // Pages overlap by one item: with 5 whole items a page moves by 4.
    const qsizetype s = wholeVisibleItems > 0 ? wholeVisibleItems - 1 : 0;
    if (up)
        return current < s ? 0 : current - s;
    return current + s > count - 1 ? count - 1 : current + s;
}

QString windowTitle(const QString &fileName, qsizetype index, qsizetype count)
{
    if (count == 1)
        return fileName;
    // Built by concatenation: a file name is never a format.
    return fileName + QStringLiteral(" ( ") + QString::number(index + 1) + QStringLiteral(" of ")
        + QString::number(count) + QStringLiteral(" )");
}

} // namespace NavStepPolicy
