#include "shell/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent) : QObject(parent), m_socketPath(socketPath) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/vitrine.socket");
    return QDir::tempPath() + QStringLiteral("/vitrine-%1.socket").arg(uint(getuid()));
}

bool SingleInstance::sendToRunningInstance(const QStringList &paths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonArray array;
    for (const QString &path : paths)
        array.append(QFileInfo(path).absoluteFilePath());
    socket.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    socket.write("\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running process answers once it has read the message.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    const QByteArray line = socket->readLine(1 << 20);
                    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
                    QStringList paths;
                    if (doc.isArray()) {
                        for (const QJsonValue &v : doc.array()) {
                            if (v.isString())
                                paths.append(v.toString());
                        }
                    }
                    socket->write("ok\n");
                    socket->flush();
                    if (doc.isArray() && onOpenFiles)
                        onOpenFiles(paths);
                });
            }
        });
    }
    // Someone answers on the socket: that process is the running one. (Listening
    // would otherwise put a new socket over its one.)
    {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(300)) {
            probe.abort();
            return false;
        }
    }
    if (m_server->listen(m_socketPath))
        return true;
    // A socket file left by a process that is gone.
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}
