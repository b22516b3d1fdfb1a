#pragma once
// The application's private temporary folder: $XDG_RUNTIME_DIR/vitrine, else
// $XDG_CACHE_HOME/vitrine/tmp; mode 0700 and checked to be our own real folder
// (never a link, never someone else's). "DesktopCache" lives apart, in
// $XDG_DATA_HOME/vitrine/DesktopCache, because the desktop keeps using the
// picture after we quit.
#include <QString>
#include <QStringList>

class TemporaryFolder {
public:
    // The folders the application makes in the temporary folder and empties at quit.
    static QStringList ownSubfolders();
    static QString desktopCacheName();

    // Roots for the temporary folder and the data folder; empty means the XDG defaults.
    explicit TemporaryFolder(const QString &temporaryRoot = QString(), const QString &dataRoot = QString());

    // The temporary folder, created (0700) when missing; empty when it cannot be
    // made or what stands there is not our own real folder.
    QString root();
    // A subfolder, created when missing; empty on failure (a file or a link in its place).
    // An empty name gives the root.
    QString subfolder(const QString &name);
    // Empties our own subfolders without following links; the folders stay.
    void emptyOwnSubfolders();

private:
    QString m_requestedRoot;
    QString m_dataRoot;
    QString m_root;
};
