/*
 * Decides whether the main window may close, asking the unsaved-turn gate and handling an answer
 * that comes during the call or after it.
 */
#include "shell/MainWindowCloseGate.h"

#include "viewer/save/SaveTypes.h"

bool MainWindowCloseGate::resultAllowsClosing(int result)
{
    return result == CheckAndSaveNothingPending || result == CheckAndSaveSavedInPlace || result == CheckAndSaveSavedAs;
}

bool MainWindowCloseGate::windowShouldClose(const AskGate &ask, Ended ended)
{
    // Set while ended runs with a yes, so the close repeated from there passes without asking
    // again.
    if (m_passOnce) {
        m_passOnce = false;
        return true;
    }
    if (m_asking)
        return false;
    if (!ask)
        return true;
    // The gate answers at once when nothing is pending; otherwise later.
    auto immediate = std::make_shared<int>(-1);
    // Tells an answer given inside ask from a later one, which goes to ended.
    auto inCall = std::make_shared<bool>(true);
    m_asking = true;
    std::weak_ptr<bool> alive = m_alive;
    ask([this, alive, immediate, inCall, ended = std::move(ended)](int result) {
        if (alive.expired())
            return;
        m_asking = false;
        const bool mayClose = resultAllowsClosing(result);
        if (*inCall) {
            *immediate = mayClose ? 1 : 0;
            return;
        }
        m_passOnce = mayClose;
        if (ended)
            ended(mayClose);
        m_passOnce = false;
    });
    *inCall = false;
    if (*immediate >= 0)
        return *immediate == 1;
    return false;
}
