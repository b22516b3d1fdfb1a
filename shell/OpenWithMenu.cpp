/*
 * Fills the submenu from two caches, one from lower-case extension to its item list and one from
 * application id to its single action. A rebuild takes actions out and puts cached ones back, and
 * the menu stays the parent of them all. Actions hold an application id but no path: on a click
 * they read the remembered file, so buildMenuItemsByFile must run for the current file before the
 * menu is used.
 */
#include "shell/OpenWithMenu.h"

#include "platform/Resources.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

OpenWithMenu::OpenWithMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("openWithMenu"));
    m_otherSeparator = new QAction(this);
    m_otherSeparator->setSeparator(true);
    m_otherItem = new QAction(Resources::label(QStringLiteral("IDS_MENU_OpenWithOther")), this);
    connect(m_otherItem, &QAction::triggered, this, [this] {
        if (m_curFilePath && chooseApplicationForFile)
            chooseApplicationForFile(*m_curFilePath);
    });
}

QString OpenWithMenu::lowerExtension(const QString &filePath) { return QFileInfo(filePath).suffix().toLower(); }

// The first entry of an id wins, and entries without an id are dropped because they could not be
// opened later. Names equal but for case, such as "Viewer" and "viewer", compare as 0 and are
// ordered by id, which keeps the order the same between runs.
QList<DesktopApp> OpenWithMenu::orderedApplications(const QList<DesktopApp> &apps, const QString &ownId)
{
    QList<DesktopApp> out;
    QSet<QString> seen;
    for (const DesktopApp &app : apps) {
        if (app.id.isEmpty() || app.id == ownId || seen.contains(app.id))
            continue;
        seen.insert(app.id);
        out.append(app);
    }
    std::stable_sort(out.begin(), out.end(), [](const DesktopApp &a, const DesktopApp &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return out;
}

void OpenWithMenu::buildMenuItemsByFile(const std::optional<QString> &filePath)
{
    if (isSupported()) {
        // Going from a.jpg to b.JPG keeps the items, as both give "jpg". With no file on either
        // side this is false, so the menu is emptied.
        const bool same = m_curFilePath && filePath && lowerExtension(*m_curFilePath) == lowerExtension(*filePath);
        if (!same) {
            // removeAction only detaches an action without deleting it, so the pointers in both
            // caches stay valid.
            for (QAction *a : actions())
                removeAction(a);
            addActions(acquireMenuItemsByFile(filePath));
            if (filePath && hasApplicationChooser && hasApplicationChooser()) {
                if (!actions().isEmpty())
                    addAction(m_otherSeparator);
                addAction(m_otherItem);
            }
        }
    }
    // Stored last because the comparison above needs the previous file, and stored even when the
    // items were kept, so that a click opens the new file.
    m_curFilePath = filePath;
}

QList<QAction *> OpenWithMenu::acquireMenuItemsByFile(const std::optional<QString> &filePath)
{
    if (!filePath)
        return {};
    const QString ext = lowerExtension(*filePath);
    const auto cached = m_fileExtAndMenuItemsDict.constFind(ext);
    // Tested by presence, not by content: an extension for which no application was found has an
    // empty list cached and is not asked again.
    if (cached != m_fileExtAndMenuItemsDict.cend())
        return *cached;
    QList<QAction *> items;
    const QList<DesktopApp> apps =
        orderedApplications(applicationsForFile ? applicationsForFile(*filePath) : QList<DesktopApp>(),
                            DesktopApps::ownDesktopId());
    for (const DesktopApp &app : apps) {
        // An application that handles both png and gif has one action, shared by the lists of both
        // extensions.
        QAction *item = m_appAndMenuItemDict.value(app.id);
        if (!item) {
            // Desktop entries carry no version of the program: the name alone.
            item = new QAction(Resources::literalLabel(app.name), this);
            const QIcon icon = app.icon();
            if (!icon.isNull())
                item->setIcon(icon);
            item->setData(app.id);
            connect(item, &QAction::triggered, this, [this, item] { openWithAppMenuItemClicked(item); });
            m_appAndMenuItemDict.insert(app.id, item);
        }
        items.append(item);
    }
    m_fileExtAndMenuItemsDict.insert(ext, items);
    return items;
}

void OpenWithMenu::openWithAppMenuItemClicked(QAction *item)
{
    if (!item || !m_curFilePath || !openFileWithApplication)
        return;
    const QString appId = item->data().toString();
    if (!appId.isEmpty())
        openFileWithApplication(*m_curFilePath, appId);
}
