/*
 * Keeps two alpha values on each widget as dynamic properties, the target and the shown one, and
 * moves the shown one along with timed fades. animateAlpha() enters a Fade in a table keyed by
 * view and starts its timer; tick() works out the value for the elapsed time and hands it to
 * applyShown(), which picks how to paint it. setAlphaValue() and animateAlpha() both call
 * stopFade() first, so a view has at most one fade in the table.
 */
#include "kit/ZBAlphaAnimator.h"

#include "platform/Clock.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <memory>

namespace {

const char *const kTargetProperty = "vitrineAlphaTarget";
const char *const kShownProperty = "vitrineAlphaShown";
const char *const kWatchedProperty = "vitrineAlphaWatched";

void stopFade(const QWidget *view);
const char *const kEffectName = "vitrineAlphaEffect";

// Shared between the table and the timer's callback. A timer of 0 means that none is running.
struct Fade {
    QPointer<QWidget> view;
    double from = 1;
    double to = 1;
    double start = 0;
    double duration = 0;
    // The clock that started the timer, kept because the timer has to be stopped on that same
    // clock.
    Clock *clock = nullptr;
    Clock::TimerId timer = 0;
    std::function<void()> completion;
};

QHash<const QWidget *, std::shared_ptr<Fade>> &fades()
{
    static QHash<const QWidget *, std::shared_ptr<Fade>> table;
    return table;
}

void applyShown(QWidget *view, double alpha);
void watchView(QWidget *view);

// Records the alpha before choosing the means, so shownAlphaValue() and the parent watcher can
// read it back whichever branch paints it.
void applyShown(QWidget *view, double alpha)
{
    watchView(view);
    view->setProperty(kShownProperty, alpha);
    if (auto *target = dynamic_cast<ZBAlphaTarget *>(view)) {
        target->setShownAlphaValue(alpha);
        return;
    }
    if (view->isWindow()) {
        view->setWindowOpacity(alpha);
        // An effect left from the time the view was a child would dim the window a second time.
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
            effect && effect->objectName() == QLatin1String(kEffectName))
            view->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    // The object name marks effects created here; an effect with another name is neither changed
    // nor removed.
    const bool ours = effect && effect->objectName() == QLatin1String(kEffectName);
    if (alpha >= 1.0) {
        if (ours)
            view->setGraphicsEffect(nullptr);
        return;
    }
    if (!ours) {
        if (view->graphicsEffect())
            return;  // the view carries an effect of its own; leave it alone
        effect = new QGraphicsOpacityEffect(view);
        effect->setObjectName(QLatin1String(kEffectName));
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(alpha, 0.0, 1.0));
}

// Applies the shown alpha again when a view becomes or stops being a window,
// since the two are shown by different means.
class ParentWatcher : public QObject {
public:
    static ParentWatcher &instance()
    {
        static ParentWatcher *watcher = new ParentWatcher;
        return *watcher;
    }
    void watch(QWidget *view)
    {
        if (view->property(kWatchedProperty).toBool())
            return;
        view->setProperty(kWatchedProperty, true);
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event arrives after the parent has changed, so isWindow() in applyShown() already
        // gives the new state.
        if (event->type() == QEvent::ParentChange) {
            auto *view = static_cast<QWidget *>(watched);
            const QVariant shown = view->property(kShownProperty);
            if (shown.isValid()) {
                if (view->windowOpacity() < 1.0 && !view->isWindow())
                    view->setWindowOpacity(1.0);
                applyShown(view, shown.toDouble());
            }
        }
        return false;
    }
};

void watchView(QWidget *view)
{
    if (view->property(kWatchedProperty).toBool())
        return;
    ParentWatcher::instance().watch(view);
    // destroyed is emitted when the widget part is already gone, so the pointer serves only as a
    // table key and must not be dereferenced. Dropping the entry also keeps a later widget at the
    // same address from inheriting the fade.
    const QWidget *key = view;
    QObject::connect(view, &QObject::destroyed, [key] { stopFade(key); });
}

// Completes a fade on the next turn of the event loop.
void completeLater(const std::shared_ptr<Fade> &fade)
{
    if (!fade->completion)
        return;
    // Taking the completion out of the fade makes sure it runs once. The explicit null is needed
    // because a moved-from std::function has an unspecified value.
    auto completion = std::move(fade->completion);
    fade->completion = nullptr;
    Clock &clock = Clock::current();
    clock.startTimer(0, false, [completion] { completion(); });
}

// Leaves the shown alpha where the fade had brought it. The completion is deferred, so it can't
// run in the middle of the caller's own change.
void stopFade(const QWidget *view)
{
    auto it = fades().find(view);
    if (it == fades().end())
        return;
    std::shared_ptr<Fade> fade = *it;
    fades().erase(it);
    if (fade->timer)
        fade->clock->stopTimer(fade->timer);
    fade->timer = 0;
    completeLater(fade);
}

// Example: a fade from 1 to 0 over 0.3 s has fraction 1/3 after 0.1 s and shows about 0.67. The
// value depends on elapsed time, not on the number of ticks, so late ticks don't stretch the fade.
void tick(const std::shared_ptr<Fade> &fade)
{
    QWidget *view = fade->view;
    if (!view) {
        // The view went away: end the fade.
        if (fade->timer)
            fade->clock->stopTimer(fade->timer);
        fade->timer = 0;
        // The view pointer is null by now and can't be used as a key, so the entry is found by its
        // value.
        for (auto it = fades().begin(); it != fades().end();) {
            if (*it == fade)
                it = fades().erase(it);
            else
                ++it;
        }
        if (auto completion = std::move(fade->completion))
            completion();
        return;
    }
    const double elapsed = fade->clock->now() - fade->start;
    const double fraction = fade->duration > 0 ? elapsed / fade->duration : 1.0;
    // The small tolerance lets a tick that falls short of the end only by rounding finish the
    // fade.
    if (fraction < 1.0 - 1e-9) {
        applyShown(view, fade->from + (fade->to - fade->from) * std::max(0.0, fraction));
        return;
    }
    applyShown(view, fade->to);
    fade->clock->stopTimer(fade->timer);
    fade->timer = 0;
    // Removed before the completion runs, so the completion finds isAnimating() false and may
    // start a new fade on the same view.
    fades().remove(view);
    if (auto completion = std::move(fade->completion))
        completion();
}

}  // namespace

