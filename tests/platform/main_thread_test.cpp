/*
 * Checks where and when posted blocks run: inline if the main thread waits on itself, on the main
 * thread if a worker waits, and on a later event loop turn otherwise. The later turns come from
 * the processEvents loops, which give up after 5000 ms.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

TEST(MainThread, WaitingPerformOnTheMainThreadRunsInline)
{
    ASSERT_TRUE(isMainThread());
    bool ran = false;
    performOnMainThread([&] { ran = true; }, true);
    EXPECT_TRUE(ran);
}

TEST(MainThread, WaitingPerformFromAWorkerRunsOnTheMainThread)
{
    std::atomic<bool> onMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        performOnMainThread([&] { onMain = isMainThread(); }, true);
        returned = true;
    });
    QElapsedTimer t;
    t.start();
    // The worker's block needs this thread's event loop, so joining before pumping events would
    // leave both threads waiting.
    while (!returned && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(onMain);
}

TEST(MainThread, NonWaitingPerformAndDelayRunOnALaterTurnInPostingOrder)
{
    std::vector<int> order;
    performAfterDelay(0.02, [&] { order.push_back(3); });
    performAfterDelay(0, [&] { order.push_back(2); });
    performOnMainThread([&] { order.push_back(1); });
    EXPECT_TRUE(order.empty());
    QElapsedTimer t;
    t.start();
    while (order.size() < 3 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The 20 ms block was posted first but is due last; the other two keep posting order.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}
