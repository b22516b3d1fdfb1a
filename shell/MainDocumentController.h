#pragma once
// The Open Recent list: our own list of the files last opened, newest first,
// kept in the settings and also written to the desktop's recent-files list
// (recently-used.xbel in the user's data folder), and the validation of its
// menu items, which are enabled exactly when opening is allowed.
#include <QList>
#include <QObject>
#include <QUrl>

class QAction;
class MainWndController;

class MainDocumentController : public QObject {
    Q_OBJECT
public:
    explicit MainDocumentController(MainWndController *main, QObject *parent = nullptr);

    // Moves the file to the front of the list (at most maximumRecentDocumentCount entries).
    void noteNewRecentDocumentURL(const QUrl &url);
    QList<QUrl> recentDocumentURLs() const;
    void clearRecentDocuments();
    static int maximumRecentDocumentCount() { return 10; }

    // Every Open Recent entry and the command that clears the list.
    bool validateUserInterfaceItem(QAction *item) const;

    // $XDG_DATA_HOME/recently-used.xbel
    static QString recentlyUsedXbelPath();

private:
    MainWndController *m_main = nullptr;
};
