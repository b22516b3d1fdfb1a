/*
 * Checks small helpers by their visible effects: guarded dictionary writes, colour clamping,
 * identity searches, operations that receive themselves, and delayed or main-thread blocks. The
 * tests stand alone except for g_logged, which the log sink fills and the dictionary test clears
 * first. Asynchronous cases are made repeatable by waiting on the queue, holding it with a gate,
 * moving a fake clock or pumping the event loop before results are read.
 */
#include "foundation/ArrayIdentity.h"
#include "foundation/CGColorRefWrapper.h"
#include "foundation/GuardedDictionary.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "platform/MainThread.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {
QStringList g_logged;
void captureLog(const QString &line) { g_logged << line; }
}

TEST(GuardedDictionary, MissingValueIsLoggedAndLeavesTheEntry)
{
    g_logged.clear();
    setGuardedDictionaryLogSink(captureLog);
    QVariantMap d{{"k", 1}};
    EXPECT_FALSE(setObjectEx(d, QVariant(), "k"));
    EXPECT_FALSE(setValueEx(d, QVariant(), "%s%n"));
    EXPECT_EQ(d, (QVariantMap{{"k", 1}}));
    // Each refused write logs two lines, the key and then the name of the call. The key "%s%n"
    // must come out unchanged, so it must not be used as a format string.
    EXPECT_EQ(g_logged, (QStringList{"k", "setObjectEx:forKey:", "%s%n", "setValueEx:forKey:"}));
    EXPECT_TRUE(setObjectEx(d, 2, "k"));
    EXPECT_EQ(d.value("k").toInt(), 2);
    setGuardedDictionaryLogSink(nullptr);
}

TEST(CGColorRefWrapper, NamedColoursAndClamping)
{
    EXPECT_EQ(CGColorRefWrapper::clearColor().CGColor(), QColor(0, 0, 0, 0));
    EXPECT_EQ(CGColorRefWrapper::whiteColor().CGColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(CGColorRefWrapper::colorWithCalibratedWhite(0.5, 1).CGColor().redF(),
              CGColorRefWrapper::colorWithCalibratedWhite(0.5, 1).CGColor().blueF());
    const QColor c = CGColorRefWrapper(2, -1, 0.5, 1).CGColor();
    EXPECT_FLOAT_EQ(c.redF(), 1);
    EXPECT_FLOAT_EQ(c.greenF(), 0);
}

TEST(ArrayIdentity, SameInstanceNotAnEqualOne)
{
    auto a = std::make_shared<QString>("x");
    auto b = std::make_shared<QString>("x");
    std::vector<std::shared_ptr<QString>> list{a};
    EXPECT_TRUE(containsObjectIdenticalTo(list, a));
    EXPECT_FALSE(containsObjectIdenticalTo(list, b)) << "equal but distinct";
    EXPECT_TRUE(containsAnyObjectsIdenticalTo(list, std::vector{b, a}));
    const std::vector<QString> values{"a", "b", "a"};
    // "c" is not found and adds no index; "a" gives only 0, although the same value is also at 2.
    EXPECT_EQ(indexesOfObjects(values, QStringList{"a", "c", "b"}), (std::vector<int>{0, 1}));
}

TEST(ZBBlockOperation, BlockReceivesItsOwnOperation)
{
    OperationQueue queue(2);
    std::atomic<ZBBlockOperation *> seen{nullptr};
    auto op = ZBBlockOperation::blockOperationWithBlock([&](ZBBlockOperation *self) { seen = self; });
    queue.addOperation(op);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(seen.load(), op.get());

    // Cancelled before it starts: the queue never calls the block.
    OperationQueue serial(1);
    std::atomic<bool> gate{false}, ran{false};
    // Occupies the serial queue's one slot until the gate opens, so the second operation is still
    // waiting when it is cancelled. Opening the gate before cancel() could let its block run.
    serial.addOperation([&](Operation &) { while (!gate) std::this_thread::yield(); });
    auto later = ZBBlockOperation::blockOperationWithBlock([&](ZBBlockOperation *) { ran = true; });
    serial.addOperation(later);
    later->cancel();
    gate = true;
    serial.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran);
}

TEST(ZBPerformSelectorWrapper, DelayedBlockRunsOnceAndKeepsTheWrapperAlive)
{
    FakeClock clock;
    int runs = 0;
    std::weak_ptr<ZBPerformSelectorWrapper> weak;
    {
        auto w = std::make_shared<ZBPerformSelectorWrapper>();
        weak = w;
        w->performWithBlock([&] { ++runs; }, 0.5);
    }
    EXPECT_FALSE(weak.expired()) << "the pending call keeps it";
    clock.advance(0.4);
    EXPECT_EQ(runs, 0);
    // The two advances add up to the 0.5 delay, so the block runs now and the finished call
    // releases the last reference to the wrapper.
    clock.advance(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(weak.expired());

    ZBPerformSelectorWrapper onStack;   // not shared: a copy goes along
    onStack.performWithBlock([&] { ++runs; }, 0);
    clock.runPending();
    EXPECT_EQ(runs, 2);
}

TEST(ZBPerformSelectorWrapper, WaitingFromTheMainThreadRunsAtOnceAndFromAWorkerOnMain)
{
    bool ran = false;
    std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock([&] { ran = true; }, true);
    EXPECT_TRUE(ran);

    std::atomic<bool> onMain{false}, done{false};
    std::thread worker([&] {
        std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock([&] { onMain = isMainThread(); }, true);
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // The worker is blocked until the main thread runs its block, so events are pumped before
    // join(); joining straight away would leave each thread waiting for the other.
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_TRUE(onMain);
}
