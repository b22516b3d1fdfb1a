#pragma once
// Recording stand-ins for the programs and D-Bus calls the platform layer
// makes: every call is kept, programs are "found" from a table, and answers
// (exit codes, output, replies) are set by the test.
#include "platform/DesktopCalls.h"

#include <QHash>
#include <QList>
#include <QSet>

class RecordingLauncher : public ProcessLauncher {
public:
    struct Call {
        QString program;
        QStringList arguments;
        bool detached = false;
    };
    QHash<QString, QString> installed;          // name -> path
    QList<Call> calls;
    QHash<QString, ProcessResult> answers;      // first argument after the program's options -> result
    ProcessResult defaultAnswer{true, 0, {}, {}};
    bool startSucceeds = true;
    ProcessResult startAnswer{true, 0, {}, {}};   // the end of a program started without waiting

    QString findExecutable(const QString &name) override { return installed.value(name); }
    ProcessResult run(const QString &program, const QStringList &arguments, int) override
    {
        calls.append({program, arguments, false});
        for (const QString &a : arguments)
            if (answers.contains(a))
                return answers.value(a);
        return defaultAnswer;
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        calls.append({program, arguments, true});
        return startSucceeds;
    }
    void start(const QString &program, const QStringList &arguments,
               std::function<void(const ProcessResult &)> finished) override
    {
        calls.append({program, arguments, true});
        finished(startSucceeds ? startAnswer : ProcessResult{});
    }
};

class RecordingBus : public DBusCaller {
public:
    QSet<QString> services;
    QSet<QString> interfacesWithVersion;   // answered by Properties.Get(interface, "version")
    QList<QDBusMessage> calls;
    bool methodCallsSucceed = true;

    bool hasService(const QString &service) override { return services.contains(service); }
    QDBusMessage call(const QDBusMessage &message) override
    {
        calls.append(message);
        if (message.member() == QLatin1String("Get")) {
            const QString interface = message.arguments().value(0).toString();
            return interfacesWithVersion.contains(interface) ? message.createReply(QVariant(1u))
                                                             : message.createErrorReply(QDBusError::UnknownProperty, "no");
        }
        return methodCallsSucceed ? message.createReply() : message.createErrorReply(QDBusError::Failed, "failed");
    }
    QList<QDBusMessage> methodCalls() const
    {
        QList<QDBusMessage> out;
        for (const QDBusMessage &m : calls)
            if (m.member() != QLatin1String("Get"))
                out.append(m);
        return out;
    }
};
