#pragma once
// One running program per user: a second launch hands its paths to the
// running process over a local socket in the user's runtime folder and ends.
// The message is one JSON array of absolute paths (an empty array asks the
// running process to bring its window back).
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
    // Starts answering later launches; false when another process already does.
    bool listen();
    bool isListening() const;

    // Called on the main thread with the paths of a later launch.
    std::function<void(const QStringList &paths)> onOpenFiles;

private:
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};
