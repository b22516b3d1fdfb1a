#pragma once
// Operation queues in the manner the application expects of its platform:
// a width (operations at once), priorities (FIFO within a priority),
// dependencies, cancel-all that only sets flags, and waiting.
// An operation cancelled before it starts never runs its body and still
// releases its dependents (they run once it is finished).
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
public:
    enum Priority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

    Operation();
    virtual ~Operation();

    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    bool isExecuting() const;
    bool isFinished() const;
    bool isReady() const;   // every dependency finished

    void addDependency(const std::shared_ptr<Operation> &op);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    void setQueuePriority(int priority) { m_priority = priority; }
    int queuePriority() const { return m_priority; }

    void setName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }

    // Runs on the thread that finished the operation, after main().
    void setCompletionBlock(std::function<void()> block);

    void waitUntilFinished();

    // Runs the operation on the calling thread (what the queue does on its workers).
    void start();

protected:
    virtual void main() = 0;

private:
    friend class OperationQueue;
    void addDependent(const std::shared_ptr<Operation> &op);
    void finish();

    std::atomic<bool> m_cancelled{false};
    int m_priority = Normal;
    QString m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCv;
    enum class State { Pending, Executing, Finished } m_state = State::Pending;
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::vector<std::weak_ptr<Operation>> m_dependents;
    std::function<void()> m_completion;
    std::weak_ptr<OperationQueue> m_queueHint;
    OperationQueue *m_queue = nullptr;
    // Scheduling state, guarded by the queues' lock: the position in the queue
    // (the order added) and whether a worker took the operation.
    quint64 m_queueSeq = 0;
    bool m_queueTaken = false;
};

// An operation running a function (the function may look at the operation).
class FunctionOperation : public Operation {
public:
    explicit FunctionOperation(std::function<void(Operation &)> fn) : m_fn(std::move(fn)) {}
protected:
    void main() override { if (m_fn) m_fn(*this); }
private:
    std::function<void(Operation &)> m_fn;
};

class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrentOperationCount = 1);
    ~OperationQueue();   // cancels everything and waits for running operations
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    void addOperation(const std::shared_ptr<Operation> &op);
    std::shared_ptr<Operation> addOperation(std::function<void(Operation &)> fn, int priority = Operation::Normal);

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();
    // Waits at most this long; false when operations are still there.
    bool waitUntilAllOperationsAreFinished(std::chrono::milliseconds limit);

    // Operations added and not finished yet, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;

    // Test seam: called (on the adding thread) for every operation added.
    void setAddObserver(std::function<void(const std::shared_ptr<Operation> &)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Operation;
};
