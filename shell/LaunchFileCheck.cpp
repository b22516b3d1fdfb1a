/*
 * Tests handed-over files before they are opened and words the refusals for stderr and for an
 * alert. refusedFiles does the sorting, with the test for supported files passed in by the caller.
 * openHandedOverFiles uses the delegate's own test for that, opens the list if at least one path
 * passes, and otherwise brings up the window and gives the refusals to showNoneOpened.
 */
#include "shell/LaunchFileCheck.h"

#include "foundation/ZBPathString.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"

#include <QMessageBox>
#include <sys/stat.h>

namespace LaunchFileCheck {

QList<Refused> refusedFiles(const QStringList &paths, const std::function<bool(const QString &)> &supported)
{
    QList<Refused> refused;
    for (const QString &path : paths) {
        struct stat st;
        // stat follows symbolic links, so a link whose target is gone is refused here. Other
        // failures, such as a parent folder that may not be searched, are also given as
        // NoSuchFile. The supported test is thus asked only about paths that exist.
        if (::stat(ZBPathString::fileSystemRepresentation(path).constData(), &st) != 0)
            refused.append({Refused::NoSuchFile, path});
        else if (!supported(path))
            refused.append({Refused::NotSupported, path});
    }
    return refused;
}

QString stderrLine(const Refused &refused)
{
    const QString reason = refused.reason == Refused::NoSuchFile ? QStringLiteral("no such file")
                                                                 : QStringLiteral("not a supported image");
    return QStringLiteral("vitrine: cannot open %1: %2\n").arg(refused.path, reason);
}

void showNoneOpened(QWidget *window, const QList<Refused> &refused)
{
    if (refused.isEmpty())
        return;
    QStringList lines;
    for (const Refused &r : refused)
        lines << QStringLiteral("%1 (%2)").arg(ZBPathString::lastPathComponent(r.path),
                                              Resources::string(r.reason == Refused::NoSuchFile
                                                                    ? QStringLiteral("IDS_OpenNoSuchFile")
                                                                    : QStringLiteral("IDS_OpenNotSupported")));
    auto *box = new QMessageBox(window);
    box->setObjectName(QStringLiteral("launchFilesRefused"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(Resources::string(QStringLiteral("IDS_OpenFilesRefused")));
    box->setInformativeText(lines.join(QLatin1Char('\n')));
    box->addButton(Resources::label(QStringLiteral("IDS_OK")), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A window-modal box needs a window to block; without one it blocks the whole application.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // open returns at once, so the box lives on the heap and deletes itself when closed.
    box->open();
}

void openHandedOverFiles(AppDelegate *delegate, const QStringList &paths)
{
    if (!delegate)
        return;
    if (paths.isEmpty()) {
        delegate->applicationOpenUntitledFile();
        return;
    }
    const QList<Refused> refused = refusedFiles(
        paths, [delegate](const QString &path) { return !delegate->firstSupportedFileInPaths({path}, false).isEmpty(); });
    // With three paths and two refused, 2 < 3, so the whole list goes to the delegate, refused
    // names included, and no alert is shown from here.
    if (refused.size() < paths.size()) {
        delegate->applicationOpenFiles(paths);
        return;
    }
    delegate->applicationOpenUntitledFile();
    MainWndController *main = delegate->mainWndController();
    showNoneOpened(main ? main->getCurWindow() : nullptr, refused);
}

}
