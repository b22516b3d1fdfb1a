#pragma once
// The signals a desktop session or a terminal ends a program with (SIGTERM,
// SIGINT, SIGHUP) become one call on the main thread, so that the program
// quits the way its Quit command does: the window stores its frame, the
// settings are written and running saves finish. A second signal while that
// quit is under way ends the process at once, as the system would, unless
// the quit was called off (rearm).
#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    // Installs the handlers; onTerminate runs once, from the event loop.
    explicit TerminationSignals(std::function<void()> onTerminate, QObject *parent = nullptr);
    ~TerminationSignals() override;
    // After a quit the user called off: the next signal asks again.
    void rearm();

private:
    std::function<void()> m_onTerminate;
    QSocketNotifier *m_notifier = nullptr;
};
