#pragma once
// A throw-away object that runs a block after a delay or on the main thread.
// Make a new wrapper for every use:
//   std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(fn, 0.5);
// A wrapper held by a shared_ptr is kept alive by the pending call; one that
// is not hands a copy of itself to the pending call.
#include <functional>
#include <memory>

class ZBPerformSelectorWrapper : public std::enable_shared_from_this<ZBPerformSelectorWrapper> {
public:
    using Block = std::function<void()>;

    // Stores the block (replacing an earlier one) and calls performHandler on
    // the main thread after the delay in seconds (0: the next turn of the loop),
    // timed by Clock::current().
    void performWithBlock(Block block, double delay);
    // Stores the block and has performHandler run on the main thread; with
    // wait, returns after it ran (at once, inline, when called on the main thread).
    void performOnMainThreadWithBlock(Block block, bool waitUntilDone);
    // Calls the stored block, if any; the block stays stored.
    void performHandler();

    const Block &delayPerformBlock() const { return m_delayPerformBlock; }

private:
    std::shared_ptr<ZBPerformSelectorWrapper> retainedSelf();
    Block m_delayPerformBlock;
};
