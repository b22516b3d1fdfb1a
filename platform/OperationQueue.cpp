#include "OperationQueue.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <set>
#include <thread>

namespace {
// One lock for the scheduling state of every queue: which operations a queue
// holds, which are taken by a worker, and which queue an operation is in.
// Lock order: this lock before any operation's own mutex.
std::mutex g_sched;

constexpr auto kIdleWorkerLifetime = std::chrono::seconds(5);
}

struct OperationQueue::Impl {
    // Every operation added and not finished, by the order added.
    std::map<quint64, std::shared_ptr<Operation>> all;
    // The operations that may run now (ready or cancelled) and are not taken:
    // highest priority first, then the order added. Priorities are read when
    // an operation becomes ready.
    std::set<std::pair<int, quint64>> ready;
    quint64 nextSeq = 1;
    std::condition_variable workCv;        // workers wait here
    std::condition_variable doneCv;        // waiters for finished operations and exiting workers
    int width = 1;
    int workers = 0;
    int running = 0;
    bool stopping = false;
    std::function<void(const std::shared_ptr<Operation> &)> addObserver;

    static int effectiveWidth(int count)
    {
        return count >= 1 ? count : std::max(1, QThread::idealThreadCount());
    }

    static std::pair<int, quint64> readyKey(const Operation &op) { return {-op.queuePriority(), op.m_queueSeq}; }

    // With g_sched held: puts an operation among the ready ones when it may run now.
    void reconsider(Operation &op)
    {
        if (op.m_queueTaken || !all.count(op.m_queueSeq))
            return;
        if (op.isCancelled() || op.isReady())
            ready.insert(readyKey(op));
    }

    // Takes the next operation to run, or null.
    std::shared_ptr<Operation> take()
    {
        while (!ready.empty()) {
            const auto key = *ready.begin();
            ready.erase(ready.begin());
            auto it = all.find(key.second);
            if (it == all.end() || it->second->m_queueTaken)
                continue;
            std::shared_ptr<Operation> op = it->second;
            // A dependency added after it became ready sends it back to wait.
            if (!op->isCancelled() && !op->isReady())
                continue;
            op->m_queueTaken = true;
            return op;
        }
        return nullptr;
    }

    // Called with g_sched held: makes sure enough workers exist and wakes them.
    void kick()
    {
        const int wanted = int(std::min<size_t>(ready.size(), size_t(width)));
        int spare = workers - running;
        while (spare < wanted && workers < width) {
            ++workers;
            ++spare;
            std::thread([this] { workerLoop(); }).detach();
        }
        workCv.notify_all();
    }

    void workerLoop()
    {
        std::unique_lock lk(g_sched);
        for (;;) {
            if (workers > width)
                break;
            if (std::shared_ptr<Operation> op = take()) {
                ++running;
                lk.unlock();
                op->start();
                lk.lock();
                --running;
                all.erase(op->m_queueSeq);
                op->m_queue = nullptr;
                doneCv.notify_all();
                continue;
            }
            if (stopping)
                break;
            if (workCv.wait_for(lk, kIdleWorkerLifetime) == std::cv_status::timeout && ready.empty())
                break;
        }
        --workers;
        doneCv.notify_all();
        // The last touch of this queue is above, under the lock: its destructor
        // waits for the worker count to reach zero under the same lock.
    }

    void cancelEverything()
    {
        for (auto &[seq, op] : all) {
            op->m_cancelled.store(true, std::memory_order_release);
            reconsider(*op);
        }
        kick();
    }
};

// ---------------------------------------------------------------- Operation

Operation::Operation() = default;
Operation::~Operation() = default;

void Operation::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    // A cancelled operation is ready at once: let its queue pick it up.
    std::lock_guard lk(g_sched);
    if (m_queue) {
        m_queue->d->reconsider(*this);
        m_queue->d->kick();
    }
}

bool Operation::isExecuting() const
{
    std::lock_guard lk(m_mutex);
    return m_state == State::Executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lk(m_mutex);
    return m_state == State::Finished;
}

