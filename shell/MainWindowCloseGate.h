#pragma once
// Closing the main window (and so quitting) passes the viewer's unsaved-turn
// gate first, as moving to another file does: a pending turn on a writable
// file is saved, one that cannot be overwritten gets the Save As offer, and
// Cancel there (or a save that fails or is stopped) keeps the window open.
// The gate may answer later (an offer shown, a save under way): the close is
// refused meanwhile and asked again once the gate allows it.
#include <functional>
#include <memory>

class MainWindowCloseGate {
public:
    // Asks the unsaved-turn gate; the block gets a CheckAndSaveResult.
    using AskGate = std::function<void(std::function<void(int result)>)>;
    // Runs when a refused close has its answer: true when the window may now
    // close (the caller closes it again, and this gate lets it through once).
    using Ended = std::function<void(bool mayClose)>;

    // Whether the gate's result lets the window close.
    static bool resultAllowsClosing(int result);

    // True when the window may close now. False while the gate runs; ended
    // then gets the answer (not called for an answer given at once).
    bool windowShouldClose(const AskGate &ask, Ended ended);
    bool isAsking() const { return m_asking; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_asking = false;
    bool m_passOnce = false;
};
