/*
 * Free functions over a list of paths, which build on one another only lightly: copying hands the
 * payload built by mimeDataForFiles to the clipboard, revealing tries the session bus before
 * falling back to opening a folder, and trashing runs confirmation, move, failure warning and
 * notification in that order. An empty list ends the copy, reveal and trash commands before they
 * touch anything. The one piece of state kept between calls is the confirmation hook.
 */
#include "browser/thumbnails/BrowserFileActions.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavFileCommands.h"

#include <QPushButton>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace BrowserFileActions {

namespace {
std::function<bool()> &confirmHook()
{
    // A function-local static, empty until a hook is set; while it is empty the real message box
    // is shown.
    static std::function<bool()> hook;
    return hook;
}
}

void setConfirmHookForTesting(std::function<bool()> hook) { confirmHook() = std::move(hook); }

std::unique_ptr<QMimeData> mimeDataForFiles(const QList<ZBPathString> &paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const ZBPathString &p : paths) {
        const QUrl url = ZBPathString::fileURLWithPath(p.path());
        urls.append(url);
        gnome += '\n' + url.toEncoded();
    }
    mime->setUrls(urls);
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    return mime;
}

void copyFiles(const QList<ZBPathString> &paths)
{
    if (paths.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        // The clipboard takes ownership of the data, hence the release.
        clipboard->setMimeData(mimeDataForFiles(paths).release());
    }
}

void revealFiles(const QList<ZBPathString> &paths)
{
    if (paths.isEmpty())
        return;
    QStringList uris;
    for (const ZBPathString &p : paths)
        uris.append(QString::fromLatin1(ZBPathString::fileURI(p.path())));
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowItems"));
        call << uris << QString();
        // The reply is not waited for, so the folder fallback below depends on the service being
        // registered and not on the outcome of the call.
        bus.asyncCall(call);
        return;
    }
    QDesktopServices::openUrl(ZBPathString::fileURLWithPath(
        ZBPathString::stringByDeletingLastPathComponent(ZBPathString::absolutePath(paths.first().path()))));
}

QList<ZBPathString> trashFiles(const QList<ZBPathString> &paths, QWidget *parent)
{
    QList<ZBPathString> gone;
    if (paths.isEmpty())
        return gone;
    MainConfig *settings = mainConfig();
    // Without settings the question is still asked; it is skipped just when settings exist and
    // turn it off.
    if (!settings || settings->showRemoveWarning()) {
        bool go = false;
        if (confirmHook()) {
            go = confirmHook()();
        } else {
            QMessageBox box(QMessageBox::Question, QString(), Resources::string(QStringLiteral("IDS_TRASH_TIP")),
                            QMessageBox::NoButton, parent);
            box.setTextFormat(Qt::PlainText);
            QPushButton *yes = box.addButton(Resources::string(QStringLiteral("IDS_YES")), QMessageBox::AcceptRole);
            box.addButton(Resources::string(QStringLiteral("IDS_NO")), QMessageBox::RejectRole);
            box.exec();
            // Comparing with the Yes button makes No, Escape and closing the box all count as a
            // refusal.
            go = box.clickedButton() == yes;
        }
        if (!go)
            return gone;
    }
    // The viewer's move: a file the trash cannot take is never left elsewhere.
    QStringList failures;
    gone = NavFileCommands::moveFilesToTrash(paths, &failures);
    const int failed = int(failures.size());
    if (failed > 0) {
        QMessageBox box(QMessageBox::Warning, QString(), Resources::string(QStringLiteral("IDS_FailedDeleteFile")),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    // After a partial failure both happen: the warning is shown first, and once it is dismissed
    // the notification names just the files that moved.
    if (!gone.isEmpty()) {
        NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("filesDeleted"), nullptr, {{QStringLiteral("filePathList"), QVariant::fromValue(gone)}});
    }
    return gone;
}

}
