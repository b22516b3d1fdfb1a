/*
 * Exercises the operation queue's scheduling rules: width, priority, dependencies, cancellation,
 * waiting and destruction. Most tests first hold a worker busy with a gate or a loop, set up the
 * state under test, then release it and wait for the queue to drain before checking. Bodies run on
 * other threads, so what they share with the test is atomic or guarded by a mutex.
 */
#include "platform/OperationQueue.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Spins until cond holds or about five seconds passed.
template <class F>
bool eventually(F cond)
{
    // The time limit makes a condition that never comes true end in a false result instead of a
    // hung test run.
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 5000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

TEST(OperationQueue, CancelledBeforeStartNeverRunsButReleasesDependents)
{
    OperationQueue queue(1);
    std::atomic<bool> gate{false};
    std::atomic<bool> bodyRan{false};
    std::atomic<bool> dependentRan{false};

    // This body fills the single slot until the gate opens, so the victim cannot start before it
    // is cancelled.
    auto blocker = queue.addOperation([&](Operation &) { eventually([&] { return gate.load(); }); });
    auto victim = std::make_shared<FunctionOperation>([&](Operation &) { bodyRan = true; });
    auto dependent = std::make_shared<FunctionOperation>([&](Operation &) { dependentRan = true; });
    dependent->addDependency(victim);
    queue.addOperation(victim);
    queue.addOperation(dependent);

    victim->cancel();
    gate = true;
    // Draining also proves the release: the dependent counts as unfinished, so this would not
    // return if the cancelled victim still held it back.
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_FALSE(bodyRan);
    EXPECT_TRUE(victim->isFinished());
    EXPECT_TRUE(dependentRan);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, CancelledDependencyInAnotherQueueReleasesDependent)
{
    OperationQueue a(1), b(2);
    std::atomic<bool> ran{false};
    auto first = std::make_shared<FunctionOperation>([](Operation &) {});
    auto second = std::make_shared<FunctionOperation>([&](Operation &) { ran = true; });
    second->addDependency(first);
    b.addOperation(second);
    // Gives queue b time to start the dependent wrongly; its dependency is in no queue at this
    // point.
    QThread::msleep(20);
    EXPECT_FALSE(ran) << "a dependent must wait for its dependency";
    first->cancel();
    // The cancelled operation still has to go through a queue here, which finishes it without
    // needing its body, and that lets b's operation go.
    a.addOperation(first);
    b.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran);
}

