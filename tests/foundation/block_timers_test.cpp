/*
 * Drives a one-shot and a repeating timer mostly through a fake clock moved by hand, so that exact
 * run counts can be checked without waiting. The blocks write into locals of the test, which shows
 * what the timer reports while it is calling them. Much of the attention goes to re-entry: blocks
 * that restart or destroy their own timer, and end blocks that start a new run. The clock is
 * declared before the timer so that it outlives it; the last test reverses this on purpose.
 */
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBBlockTimer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

TEST(ZBBlockTimer, RunsOnceAndSeesItselfStoppedWithItsUserInfo)
{
    FakeClock clock;
    ZBBlockTimer timer;
    int runs = 0;
    // Starts as true so that the false expected later can come from the block alone.
    bool runningInside = true;
    QVariantMap infoInside;
    timer.start(0.5, [&] {
        ++runs;
        runningInside = timer.isTimerRunning();
        infoInside = timer.userInfo();
    }, {{"k", 7}});
    EXPECT_TRUE(timer.isTimerRunning());
    // The clock stops just short of the interval and then passes it, 0.49 + 0.02 = 0.51, which
    // avoids relying on an exact hit at 0.5.
    clock.advance(0.49);
    EXPECT_EQ(runs, 0);
    clock.advance(0.02);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(runningInside);
    EXPECT_EQ(infoInside.value("k").toInt(), 7);
    EXPECT_TRUE(timer.userInfo().isEmpty()) << "cleared after the block";
    timer.stop();   // after the run: nothing
    clock.advance(5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
}

TEST(ZBBlockTimer, RestartWithinTheIntervalRunsOnlyTheSecondBlockOnce)
{
    FakeClock clock;
    ZBBlockTimer timer;
    int first = 0, second = 0;
    timer.start(0.5, [&] { ++first; });
    clock.advance(0.3);
    timer.start(0.5, [&] { ++second; });
    // Now 0.6 after the first start but 0.3 after the second, so a first run left alive would
    // already have fired.
    clock.advance(0.3);
    EXPECT_EQ(first + second, 0) << "the restart counts from its own start";
    clock.advance(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(ZBBlockTimer, StopBeforeTheRunNeverCallsTheBlock)
{
    FakeClock clock;
    ZBBlockTimer timer;
    int runs = 0;
    timer.start(0.1, [&] { ++runs; }, {{"a", 1}});
    timer.stop();
    EXPECT_FALSE(timer.isTimerRunning());
    EXPECT_TRUE(timer.userInfo().isEmpty());
    clock.advance(1);
    EXPECT_EQ(runs, 0);
}

TEST(ZBBlockTimer, BlockThatRestartsItsTimerKeepsTheNewRun)
{
    FakeClock clock;
    ZBBlockTimer timer;
    int runs = 0;
    // std::function gives the block a name it can pass to start again; a plain lambda held in auto
    // could not refer to itself.
    std::function<void()> block = [&] {
        if (++runs < 3)
            timer.start(0.1, block, {{"run", runs + 1}});
    };
    timer.start(0.1, block, {{"run", 1}});
    clock.advance(0.1);
    EXPECT_TRUE(timer.isTimerRunning());
    // The first run put in runs + 1 = 2. Clearing the user info after the block must not wipe what
    // a restart inside it has just set.
    EXPECT_EQ(timer.userInfo().value("run").toInt(), 2);
    clock.advance(1);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(timer.isTimerRunning());
}

TEST(ZBBlockTimer, BlockThatDestroysItsTimerIsSafe)
{
    FakeClock clock;
    auto timer = std::make_unique<ZBBlockTimer>();
    bool ran = false;
    timer->start(0.1, [&] {
        // The timer is destroyed in the middle of its own call. The next line still writes through
        // a capture, so the block must not die with the timer.
        timer.reset();
        ran = true;   // the block's captures are still alive here
    }, {{"x", 1}});
    clock.advance(1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(timer, nullptr);
}

namespace {
// Counts the calls of the three blocks and keeps the cancelled argument of each end call in order.
struct RepeatLog {
    int begins = 0, ticks = 0, ends = 0;
    std::vector<bool> endArgs;
    std::vector<QString> order;
};
}

TEST(ZBBlockRepeatTimer, RepeatBlockStopsOnTheThirdTick)
{
    FakeClock clock;
    ZBBlockRepeatTimer timer;
    RepeatLog log;
    // This flag and the map below start with the opposite of what is expected, so the begin block
    // must really overwrite them.
    bool runningInBegin = true;
    QVariantMap infoInBegin{{"x", 1}}, infoInEnd;
    timer.start(1.0 / 60, [&] {
        ++log.begins;
        runningInBegin = timer.isTimerRunning();
        infoInBegin = timer.userInfo();
    }, [&](bool *stop) {
        if (++log.ticks == 3)
            *stop = true;
    }, [&](bool cancelled) {
        ++log.ends;
        log.endArgs.push_back(cancelled);
        infoInEnd = timer.userInfo();
    }, {{"k", "v"}});
    EXPECT_EQ(log.begins, 1) << "the begin block runs during the start";
    EXPECT_FALSE(runningInBegin);
    EXPECT_TRUE(infoInBegin.isEmpty());
    EXPECT_TRUE(timer.isTimerRunning());
    clock.advance(1.0 / 120);
    EXPECT_EQ(log.ticks, 0) << "the first tick comes one interval after the start";
    // A second has room for about sixty ticks at this interval; the stop flag set in the third
    // must prevent the rest.
    clock.advance(1);
    EXPECT_EQ(log.ticks, 3);
    // Ending through the stop flag is not a cancellation, so the end block gets false. It can
    // still read the user info, which is cleared afterwards.
    EXPECT_EQ(log.endArgs, std::vector<bool>{false});
    EXPECT_EQ(infoInEnd.value("k").toString(), "v");
    EXPECT_FALSE(timer.isTimerRunning());
    EXPECT_TRUE(timer.userInfo().isEmpty());
    timer.stop();   // idle: nothing
    EXPECT_EQ(log.ends, 1);
}

TEST(ZBBlockRepeatTimer, StopAndRestartEndTheRunningTimerCancelled)
{
    FakeClock clock;
    ZBBlockRepeatTimer timer;
    std::vector<QString> order;
    // The name is copied into each block, because the blocks run after startRun has returned.
    auto startRun = [&](const QString &name) {
        timer.start(0.1, [&order, name] { order.push_back("begin " + name); },
                    [&order, name](bool *) { order.push_back("tick " + name); },
                    [&order, name](bool cancelled) { order.push_back(QString("end %1 %2").arg(name).arg(cancelled)); });
    };
    startRun("a");
    // Run a ticks at 0.1 and is replaced at 0.15, before its second tick; b then ticks once, 0.1
    // after its own start.
    clock.advance(0.15);
    startRun("b");   // the old end block (true) before the new begin block
    clock.advance(0.1);
    timer.stop();
    // The second stop finds the timer idle and must not add another end entry. A cancelled end is
    // logged as 1.
    timer.stop();
    clock.advance(1);
    EXPECT_EQ(order, (std::vector<QString>{"begin a", "tick a", "end a 1", "begin b", "tick b", "end b 1"}));
}

TEST(ZBBlockRepeatTimer, IdleStopCallsNothingAndEndBlockMayRestart)
{
    FakeClock clock;
    ZBBlockRepeatTimer timer;
    timer.stop();
    timer.endTimer(false);
    EXPECT_FALSE(timer.isTimerRunning());

    int secondTicks = 0;
    // The begin block may be null. The first tick ends this run, and its end block starts the
    // second one from inside that ending.
    timer.start(0.1, nullptr, [](bool *stop) { *stop = true; }, [&](bool) {
        // Restarting from the end block: the new run must survive the end of the old one.
        timer.start(0.1, nullptr, [&](bool *) { ++secondTicks; }, nullptr, {{"second", true}});
    });
    clock.advance(0.1);
    EXPECT_TRUE(timer.isTimerRunning());
    EXPECT_TRUE(timer.userInfo().value("second").toBool());
    // The second run began on the tick at 0.1, so another 0.35 covers its ticks after 0.1, 0.2 and
    // 0.3.
    clock.advance(0.35);
    EXPECT_EQ(secondTicks, 3);
}

TEST(ZBBlockRepeatTimer, StartWhileTheEndBlockRestartsOnCancelKeepsOneClockTimer)
{
    FakeClock clock;
    std::vector<QString> ticks;
    {
        // An inner scope destroys the timer while the clock still exists, so the clock can then be
        // asked for leftovers.
        ZBBlockRepeatTimer timer;
        std::function<void(const QString &)> run = [&](const QString &name) {
            timer.start(0.1, nullptr, [&ticks, name](bool *) { ticks.push_back(name); }, [&](bool cancelled) {
                if (cancelled)
                    run("restarted by " + name);   // an end block that comes back on cancel
            });
        };
        run("a");
        clock.advance(0.15);
        EXPECT_EQ(clock.pendingTimerCount(), 1);
        run("b");   // a's end block restarts the timer inside this start
        EXPECT_EQ(clock.pendingTimerCount(), 1) << "the run started by the end block is not left ticking";
        ticks.clear();
        clock.advance(0.3);
        EXPECT_EQ(ticks, (std::vector<QString>{"b", "b", "b"})) << "once per interval, the newest run only";
        // Passing false keeps the end block from restarting, which leaves the clock with no timer
        // at all.
        timer.endTimer(false);   // ends without the restart (not cancelled)
        EXPECT_EQ(clock.pendingTimerCount(), 0);
        run("c");
        run("d");
        EXPECT_EQ(clock.pendingTimerCount(), 1);
    }
    EXPECT_EQ(clock.pendingTimerCount(), 0) << "no clock timer outlives the destroyed timer";
    ticks.clear();
    clock.advance(1);
    EXPECT_TRUE(ticks.empty());
}

TEST(ZBBlockRepeatTimer, TicksOnTheRealEventLoop)
{
    ZBBlockRepeatTimer timer;
    int ticks = 0;
    bool ended = false;
    // The flag becomes true when the incremented count reaches 3 and is written as false before
    // that.
    timer.start(0.005, nullptr, [&](bool *stop) { *stop = ++ticks == 3; }, [&](bool cancelled) { ended = !cancelled; });
    QElapsedTimer t;
    t.start();
    // The limit turns a timer that never ends into a failed check instead of a hang; three ticks
    // need about 15 ms.
    while (!ended && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ticks, 3);
}

TEST(BlockTimers, TimersThatOutliveTheirFakeClockStopSafely)
{
    // Both timers are declared outside the scope of the clock, so it is destroyed while they are
    // still running.
    ZBBlockTimer once;
    ZBBlockRepeatTimer repeat;
    bool ended = false;
    {
        FakeClock clock;
        once.start(1, [] {});
        repeat.start(1, nullptr, [](bool *) {}, [&](bool) { ended = true; });
    }
    // Stopping now must work without the clock that started the runs, and the end block must have
    // been called by the time both stops are done.
    once.stop();
    repeat.stop();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(once.isTimerRunning());
    EXPECT_FALSE(repeat.isTimerRunning());
}
