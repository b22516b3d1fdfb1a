#pragma once
// The Open With submenu of the viewer's context menu: the desktop's
// applications that can open the current file, sorted by name, without this
// program and without duplicates. The list is asked once per lower-case file
// extension and each application's item is made once; choosing an item opens
// the remembered file in that application. Where the desktop has an
// application chooser, a last item lets the user pick any other application.
#include "platform/DesktopApps.h"

#include <QHash>
#include <QList>
#include <QMenu>
#include <functional>
#include <optional>

class OpenWithMenu : public QMenu {
    Q_OBJECT
public:
    explicit OpenWithMenu(QWidget *parent = nullptr);

    void awakeFromNib() {}
    bool isSupported() const { return true; }
    // Lists the applications for the file (kept when its lower-case
    // extension equals the last file's) and remembers the file.
    void buildMenuItemsByFile(const std::optional<QString> &filePath);
    // The items for the file's extension; empty for no file.
    QList<QAction *> acquireMenuItemsByFile(const std::optional<QString> &filePath);
    // Opens the remembered file in the item's application.
    void openWithAppMenuItemClicked(QAction *item);
    const std::optional<QString> &curFilePath() const { return m_curFilePath; }

    // Duplicates (by id) removed, the own entry left out, sorted by name
    // case-insensitively (the id breaks ties).
    static QList<DesktopApp> orderedApplications(const QList<DesktopApp> &apps, const QString &ownId);
    // Where the applications come from and how a file is opened (GIO unless a test replaces them).
    std::function<QList<DesktopApp>(const QString &filePath)> applicationsForFile = DesktopApps::applicationsForFile;
    std::function<bool(const QString &filePath, const QString &appId)> openFileWithApplication =
        DesktopApps::openFileWithApplication;
    std::function<bool()> hasApplicationChooser = [] { return DesktopApps::hasApplicationChooser(); };
    std::function<bool(const QString &filePath)> chooseApplicationForFile = [](const QString &path) {
        return DesktopApps::chooseApplicationForFile(path);
    };
    // The "Other Application…" item (shown only where a chooser exists).
    QAction *otherItem() const { return m_otherItem; }

private:
    static QString lowerExtension(const QString &filePath);

    QHash<QString, QAction *> m_appAndMenuItemDict;
    QHash<QString, QList<QAction *>> m_fileExtAndMenuItemsDict;
    std::optional<QString> m_curFilePath;
    QAction *m_otherSeparator = nullptr;
    QAction *m_otherItem = nullptr;
};
