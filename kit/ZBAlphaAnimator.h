#pragma once
// The alpha of a view, kept the way an animating layer keeps it: the target
// value (what the code set last, read back at once) apart from the shown value
// (what is painted while a fade runs). Fades run on Clock::current(); a fade of
// zero length still completes on the next turn of the event loop, and a fade
// replaced by a new one on the same view completes on the next turn as well.
//
// Shown alpha is applied by the view itself when it implements ZBAlphaTarget
// (views that paint through OpenGL do), by the window opacity for a top-level
// window, and otherwise by an opacity effect on the widget (removed at 1).
#include <QWidget>
#include <functional>

class ZBAlphaTarget {
public:
    virtual ~ZBAlphaTarget() = default;
    virtual void setShownAlphaValue(double alpha) = 0;
};

namespace ZBAlphaAnimator {

constexpr double kDefaultFadeDuration = 0.3;

// The target alpha (1 for a view that never had one set).
double alphaValue(const QWidget *view);
// The alpha shown now.
double shownAlphaValue(const QWidget *view);
// Sets both at once and cancels a running fade of the view (whose completion
// then runs on the next turn).
void setAlphaValue(QWidget *view, double alpha);

// Fades the view to alpha over duration seconds (linear); the target is set at
// once. completion runs once, after the fade or after it was replaced.
void animateAlpha(QWidget *view, double alpha, double duration, std::function<void()> completion);

bool isAnimating(const QWidget *view);

// Whether the view's own hidden flag is set (a child that was never explicitly
// hidden is not hidden, even before its window is shown).
bool isHiddenFlag(const QWidget *view);

}  // namespace ZBAlphaAnimator