bool Operation::isReady() const
{
    std::vector<std::shared_ptr<Operation>> deps;
    {
        std::lock_guard lk(m_mutex);
        deps = m_dependencies;
    }
    return std::all_of(deps.begin(), deps.end(), [](const auto &dep) { return dep->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation> &op)
{
    if (!op || op.get() == this)
        return;
    {
        std::lock_guard lk(m_mutex);
        if (m_state != State::Pending)
            return;
        if (std::find(m_dependencies.begin(), m_dependencies.end(), op) != m_dependencies.end())
            return;
        m_dependencies.push_back(op);
    }
    op->addDependent(shared_from_this());
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lk(m_mutex);
    return m_dependencies;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lk(m_mutex);
    m_completion = std::move(block);
}

void Operation::waitUntilFinished()
{
    std::unique_lock lk(m_mutex);
    m_finishedCv.wait(lk, [this] { return m_state == State::Finished; });
}

void Operation::start()
{
    bool run;
    {
        std::lock_guard lk(m_mutex);
        if (m_state != State::Pending)
            return;
        // Cancelled before it started: the body never runs, but the operation
        // still finishes so that its dependents are released.
        run = !isCancelled();
        if (run)
            m_state = State::Executing;
    }
    if (run) {
        try {
            main();
        } catch (const std::exception &e) {
            qWarning() << "operation" << m_name << "ended with an exception:" << e.what();
        } catch (...) {
            qWarning() << "operation" << m_name << "ended with an exception";
        }
    }
    finish();
}

void Operation::addDependent(const std::shared_ptr<Operation> &op)
{
    std::lock_guard lk(m_mutex);
    if (m_state != State::Finished)   // a finished dependency is simply satisfied
        m_dependents.push_back(op);
}

void Operation::finish()
{
    std::function<void()> completion;
    std::vector<std::weak_ptr<Operation>> dependents;
    {
        std::lock_guard lk(m_mutex);
        m_state = State::Finished;
        completion = std::move(m_completion);
        m_completion = nullptr;
        dependents.swap(m_dependents);
    }
    m_finishedCv.notify_all();
    if (completion)
        completion();
    // Dependents may now be ready: wake the queues that hold them.
    std::lock_guard lk(g_sched);
    for (const auto &w : dependents) {
        if (auto dep = w.lock(); dep && dep->m_queue) {
            dep->m_queue->d->reconsider(*dep);
            dep->m_queue->d->kick();
        }
    }
}

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : d(std::make_unique<Impl>())
{
    d->width = Impl::effectiveWidth(maxConcurrentOperationCount);
}

OperationQueue::~OperationQueue()
{
    std::unique_lock lk(g_sched);
    d->stopping = true;
    d->cancelEverything();
    d->doneCv.wait(lk, [this] { return d->all.empty() && d->workers == 0; });
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::lock_guard lk(g_sched);
    d->width = Impl::effectiveWidth(count);
    d->kick();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lk(g_sched);
    return d->width;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation> &op)
{
    if (!op)
        return;
    std::function<void(const std::shared_ptr<Operation> &)> observer;
    {
        std::lock_guard lk(g_sched);
        if (op->m_queue || op->isFinished() || op->isExecuting())
            return;   // an operation runs once, in one queue
        observer = d->addObserver;
    }
    if (observer)
        observer(op);
    std::lock_guard lk(g_sched);
    if (op->m_queue)
        return;
    op->m_queue = this;
    op->m_queueSeq = d->nextSeq++;
    op->m_queueTaken = false;
    d->all.emplace(op->m_queueSeq, op);
    d->reconsider(*op);
    d->kick();
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void(Operation &)> fn, int priority)
{
    auto op = std::make_shared<FunctionOperation>(std::move(fn));
    op->setQueuePriority(priority);
    addOperation(op);
    return op;
}

void OperationQueue::cancelAllOperations()
{
    std::lock_guard lk(g_sched);
    d->cancelEverything();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lk(g_sched);
    d->doneCv.wait(lk, [this] { return d->all.empty(); });
}

bool OperationQueue::waitUntilAllOperationsAreFinished(std::chrono::milliseconds limit)
{
    std::unique_lock lk(g_sched);
    return d->doneCv.wait_for(lk, limit, [this] { return d->all.empty(); });
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lk(g_sched);
    std::vector<std::shared_ptr<Operation>> out;
    out.reserve(d->all.size());
    for (const auto &[seq, op] : d->all)
        out.push_back(op);
    return out;
}

int OperationQueue::operationCount() const
{
    std::lock_guard lk(g_sched);
    return int(d->all.size());
}

void OperationQueue::setAddObserver(std::function<void(const std::shared_ptr<Operation> &)> observer)
{
    std::lock_guard lk(g_sched);
    d->addObserver = std::move(observer);
}
