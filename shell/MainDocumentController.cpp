/*
 * Keeps the recent files as an array of paths under one settings key and copies each new entry to
 * the desktop's bookmark file. Nothing is cached here: noting a file reads the stored list,
 * reorders it, writes it back and then calls noteInXbel. Clearing touches the settings only, so
 * the desktop's list keeps its entries.
 */
#include "shell/MainDocumentController.h"
#include "foundation/ZBPathString.h"

#include "platform/UniformTypes.h"
#include "platform/UserDefaults.h"
#include "shell/MainWndController.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <glib.h>

namespace {
const QString kKey = QStringLiteral("recentDocuments");

// Adds or refreshes the file in the desktop's recent-files list. Failures are
// ignored: our own list is the one the menu shows.
void noteInXbel(const QUrl &url)
{
    const QString xbel = MainDocumentController::recentlyUsedXbelPath();
    // The data folder may not exist yet, and writing the bookmark file does not create folders.
    QDir().mkpath(QFileInfo(xbel).absolutePath());
    const QByteArray file = ZBPathString::fileSystemRepresentation(xbel);
    const QByteArray uri = url.toEncoded();
    GBookmarkFile *bookmarks = g_bookmark_file_new();
    GError *error = nullptr;
    // An existing list is loaded first so that the entries of other programs survive the rewrite
    // below. If there is no file, the empty list is filled and written as a new one.
    if (QFileInfo::exists(xbel) && !g_bookmark_file_load_from_file(bookmarks, file.constData(), &error)) {
        // An unreadable list is not ours to replace.
        g_clear_error(&error);
        g_bookmark_file_free(bookmarks);
        return;
    }
    QString mime = UniformTypes::typeOfFile(ZBPathString::pathWithFileURL(url));
    if (mime.isEmpty())
        mime = QStringLiteral("application/octet-stream");
    // This call also creates the bookmark when the URI has none yet.
    g_bookmark_file_set_mime_type(bookmarks, uri.constData(), mime.toUtf8().constData());
    g_bookmark_file_add_application(bookmarks, uri.constData(), "Vitrine", "vitrine %u");
    if (!g_bookmark_file_to_file(bookmarks, file.constData(), &error))
        g_clear_error(&error);
    g_bookmark_file_free(bookmarks);
}
}

MainDocumentController::MainDocumentController(MainWndController *main, QObject *parent)
    : QObject(parent), m_main(main)
{
}

QString MainDocumentController::recentlyUsedXbelPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/recently-used.xbel");
}

void MainDocumentController::noteNewRecentDocumentURL(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return;
    QList<QUrl> list = recentDocumentURLs();
    // Removing before prepending moves a known file instead of listing it twice: with A, B, C
    // stored, opening C again gives C, A, B.
    list.removeAll(url);
    list.prepend(url);
    // With ten files stored, an eleventh pushes out the oldest. The loop also shortens a stored
    // list that was already over the limit.
    while (list.size() > maximumRecentDocumentCount())
        list.removeLast();
    QVariantList stored;
    for (const QUrl &u : list)
        stored.append(ZBPathString::pathWithFileURL(u));
    UserDefaults::standardUserDefaults().setObject(stored, kKey);
    UserDefaults::standardUserDefaults().synchronize();
    noteInXbel(url);
}

QList<QUrl> MainDocumentController::recentDocumentURLs() const
{
    QList<QUrl> list;
    for (const QVariant &v : UserDefaults::standardUserDefaults().arrayForKey(kKey)) {
        const QString path = v.toString();
        if (!path.isEmpty())
            list.append(ZBPathString::fileURLWithPath(path));
    }
    return list;
}

void MainDocumentController::clearRecentDocuments()
{
    UserDefaults::standardUserDefaults().setObject(QVariant(), kKey);
    UserDefaults::standardUserDefaults().synchronize();
}

bool MainDocumentController::validateUserInterfaceItem(QAction *item) const
{
    // Without a main controller the answer is no. The item may be null when only the answer is
    // wanted.
    const bool enabled = m_main && m_main->canDoAction(MainActionTypeOpen);
    if (item)
        item->setEnabled(enabled);
    return enabled;
}
