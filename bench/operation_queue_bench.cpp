// Throughput of the operation queue: many small operations, with and without
// dependencies, on queues of several widths; and the cost of cancel-all.
//   operation_queue_bench [operations]
#include "platform/OperationQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Runs three timed sections in turn, each on queues of its own, so no operations carry over from
// one measurement to the next.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that atoi can't parse gives 0, which is raised to 1, so the per-operation divisions
    // below never divide by zero.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    for (int width : {1, 2, 4, 8}) {
        OperationQueue queue(width);
        std::atomic<long> sum{0};
        QElapsedTimer t;
        // The clock covers adding the operations as well as running them.
        t.start();
        for (int i = 0; i < count; ++i)
            queue.addOperation([&sum, i](Operation &) { sum += i; });
        // The bodies hold a reference to sum, which is destroyed before queue, so they must finish
        // here.
        queue.waitUntilAllOperationsAreFinished();
        const double ms = t.nsecsElapsed() / 1e6;
        // For example, 250 ms for 100000 operations prints 2.50 us/op.
        std::printf("independent  width %d: %d ops in %8.1f ms (%6.2f us/op)\n", width, count, ms, ms * 1000 / count);
    }

    {
        OperationQueue queue(4);
        const int chain = std::min(count, 20000);
        std::shared_ptr<Operation> previous;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < chain; ++i) {
            auto op = std::make_shared<FunctionOperation>([](Operation &) {});
            // The first operation has no predecessor; later ones get their dependency before the
            // queue can start them.
            if (previous)
                op->addDependency(previous);
            queue.addOperation(op);
            previous = op;
        }
        queue.waitUntilAllOperationsAreFinished();
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("chain        width 4: %d ops in %8.1f ms (%6.2f us/op)\n", chain, ms, ms * 1000 / chain);
    }

    {
        OperationQueue queue(4);
        std::atomic<int> ran{0};
        for (int i = 0; i < count; ++i)
            queue.addOperation([&ran](Operation &) { ++ran; });
        // Started after the adds, so only cancelling and draining are timed; bodies may already
        // have run by now, and ran counts those too.
        QElapsedTimer t;
        t.start();
        queue.cancelAllOperations();
        queue.waitUntilAllOperationsAreFinished();
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("cancel-all   width 4: %d ops drained in %8.1f ms, %d bodies ran\n", count, ms, ran.load());
    }
    return 0;
}
