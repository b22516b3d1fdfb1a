#pragma once
// One running program per user: a second launch hands its paths to the
// running process over a local socket in the user's runtime folder and ends.
// The message is its length in decimal digits and a line feed, then that many
// bytes: the absolute paths as the file system's bytes, each ended by a NUL
// (no paths asks the running process to bring its window back). The running
// process answers "ok" once it has read the whole message and handed the
// paths on, else "error: REASON". The serving process holds an exclusive lock
// on a file beside the socket ("SOCKET.lock") for as long as it runs, so that
// of launches started together exactly one serves.
#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/vitrine.socket, else one in the temporary folder named by the user id.
    static QString defaultSocketPath();

    // The outcome of offering the paths to a running process.
    enum class Send { NobodyListens, Delivered, Failed };
    // Connects within connectTimeoutMs and waits up to answerTimeoutMs for
    // the answer; on Failed, error (optional) says why.
    Send sendToRunningInstance(const QStringList &paths, int connectTimeoutMs = 2000, QString *error = nullptr,
                               int answerTimeoutMs = 60000) const;
    // Starts answering later launches; false when another process already
    // does (or holds the lock while it starts to).
    bool listen();
    bool isListening() const;

    // The start-up step: hands the paths to the process that serves, or
    // becomes the serving process. A launch that finds the lock held waits
    // for that process's socket up to timeoutMs; when neither works out in
    // time it goes on without serving (Serve, not listening).
    enum class Launch { Serve, HandedOver, HandOverFailed };
    Launch handOverOrServe(const QStringList &paths, int timeoutMs = 10000, QString *error = nullptr);

    // The message for a list of paths, and the paths of a message's body.
    static QByteArray encodeMessage(const QStringList &absolutePaths);
    static QStringList decodeBody(const QByteArray &body);

    // Called on the main thread with the paths of a later launch.
    std::function<void(const QStringList &paths)> onOpenFiles;

private:
    void readFrom(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;   // held while serving
};
