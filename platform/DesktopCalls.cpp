#include "platform/DesktopCalls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>

namespace {

class SystemProcessLauncher final : public ProcessLauncher {
public:
    QString findExecutable(const QString &name) override { return QStandardPaths::findExecutable(name); }

    ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        ProcessResult result;
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, arguments, QIODevice::ReadOnly);
        if (!process.waitForStarted(timeoutMs))
            return result;
        result.started = true;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(1000);
            return result;
        }
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    void start(const QString &program, const QStringList &arguments,
               std::function<void(const ProcessResult &)> finished) override
    {
        // Never deleted while the program runs: a QProcess ends its program
        // when it is destroyed, and this one must outlive our quit.
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        auto report = std::make_shared<std::function<void(const ProcessResult &)>>(std::move(finished));
        QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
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
        return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
    }

    QDBusMessage call(const QDBusMessage &message) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus"));
        return bus.call(message, QDBus::Block, kTimeoutMs);
    }

    void callAsync(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            done(message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus")));
            return;
        }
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
        ask << service;
        callAsync(ask, [done](const QDBusMessage &reply) {
            done(reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool());
        });
    }

private:
    static constexpr int kTimeoutMs = 10000;
};

}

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
