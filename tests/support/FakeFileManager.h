#pragma once
// The file manager of a private session bus: records the URIs of each
// org.freedesktop.FileManager1.ShowItems call and answers it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

class FakeFileManager : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        calls.append(message.arguments().value(0).toStringList());
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }
    QList<QStringList> calls;
};
