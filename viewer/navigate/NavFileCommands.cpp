/*
 * Carries out the viewer's copy, move to trash and reveal commands. Copying goes through the
 * controller's save session, which delivers the rendered image for the clipboard and, for a turned
 * picture, writes a temporary JPEG. Deleting passes from an optional question to the trash and
 * then to a notification naming the files that are gone. Questions, saves and D-Bus calls answer
 * later, so callbacks that need this object or the controller check a weak pointer to m_alive
 * first.
 */
#include "viewer/navigate/NavFileCommands.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBPathTools.h"
#include "kit/ZBAlertSheet.h"
#include "platform/FileTrash.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "kit/MainActionType.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/save/NavSaveController.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <sys/stat.h>

namespace {

using Resources::text;

// lstat looks at the entry itself, so a symbolic link whose target is missing still counts as
// present.
bool somethingAt(const QString &path)
{
    struct stat st;
    return ::lstat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0;
}

} // namespace

NavFileCommands::NavFileCommands(NavigateController &controller) : m_nav(controller) {}

NavFileCommands::~NavFileCommands()
{
    *m_alive = false;
    if (m_confirmation)
        m_confirmation->deleteLater();
}

// ---------------------------------------------------------------- copy

QMimeData *NavFileCommands::mimeDataForFile(const QString &path, const QImage &image)
{
    // The same file is offered as a URL list, in the form GNOME file managers read, and as pixels
    // when there is an image, so the receiving program can pick what it understands.
    auto *data = new QMimeData;
    const QUrl url = ZBPathString::fileURLWithPath(path);
    data->setUrls({url});
    data->setData(QStringLiteral("x-special/gnome-copied-files"),
                  QByteArray("copy\n") + url.toEncoded(QUrl::FullyEncoded));
    if (!image.isNull())
        data->setImageData(image);
    return data;
}

void NavFileCommands::copyCurFile()
{
    if (!m_nav.canDoAction(MainActionTypeCopy))
        return;
    m_nav.abortScrollSession();
    if (m_nav.m_view)
        m_nav.m_view->endRotate();
    const ZBNavFileInfoPtr info = m_nav.curFileInfo();
    if (!info)
        return;
    const ZBImageRotateAngle angle = m_nav.m_view ? m_nav.m_view->angleRotate() : ZBImageRotateAngle();
    std::optional<QString> target;
    // An unturned file is copied under its own path and target stays empty. A turned one needs a
    // separate file, because the original on disk does not show the turn.
    if (angle.isRotatedOrFlipped()) {
        AppServices *delegate = AppServices::shared();
        const QUrl folder = delegate ? delegate->temporaryDirectoryUrlWithSubDir(QStringLiteral("$navigate$")) : QUrl();
        if (folder.isEmpty())
            return;
        // completeBaseName cuts only the last suffix, so "a.b.png" asks for "a.b.jpg".
        const QString base = QFileInfo(info->filePath().path()).completeBaseName();
        const QString claimed =
            ZBPathTools::claimWritableFilePathInDirectory(folder, QStringLiteral("%1.jpg").arg(base));
        if (claimed.isEmpty())
            return;
        target = claimed;
    }
    std::weak_ptr<bool> alive = m_alive;
    NavigateController *nav = &m_nav;
    const QString source = info->filePath().path();
    m_nav.navigateSaveFileSession().beginSaveFile(
        info, angle, target, std::nullopt, true,
        [alive, nav] {
            if (alive.expired())
                return;
            nav->showJobStatus(text("IDS_Copying"), true);
        },
        [alive, nav, target, source](int result, const QImage &image, const QString &) {
            if (alive.expired())
                return;
            nav->hideJobStatus();
            // On failure the clipboard keeps its earlier content.
            if (result != 0) {
                if (target)
                    ZBPathTools::removeFile(*target);   // the claimed name, empty or half made
                return;
            }
            // The clipboard takes ownership of the data but holds only the URL of a temporary
            // file, so that file must stay on disk after a successful copy for pasting to work.
            QGuiApplication::clipboard()->setMimeData(mimeDataForFile(target.value_or(source), image));
        });
}

// ---------------------------------------------------------------- trash

void NavFileCommands::deleteCurFile()
{
    if (!m_nav.canDoAction(MainActionTypeMoveToTrash))
        return;
    m_nav.abortScrollSession();
    if (m_nav.m_curFilePath)
        deleteFiles({*m_nav.m_curFilePath});
}

