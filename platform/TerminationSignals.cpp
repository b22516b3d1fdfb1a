/*
 * Turns a signal into a call on the event loop through a pipe: the handler writes a byte, the
 * notifier wakes, empties the pipe, disables itself and calls m_onTerminate. The pipe and the
 * handlers belong to the process, so instances share them.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int signal)
{
    // Only async-signal-safe calls here: the next signal takes the default
    // action, and the byte wakes the event loop.
    std::signal(signal, SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}

TerminationSignals::TerminationSignals(std::function<void()> onTerminate, QObject *parent)
    : QObject(parent), m_onTerminate(std::move(onTerminate))
{
    // Non-blocking, so the handler cannot hang on a full pipe and the loop that empties it ends.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        m_notifier->setEnabled(false);
        if (m_onTerminate)
            m_onTerminate();
    });
    rearm();
}

void TerminationSignals::rearm()
{
    if (!m_notifier)
        return;
    // Both the notifier and the handlers work once, so each is set up again.
    m_notifier->setEnabled(true);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (int signal : kSignals)
        std::signal(signal, SIG_DFL);
}
