#include "shell/SingleInstance.h"
#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <QElapsedTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent) : QObject(parent), m_socketPath(socketPath) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);   // releases the lock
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
    // Only the holder of the lock serves; it keeps the lock until it ends, so a
    // socket file found while holding it was left by a process that is gone.
    if (m_lockFd < 0) {
        const QByteArray lockPath = ZBPathString::fileSystemRepresentation(m_socketPath + QStringLiteral(".lock"));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        m_lockFd = fd;
    }
    if (m_server->listen(m_socketPath))
        return true;
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

bool SingleInstance::handOverOrServe(const QStringList &paths, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (sendToRunningInstance(paths, 500))
            return true;
        if (listen())
            return false;
        if (clock.elapsed() >= timeoutMs)
            return false;
        // The lock's holder is still starting to listen.
        QThread::msleep(20);
    }
}
