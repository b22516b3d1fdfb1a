/*
 * Starts programs and makes D-Bus calls behind two interfaces, each with one system
 * implementation. A program can be run to its end, started with a later report from the event
 * loop, or detached through a double fork so that nothing here waits for it. D-Bus goes over the
 * session bus, where a missing connection turns into an error reply and callers have one kind of
 * failure to handle. The base classes' asynchronous methods fall back on the synchronous ones and
 * report before they return.
 */
#include "platform/DesktopCalls.h"

#include "platform/imageio/FileSystemName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The program and its arguments as the bytes the strings carry: a file name
// that is not UTF-8 reaches the program as it is on disk (QProcess would hand
// on U+FFFD). Built before the fork; the child only execs.
class ArgumentVector {
public:
    ArgumentVector(const QString &program, const QStringList &arguments)
    {
        m_bytes.push_back(imageio::fileSystemName(program));
        for (const QString &a : arguments)
            m_bytes.push_back(imageio::fileSystemName(a));
        // m_argv points into the buffers of m_bytes, so the byte arrays must not change after
        // this; the closing null is what execv needs to find the end.
        for (QByteArray &b : m_bytes)
            m_argv.push_back(b.data());
        m_argv.push_back(nullptr);
    }
    // Async-signal-safe: for the child between fork and exec.
    [[noreturn]] void exec() const
    {
        ::execv(m_argv[0], m_argv.data());
        ::_exit(127);
    }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_argv;
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    // Gives an absolute path, or an empty string when PATH has no such program; run and
    // startDetached both refuse an empty program.
    QString findExecutable(const QString &name) override { return QStandardPaths::findExecutable(name); }

    ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        ProcessResult result;
        if (program.isEmpty())
            return result;
        // QProcess sets up the pipes; the child then execs the exact bytes.
        const ArgumentVector argv(program, arguments);
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Called in the child just before QProcess would exec, which is then never reached. argv
        // is held by reference; it is declared before process and therefore outlives it.
        process.setChildProcessModifier([&argv] { argv.exec(); });
        process.start(program, {}, QIODevice::ReadOnly);
        // The limit applies to each wait on its own: with timeoutMs 3000 a call may take 3 s to
        // start, 3 s to finish and 1 s more after the kill.
        if (!process.waitForStarted(timeoutMs))
            return result;
        result.started = true;
        // After a timeout the result says started but carries no output and no exit code of the
        // program.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(1000);
            return result;
        }
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
        // An exit code means something only after a normal end, so a crash is given as -1.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // Checked up front, because a failed exec in the grandchild cannot be reported back. The
        // program must be a path, since execv does not search PATH.
        if (program.isEmpty() || ::access(imageio::fileSystemName(program).constData(), X_OK) != 0)
            return false;
        // Started from a child that ends at once, so the program is nobody's
        // child here and leaves no zombie.
        const ArgumentVector argv(program, arguments);
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0) {
            ::setsid();
            // The new session detaches the program from our terminal. The child's exit code tells
            // the parent whether this second fork worked, and _exit keeps the child from running
            // our exit handlers.
            const pid_t grandchild = ::fork();
            if (grandchild == 0)
                argv.exec();
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        int status = 0;
        // A signal may interrupt the wait, which is then repeated. It is short, because the child
        // ends right after its fork.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void start(const QString &program, const QStringList &arguments,
               std::function<void(const ProcessResult &)> finished) override
    {
        // Never deleted while the program runs: a QProcess ends its program
        // when it is destroyed, and this one must outlive our quit.
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::SeparateChannels);
        // A program that reads its input meets the end of file at once instead of waiting for
        // data.
        process->setStandardInputFile(QProcess::nullDevice());
        // Shared by both handlers; whichever reports clears it, so the callback runs at most once.
        auto report = std::make_shared<std::function<void(const ProcessResult &)>>(std::move(finished));
        QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
            // A failed start brings no finished signal and is reported here. A crash brings both
            // signals and is left to the handler below.
            if (error != QProcess::FailedToStart)
                return;
            ProcessResult result;
            result.standardError = process->errorString().toUtf8();
            if (*report)
                (*report)(result);
            *report = nullptr;
            process->deleteLater();
        });
        QObject::connect(process, &QProcess::finished, process, [process, report](int exitCode, QProcess::ExitStatus status) {
            ProcessResult result;
            result.started = true;
            result.exitCode = status == QProcess::NormalExit ? exitCode : -1;
            result.standardOutput = process->readAllStandardOutput();
            result.standardError = process->readAllStandardError();
            if (*report)
                (*report)(result);
            *report = nullptr;
            process->deleteLater();
        });
        process->start(program, arguments, QIODevice::ReadOnly);
    }
};

class SystemDBusCaller final : public DBusCaller {
public:
    bool hasService(const QString &service) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The connection is checked first because interface() is null without one. A failed query
        // counts as "not registered".
        return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
    }

    QDBusMessage call(const QDBusMessage &message) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus"));
        // Blocks the calling thread until the reply or the timeout; callAsync is the way to ask
        // without waiting.
        return bus.call(message, QDBus::Block, kTimeoutMs);
    }

    void callAsync(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            // Without a bus, done runs before callAsync returns, so a caller must have its state
            // ready beforehand.
            done(message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus")));
            return;
        }
        // The watcher deletes itself once it has delivered the reply; a timeout also arrives as a
        // reply, of the error type.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher *w) {
            done(w->reply());
            w->deleteLater();
        });
    }

    void hasServiceAsync(const QString &service, std::function<void(bool)> done) override
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        // The question goes to the bus daemon itself, not to the service, so a service that hangs
        // does not delay the answer. An error reply counts as "no".
        ask << service;
        callAsync(ask, [done](const QDBusMessage &reply) {
            done(reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool());
        });
    }

private:
    static constexpr int kTimeoutMs = 10000;
};

}

// Without a launcher's own version, the report covers the start only: exit code 0 means the
// program was started, not that it has finished.
void ProcessLauncher::start(const QString &program, const QStringList &arguments,
                            std::function<void(const ProcessResult &)> finished)
{
    ProcessResult result;
    result.started = startDetached(program, arguments);
    result.exitCode = result.started ? 0 : -1;
    finished(result);
}

void DBusCaller::callAsync(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done)
{
    done(call(message));
}

void DBusCaller::hasServiceAsync(const QString &service, std::function<void(bool)> done)
{
    done(hasService(service));
}

ProcessLauncher &ProcessLauncher::system()
{
    static SystemProcessLauncher launcher;
    return launcher;
}

DBusCaller &DBusCaller::system()
{
    static SystemDBusCaller caller;
    return caller;
}