TEST(OperationQueue, DependencyChainRunsInOrderOnAWideQueue)
{
    OperationQueue queue(4);
    std::mutex m;
    std::vector<int> order;
    std::vector<std::shared_ptr<Operation>> ops;
    for (int i = 0; i < 6; ++i) {
        // The index is copied because the loop variable has moved on by the time the body runs.
        auto op = std::make_shared<FunctionOperation>([&, i](Operation &) {
            // The pause widens the window in which a later operation on another of the four
            // workers could overtake this one.
            QThread::msleep(2);
            std::lock_guard lk(m);
            order.push_back(i);
        });
        // The new operation is not in the list yet, so back() is the previous one: 1 waits for 0,
        // 2 for 1, and so on up to 5.
        if (i > 0)
            op->addDependency(ops.back());
        ops.push_back(op);
    }
    // Added last-first, so only the dependencies keep the order.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        queue.addOperation(*it);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(OperationQueue, CancelAllWhileRunningLeavesNothingRunning)
{
    OperationQueue queue(4);
    std::atomic<int> running{0}, maxRunning{0}, started{0}, completions{0};
    for (int i = 0; i < 8; ++i) {
        auto op = std::make_shared<FunctionOperation>([&](Operation &self) {
            ++started;
            int now = ++running;
            int prev = maxRunning.load();
            // Raises the maximum without a lock. A failed exchange reloads prev, so with now 2 and
            // another thread having just stored 3, prev becomes 3 and the loop ends without
            // lowering the value.
            while (now > prev && !maxRunning.compare_exchange_weak(prev, now)) {}
            // Work in steps, checking the flag between them, as every operation does.
            while (!self.isCancelled())
                QThread::msleep(1);
            --running;
        });
        op->setCompletionBlock([&] { ++completions; });
        queue.addOperation(op);
    }
    // Cancelling earlier could catch some of the first four before they start, and the count of
    // started bodies would then fall short of 4.
    ASSERT_TRUE(eventually([&] { return running.load() == 4; }));
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(running.load(), 0);
    EXPECT_EQ(maxRunning.load(), 4) << "the width bounds how many run at once";
    EXPECT_EQ(started.load(), 4) << "the four waiting operations were cancelled before they started";
    // Four bodies that ran plus four operations that never started make 8 completion blocks.
    EXPECT_EQ(completions.load(), 8) << "cancelled operations still finish";
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, PriorityThenFifoOnASerialQueue)
{
    OperationQueue queue(1);
    std::atomic<bool> gate{false};
    std::mutex m;
    std::vector<QString> order;
    // Holds the only slot until all four named operations are queued; otherwise low1 could start
    // before normal1 has been added.
    queue.addOperation([&](Operation &) { eventually([&] { return gate.load(); }); });
    auto add = [&](const QString &name, int prio) {
        // The name is copied because the reference parameter ends with the call to add, while the
        // body runs later.
        queue.addOperation([&, name](Operation &) {
            std::lock_guard lk(m);
            order.push_back(name);
        }, prio);
    };
    add("low1", Operation::Low);
    add("normal1", Operation::Normal);
    add("low2", Operation::Low);
    add("normal2", Operation::Normal);
    gate = true;
    queue.waitUntilAllOperationsAreFinished();
    // Normal goes before Low, and within one priority the order of adding decides.
    EXPECT_EQ(order, (std::vector<QString>{"normal1", "normal2", "low1", "low2"}));
}

TEST(OperationQueue, DestructorCancelsPendingAndWaitsForRunning)
{
    std::atomic<bool> pendingRan{false};
    std::atomic<bool> runningDone{false};
    // Declared outside the block, like the flags, so that the operation can still be asked for its
    // state after the queue is gone.
    std::shared_ptr<Operation> pending;
    {
        OperationQueue queue(1);
        queue.addOperation([&](Operation &self) {
            // Ends on cancellation alone, so the destructor has to cancel the running operation as
            // well as wait for it.
            while (!self.isCancelled())
                QThread::msleep(1);
            runningDone = true;
        });
        pending = queue.addOperation([&](Operation &) { pendingRan = true; });
        // The first operation must be inside its body before the queue is destroyed, or it could
        // be cancelled unstarted and runningDone would stay false.
        ASSERT_TRUE(eventually([&] { return queue.operations().front()->isExecuting(); }));
    }
    EXPECT_TRUE(runningDone);
    EXPECT_FALSE(pendingRan);
    EXPECT_TRUE(pending->isFinished());
}

TEST(OperationQueue, ThrowingBodyStillFinishes)
{
    OperationQueue queue(1);
    // The exception must stay inside the operation: leaving a thread's function would terminate
    // the process.
    auto op = queue.addOperation([](Operation &) { throw std::runtime_error("boom"); });
    std::atomic<bool> after{false};
    auto next = std::make_shared<FunctionOperation>([&](Operation &) { after = true; });
    next->addDependency(op);
    queue.addOperation(next);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(op->isFinished());
    EXPECT_TRUE(after);
}

TEST(OperationQueue, AddObserverSeesEveryOperationAndAnOperationRunsOnce)
{
    OperationQueue queue(2);
    std::vector<std::shared_ptr<Operation>> seen;
    queue.setAddObserver([&](const std::shared_ptr<Operation> &op) { seen.push_back(op); });
    std::atomic<int> runs{0};
    auto op = std::make_shared<FunctionOperation>([&](Operation &) { ++runs; });
    queue.addOperation(op);
    queue.waitUntilAllOperationsAreFinished();
    queue.addOperation(op);   // finished: not run again
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs.load(), 1);
    // The second add of the finished operation is not reported to the observer either, so the list
    // holds one entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), op);
}

TEST(OperationQueue, WaitingOperationDoesNotHoldBackReadyOnes)
{
    OperationQueue queue(1);
    std::mutex m;
    std::vector<QString> order;
    auto log = [&](const QString &name) {
        std::lock_guard lk(m);
        order.push_back(name);
    };
    auto external = std::make_shared<FunctionOperation>([&](Operation &) { log("external"); });
    auto waiting = std::make_shared<FunctionOperation>([&](Operation &) { log("waiting"); });
    // High priority puts this one ahead of "low", so the only thing that can let "low" go first is
    // the unfinished dependency.
    waiting->setQueuePriority(Operation::High);
    waiting->addDependency(external);   // not in any queue yet
    queue.addOperation(waiting);
    queue.addOperation([&](Operation &) { log("low"); }, Operation::Low);
    // A count of 1 means "low" has finished and the blocked operation remains.
    ASSERT_TRUE(eventually([&] { return queue.operationCount() == 1; }));
    external->start();   // run by hand on this thread: releases the waiting one
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<QString>{"low", "external", "waiting"}));
}

TEST(OperationQueue, ABoundedWaitReturnsWhileAnOperationIsHeldAndTrueOnceItEnds)
{
    OperationQueue queue(2);
    std::atomic<bool> release{false};
    queue.addOperation([&](Operation &) {
        while (!release.load())
            QThread::msleep(1);
    });
    // A non-fatal check matters here: leaving the test at this point would skip the release, and
    // the body ignores cancellation, so the queue's destructor would wait for it without end.
    EXPECT_FALSE(queue.waitUntilAllOperationsAreFinished(std::chrono::milliseconds(50)));
    release = true;
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished(std::chrono::seconds(5)));
    EXPECT_EQ(queue.operationCount(), 0);
}
