#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <thread>

namespace {
// The thread that loaded the program, for the rare use before an application object exists.
const std::thread::id g_startThread = std::this_thread::get_id();
}

bool isMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_startThread;
}

void performOnMainThread(std::function<void()> fn, bool wait)
{
    if (!fn)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // No run loop to hand the work to: run it here rather than lose it.
        fn();
        return;
    }
    if (wait && isMainThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void performAfterDelay(double seconds, std::function<void()> fn)
{
    if (!fn)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!isMainThread()) {
        performOnMainThread([seconds, fn = std::move(fn)]() mutable { performAfterDelay(seconds, std::move(fn)); });
        return;
    }
    double ms = seconds * 1000.0;
    if (!(ms > 0))   // also catches NaN
        ms = 0;
    if (ms > 2e9)
        ms = 2e9;
    QTimer::singleShot(int(std::lround(ms)), Qt::PreciseTimer, app, std::move(fn));
}