namespace ZBAlphaAnimator {

double alphaValue(const QWidget *view)
{
    if (!view)
        return 0;
    const QVariant v = view->property(kTargetProperty);
    return v.isValid() ? v.toDouble() : 1.0;
}

double shownAlphaValue(const QWidget *view)
{
    if (!view)
        return 0;
    const QVariant v = view->property(kShownProperty);
    return v.isValid() ? v.toDouble() : alphaValue(view);
}

void setAlphaValue(QWidget *view, double alpha)
{
    if (!view)
        return;
    stopFade(view);
    view->setProperty(kTargetProperty, alpha);
    applyShown(view, alpha);
}

void animateAlpha(QWidget *view, double alpha, double duration, std::function<void()> completion)
{
    if (!view) {
        if (completion)
            Clock::current().startTimer(0, false, std::move(completion));
        return;
    }
    // Must come before shownAlphaValue() is read: a fade replaced when it shows 0.4 is followed by
    // one that starts at 0.4, without a jump.
    stopFade(view);
    auto fade = std::make_shared<Fade>();
    fade->view = view;
    fade->from = shownAlphaValue(view);
    fade->to = alpha;
    fade->clock = &Clock::current();
    fade->start = fade->clock->now();
    fade->duration = duration > 0 ? duration : 0;
    fade->completion = std::move(completion);
    view->setProperty(kTargetProperty, alpha);
    fades().insert(view, fade);
    if (fade->duration == 0) {
        // Shown at once; the completion still waits for the next turn.
        applyShown(view, alpha);
        // The entry stays in the table until this fires, so isAnimating() is true until then.
        // tick() takes a duration of 0 as fraction 1 and finishes.
        fade->timer = fade->clock->startTimer(0, false, [fade] { tick(fade); });
        return;
    }
    fade->timer = fade->clock->startTimer(1.0 / 60.0, true, [fade] { tick(fade); });
}

bool isAnimating(const QWidget *view)
{
    return fades().contains(view);
}

// Qt also reports a new child as hidden before anything was shown, so a child counts only after an
// explicit show or hide call. A window counts whenever it is hidden.
bool isHiddenFlag(const QWidget *view)
{
    if (!view || !view->isHidden())
        return false;
    return view->isWindow() || view->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

}  // namespace ZBAlphaAnimator