void NavFileCommands::deleteFiles(const QList<ZBPathString> &paths)
{
    if (paths.isEmpty())
        return;
    MainConfig *config = mainConfig();
    // With the warning switched off, or without a configuration, the files go to the trash
    // unasked.
    if (!config || !config->showRemoveWarning()) {
        moveFiles(paths);
        return;
    }
    if (m_confirmation)
        return;   // one question at a time
    QWidget *owner = m_nav.m_view && m_nav.m_view->widget() ? m_nav.m_view->widget()->window() : nullptr;
    auto *box = new QMessageBox(owner);
    m_confirmation = box;
    box->setObjectName(QStringLiteral("trashConfirmation"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(text("IDS_TRASH_TIP"));
    QAbstractButton *yes = box->addButton(text("IDS_YES"), QMessageBox::AcceptRole);
    box->addButton(text("IDS_NO"), QMessageBox::RejectRole);
    box->setDefaultButton(qobject_cast<QPushButton *>(yes));
    box->setCheckBox(new QCheckBox(text("IDS_AC_DONTSHOWAGAIN"), box));
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // Raised while the question is open and lowered again in the finished handler; the two calls
    // must stay paired or the count would remain too high.
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    std::weak_ptr<bool> alive = m_alive;
    // The paths are captured by value because the answer comes after this method has returned. The
    // box is the connection's context, so its life and this object's are guarded separately.
    QObject::connect(box, &QMessageBox::finished, box, [this, alive, box, yes, paths] {
        ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
        const bool confirmed = box->clickedButton() == yes;
        const bool suppress = box->checkBox() && box->checkBox()->isChecked();
        box->deleteLater();
        if (!alive.expired())
            m_confirmation = nullptr;
        if (alive.expired() || !confirmed)
            return;
        // The check box counts only together with Yes: after No the handler has already returned,
        // and the setting is unchanged.
        if (MainConfig *c = mainConfig())
            c->setShowRemoveWarning(!suppress);
        moveFiles(paths);
    });
    box->open();
}

// Sorts the paths into those gone from their folder, which are returned, and those still there,
// which add a line with name and error to failures. Of three files, one trashed, one already
// missing and one refused, two are returned and one is reported.
QList<ZBPathString> NavFileCommands::moveFilesToTrash(const QList<ZBPathString> &paths, QStringList *failures)
{
    QList<ZBPathString> deleted;
    for (const ZBPathString &p : paths) {
        QString error;
        // Gone from its folder, into the trash or already before: off the list.
        if (FileTrash::moveToTrash(p.path(), &error) || !somethingAt(p.path())) {
            deleted.append(p);
            continue;
        }
        if (failures)
            failures->append(ZBPathString::displayString(ZBPathString::lastPathComponent(p.path())) + QStringLiteral(": ") + error);
    }
    return deleted;
}

void NavFileCommands::moveFiles(const QList<ZBPathString> &paths)
{
    QStringList failures;
    const QList<ZBPathString> deleted = moveFilesToTrash(paths, &failures);
    // With a failure, the notification waits until the alert is closed. It then names just the
    // files that are gone, and the list is empty if none could be moved.
    if (failures.isEmpty()) {
        m_nav.postNotificationForDeletedFiles(deleted);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    NavigateController *nav = &m_nav;
    QWidget *window = m_nav.m_view ? m_nav.m_view->widget() : nullptr;
    (new ZBAlertSheet())->beginAlertSheet(
        text("IDS_FailedDeleteFile"), text("IDS_OK"), QString(), QString(), window,
        [alive, nav, deleted](int) {
            if (!alive.expired())
                nav->postNotificationForDeletedFiles(deleted);
        },
        failures.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- reveal

void NavFileCommands::revealCurFileInFinder()
{
    if (m_nav.m_curFilePath)
        revealFile(m_nav.m_curFilePath->path());
}

void NavFileCommands::revealFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // The path is made absolute before its folder is cut off, so a relative path also gives a
    // usable URL. This folder is the fallback for both a missing bus and a failed call.
    const QUrl folder = ZBPathString::fileURLWithPath(ZBPathString::stringByDeletingLastPathComponent(ZBPathString::absolutePath(path)));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(ZBPathString::fileURI(path))} << QString();
    // The call does not block the interface; after 5 seconds without a reply it counts as an error
    // and the folder is opened instead. The handler captures only the folder, so it works even if
    // this object is gone, and the watcher deletes itself.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *w) {
        if (w->isError())
            QDesktopServices::openUrl(folder);
        w->deleteLater();
    });
}
