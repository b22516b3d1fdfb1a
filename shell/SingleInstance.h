#pragma once
// One running program per user: a second launch hands its paths to the
// running process over a local socket in the user's runtime folder and ends.
// The message is one JSON array of absolute paths (an empty array asks the
// running process to bring its window back). The serving process holds an
// exclusive lock on a file beside the socket ("SOCKET.lock") for as long as
// it runs, so that of launches started together exactly one serves.
#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/vitrine.socket, else one in the temporary folder named by the user id.
    static QString defaultSocketPath();

    // True when a running process took the paths (made absolute here).
    bool sendToRunningInstance(const QStringList &paths, int timeoutMs = 2000) const;
    // Starts answering later launches; false when another process already
    // does (or holds the lock while it starts to).
    bool listen();
    bool isListening() const;

    // The start-up step: hands the paths to the process that serves (true:
    // this launch is done), or becomes the serving process (false). A launch
    // that finds the lock held waits for that process's socket up to timeoutMs;
    // when neither works out in time it goes on without serving (false).
    bool handOverOrServe(const QStringList &paths, int timeoutMs = 10000);

    // Called on the main thread with the paths of a later launch.
    std::function<void(const QStringList &paths)> onOpenFiles;

private:
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;   // held while serving
};
