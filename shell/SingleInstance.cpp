/*
 * Lets one process serve later launches over a local socket and lets a later launch deliver its
 * paths. handOverOrServe alternates between connecting as a client and trying to become the server
 * until one works or time runs out. On the client side sendToRunningInstance writes one message
 * and blocks for a one-line answer; on the server side readFrom is driven by readyRead, may run
 * several times for one message and keeps its progress in properties of the socket. The right to
 * serve rests on the lock file, since a socket file can outlast its process. onOpenFiles must be
 * set before messages arrive, or they are refused.
 */
#include "shell/SingleInstance.h"
#include "foundation/ZBPathString.h"

#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <QElapsedTimer>
#include <QVariant>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent) : QObject(parent), m_socketPath(socketPath) {}

SingleInstance::~SingleInstance()
{
    // The server closes while the lock is still held. In the other order a new process could take
    // the lock and create its socket while this one is still shutting its own down.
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

namespace {

constexpr qint64 kMaxHeader = 20;            // the length's digits and the line feed
constexpr qint64 kMaxBody = qint64(1) << 30;  // far beyond any list of paths a launch can be given
const char *const kLengthProperty = "vitrineMessageLength";
const char *const kRefusedProperty = "vitrineRefused";

}

QByteArray SingleInstance::encodeMessage(const QStringList &absolutePaths)
{
    QByteArray body;
    for (const QString &path : absolutePaths) {
        body += ZBPathString::fileSystemRepresentation(path);
        body += '\0';
    }
    // The paths /a and /bc give a body of 3 + 4 = 7 bytes, sent as "7", a line feed and the body.
    // An empty list gives "0" and a line feed. NUL can end each path because no file name contains
    // it.
    return QByteArray::number(body.size()) + '\n' + body;
}

QStringList SingleInstance::decodeBody(const QByteArray &body)
{
    QStringList paths;
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = body.indexOf('\0', from);
        // A last path without its NUL is still taken, and empty entries are skipped.
        if (end < 0)
            end = body.size();
        if (end > from)
            paths.append(ZBPathString::stringWithFileSystemRepresentation(body.mid(from, end - from)));
        from = end + 1;
    }
    return paths;
}

SingleInstance::Send SingleInstance::sendToRunningInstance(const QStringList &paths, int connectTimeoutMs,
                                                           QString *error, int answerTimeoutMs) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return Send::Failed;
    };
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return Send::NobodyListens;
    QStringList absolute;
    // Made absolute on this side, because the running process may have a different working
    // directory.
    for (const QString &path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    const QByteArray message = encodeMessage(absolute);
    if (socket.write(message) != message.size())
        return fail(socket.errorString());
    QElapsedTimer clock;
    clock.start();
    // Writing and waiting for the answer share one time budget. The floor of 1 ms matters because
    // Qt takes a negative timeout as no limit; the clock check beside each wait ends the loop once
    // the budget is spent.
    auto left = [&] { return int(std::max<qint64>(1, answerTimeoutMs - clock.elapsed())); };
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(left()) || clock.elapsed() >= answerTimeoutMs)
            return fail(QStringLiteral("the running program did not take the list of files (%1)").arg(socket.errorString()));
    }
    // The running process answers once it has read the whole message and handed the paths on.
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(left()) || clock.elapsed() >= answerTimeoutMs) {
            // The answer may have come in just as the wait failed, for instance with the
            // connection closing, so the buffer is read once more before giving up.
            answer += socket.readAll();
            if (answer.contains('\n'))
                break;
            return fail(QStringLiteral("the running program did not answer"));
        }
        answer += socket.readAll();
    }
    answer = answer.left(answer.indexOf('\n'));
    if (answer == "ok")
        return Send::Delivered;
    if (answer.startsWith("error: "))
        return fail(QStringLiteral("the running program refused the list of files: %1").arg(QString::fromUtf8(answer.mid(7))));
    return fail(QStringLiteral("the running program gave an unknown answer"));
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

void SingleInstance::readFrom(QLocalSocket *socket)
{
    // The socket can stay open until the refusal is written, so readyRead may still fire after
    // refuse.
    if (socket->property(kRefusedProperty).toBool()) {
        socket->readAll();   // nothing more is taken from this connection
        return;
    }
    auto refuse = [socket](const char *why) {
        socket->setProperty(kRefusedProperty, true);
        socket->readAll();
        socket->write(QByteArray("error: ") + why + '\n');
        socket->flush();
        socket->disconnectFromServer();
    };
    bool ok = false;
    qint64 length = socket->property(kLengthProperty).toLongLong(&ok);
    if (!ok) {
        // The header can arrive in pieces, so a missing line feed is accepted while at most 20
        // bytes are waiting; beyond that it cannot be a valid header.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxHeader)
                refuse("malformed message");
            return;
        }
        const QByteArray header = socket->readLine(kMaxHeader + 1).trimmed();
        length = header.toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxBody) {
            refuse("malformed message");
            return;
        }
        // Remembered on the socket so that the next readyRead goes on with the body instead of
        // looking for a header again.
        socket->setProperty(kLengthProperty, length);
    }
    // The body stays in the buffer until it is complete: with a length of 7 and 4 bytes waiting
    // this returns, and a later call tries again. A length of 0 passes at once and gives an empty
    // list.
    if (socket->bytesAvailable() < length)
        return;   // the rest is on its way
    const QByteArray body = socket->read(length);
    // An invalid QVariant removes the property, so the next message on this connection starts with
    // its header again.
    socket->setProperty(kLengthProperty, QVariant());
    const QStringList paths = decodeBody(body);
    if (!onOpenFiles) {
        refuse("not ready to open files");
        return;
    }
    // The callback finishes before the answer is written, so its running time counts against the
    // client's answer timeout.
    onOpenFiles(paths);
    socket->write("ok\n");
    socket->flush();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            // Several connections may be waiting by the time this runs, so the queue is drained.
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }
    // Only the holder of the lock serves; it keeps the lock until it ends, so a
    // socket file found while holding it was left by a process that is gone.
    if (m_lockFd < 0) {
        const QByteArray lockPath = ZBPathString::fileSystemRepresentation(m_socketPath + QStringLiteral(".lock"));
        // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would
        // hold the lock after this process has ended.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        // LOCK_NB fails at once when another process holds the lock; the waiting is done in
        // handOverOrServe. The kernel drops the lock when its holder ends, even after a crash.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        m_lockFd = fd;
    }
    if (m_server->listen(m_socketPath))
        return true;
    // A leftover socket file makes the first attempt fail. Removing it is right only under the
    // lock, since otherwise the socket of a live server could be deleted.
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

SingleInstance::Launch SingleInstance::handOverOrServe(const QStringList &paths, int timeoutMs, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        switch (sendToRunningInstance(paths, 500, error)) {
        case Send::Delivered: return Launch::HandedOver;
        case Send::Failed: return Launch::HandOverFailed;
        case Send::NobodyListens: break;
        }
        // The time limit is checked only between rounds. A send that has connected waits by its
        // own answer timeout, so the whole call can take longer than timeoutMs.
        if (listen() || clock.elapsed() >= timeoutMs)
            return Launch::Serve;
        // The lock's holder is still starting to listen.
        QThread::msleep(20);
    }
}
