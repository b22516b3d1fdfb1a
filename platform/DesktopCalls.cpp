#include "platform/DesktopCalls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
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
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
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
        return bus.call(message, QDBus::Block, 10000);
    }
};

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
