#pragma once
// How the platform layer reaches the desktop outside the process: programs
// started with an argument vector (never a shell), and D-Bus calls on the
// session bus. Both are interfaces so that tests put recording stand-ins in
// their place; system() gives the real ones.
#include <QByteArray>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <functional>

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The absolute path of a program found in PATH, or empty.
    virtual QString findExecutable(const QString &name) = 0;
    // Runs the program to its end (at most timeoutMs) and answers its exit code and output.
    virtual ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs) = 0;
    // Starts the program and does not wait for it.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Starts the program without waiting and reports its end on the main
    // thread (started false when it could not start). A program still
    // running when this process ends goes on running. By default: started
    // detached, reported at once as ended with 0.
    virtual void start(const QString &program, const QStringList &arguments,
                       std::function<void(const ProcessResult &)> finished);
    static ProcessLauncher &system();
};

class DBusCaller {
public:
    virtual ~DBusCaller() = default;
    // Whether a name has an owner on the session bus.
    virtual bool hasService(const QString &service) = 0;
    // Sends a method call and waits for its reply (an error reply when it failed).
    virtual QDBusMessage call(const QDBusMessage &message) = 0;
    // The same without waiting: done gets the reply (or an error reply after
    // the time-out) on the main thread. By default: call, then done at once.
    virtual void callAsync(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done);
    virtual void hasServiceAsync(const QString &service, std::function<void(bool)> done);
    static DBusCaller &system();
};
