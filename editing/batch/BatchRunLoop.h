#pragma once
// The worker loop every batch job shares: the per-file step for each file in
// list order, failures collected, progress after every file done or failed,
// a stop at the first step that reports cancellation.
#include "kit/BatchOutput.h"

#include <QList>

#include <functional>

class Operation;

namespace BatchRunLoop {

// step(i) returns a BatchResult; progress(done) after each file done or failed.
// Failed indexes are handed out. Returns BatchResultCancelled when the
// operation was cancelled, else BatchResultDone.
BatchResult run(qsizetype count, const std::function<int(qsizetype index)> &step,
                const std::function<void(qsizetype done)> &progress, const Operation *operation,
                QList<qsizetype> *failedIndexes);

// The same with up to `width` files at a time (steps must be independent of
// each other's order). Progress counts finished files; after a cancel no new
// file starts and the loop returns BatchResultCancelled once the running
// steps ended.
BatchResult runParallel(qsizetype count, int width, const std::function<int(qsizetype index)> &step,
                        const std::function<void(qsizetype done)> &progress, const Operation *operation,
                        QList<qsizetype> *failedIndexes);

} // namespace BatchRunLoop
