/*
 * Runs the save dialog and turns the user's choice into a checked path plus parameters.
 * beginSheetModalForWindow builds the dialog as a local, publishes it in m_savePanel, seeds the
 * name and type, runs it, and lets fileWriteable decide whether the handler gets success. During
 * the run a format change reaches saveTypeChangedOfImageSaveParamController through the parameter
 * controller, which reorders the allowed types and then updates the filter, the name and the
 * default suffix. The name and filter helpers do nothing while m_savePanel is null.
 */
#include "viewer/save/ZBMultiFileTypeSavePanelController.h"
#include "foundation/ZBPathString.h"

#include "foundation/ZBPathTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBAlertSheet.h"
#include "platform/Resources.h"
#include "foundation/SupportedFiles.h"
#include "viewer/save/ZBImageSaveParamView.h"
#include "viewer/save/ZBSavePanelWrapper.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Resources::text;

// The extension of a file name ("" without one); a leading dot is no extension.
QString extensionOf(const QString &name)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", and ".hidden", with its dot at 0, gives
    // nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString baseNameOf(const QString &name)
{
    // Cuts at the same dot as extensionOf, so "a.tar.gz" gives "a.tar" and ".hidden" stays whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

ZBMultiFileTypeSavePanelController::ZBMultiFileTypeSavePanelController()
{
    // The parameter controller is a member, so the plain pointer it keeps to this object cannot
    // outlive it.
    m_imageSaveParamController.setDelegate(this);
}

ZBMultiFileTypeSavePanelController::~ZBMultiFileTypeSavePanelController() = default;

std::unique_ptr<ZBMultiFileTypeSavePanelController> ZBMultiFileTypeSavePanelController::multiFileTypeSavePanelController()
{
    return std::make_unique<ZBMultiFileTypeSavePanelController>();
}

QWidget *ZBMultiFileTypeSavePanelController::makeAccessoryView(QWidget *parent)
{
    return ZBImageSaveParamView::make(m_imageSaveParamController, parent);
}

void ZBMultiFileTypeSavePanelController::beginSheetModalForWindow(QWidget *window, const QUrl &srcFileUrl,
                                                                  const QUrl &defaultDstDirUrl,
                                                                  CompletionHandler completionHandler)
{
    QFileDialog panel(window);
    // The child lookups by name and the grid layout used below exist only in Qt's own dialog, so
    // this comes before them.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    // Wide enough for the name, size, type and date columns and the options below.
    panel.resize(960, 600);
    // The list's columns fit what they show (sizes, type names, dates); the name takes the rest.
    if (auto *list = panel.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = list->header();
        // Otherwise the last column would also stretch and share the spare room with the name
        // column.
        header->setStretchLastSection(false);
        const QFontMetrics metrics(list->font());
        const int widths[] = {0, metrics.horizontalAdvance(QStringLiteral("0000.0 KiB")),
                              metrics.horizontalAdvance(QStringLiteral("Windows BMP image")),
                              metrics.horizontalAdvance(QStringLiteral("00 Dec 0000 00:00:00"))};
        // Column 0 is left to the stretch mode set below, and the limit of 4 keeps the index
        // inside widths.
        for (int column = 1; column < header->count() && column < 4; ++column) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, widths[column] + 24);
        }
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Set before the name and filter helpers are called, since they return at once without a
    // panel.
    m_savePanel = &panel;
    m_allowedFileTypes = SupportedFiles::allowedWriteFileTypes();

    const QString srcName = QFileInfo(ZBPathString::pathWithFileURL(srcFileUrl)).fileName();
    QString extension = extensionOf(srcName);
    // A source that fails the write check is proposed as JPEG: a refused "scan.xyz" becomes
    // "scan.jpg".
    if (!SupportedFiles::checkSupportForFilePathUrl(srcFileUrl, SupportedFiles::allowedWriteFileTypes(), std::nullopt))
        extension = QStringLiteral("jpg");
    QString name = QStringLiteral("%1.%2").arg(baseNameOf(srcName), extension);
    if (defaultDstDirUrl.isValid() && !defaultDstDirUrl.isEmpty()) {
        panel.setDirectory(ZBPathString::pathWithFileURL(defaultDstDirUrl));
        // The folder is already set, so only the file name of the free path is used; an empty
        // result keeps the plain name.
        const QString free = ZBPathTools::writableFilePathInDirectory(defaultDstDirUrl, name);
        if (!free.isEmpty())
            name = QFileInfo(free).fileName();
    }
    // rowCount() is the first row below the dialog's own, and the view spans all columns. It has
    // to be in place before setSaveType below, so that its option page follows the signal.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(makeAccessoryView(&panel), grid->rowCount(), 0, 1, grid->columnCount());
    panel.selectFile(name);
    setNameFieldString(name);
    applyAllowedFileTypes();

    // Case is ignored, so "PNG" gives image/png; an extension missing from the table leaves JPEG.
    QString type = QStringLiteral("image/jpeg");
    for (const auto &row : ZBImageSaveParamController::savedFileExtensionAndUtis()) {
        if (row.second.compare(extension, Qt::CaseInsensitive) == 0)
            type = row.first;
    }
    // This also runs the delegate callback, which reorders the types and adjusts the filter and
    // the name.
    m_imageSaveParamController.setSaveType(type);
    panel.setDefaultSuffix(ZBImageSaveParamController::extensionForType(type));
    // The menu does not follow the controller, so it is moved by hand. setCurrentIndex does not
    // emit activated, so the type is not set a second time.
    if (auto *format = panel.findChild<QComboBox *>(QStringLiteral("formatMenu")))
        format->setCurrentIndex(std::max(0, format->findData(type)));

    const int response = ZBSavePanelWrapper().runModalForSavePanel(&panel);
    // The choice is read before the pointer is cleared, and the pointer is cleared before any
    // handler call, so a handler sees no run under way.
    const QString chosen = ZBPathString::pathWithQtPath(panel.selectedFiles().value(0));
    m_savePanel = nullptr;
    if (response != QDialog::Accepted || chosen.isEmpty()) {
        if (completionHandler)
            completionHandler(false, QUrl(), SaveParameters());
        return;
    }
    bool exists = false;
    if (fileWriteable(chosen, &exists)) {
        if (completionHandler)
            completionHandler(true, ZBPathString::fileURLWithPath(chosen), m_imageSaveParamController.saveParameters());
        return;
    }
    const QString message = text(exists ? "IDS_FileCannotOverwrite" : "IDS_NoPermissionToSaveFile");
    // The alert is shown from a deferred block; the QPointer becomes null if the window is
    // destroyed before then.
    QPointer<QWidget> parent = window;
    std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
        [parent, message] {
            (new ZBAlertSheet())->beginAlertSheet(message, text("IDS_OK"), QString(), QString(), parent, nullptr, QString());
        },
        0);
    if (completionHandler)
        completionHandler(false, QUrl(), SaveParameters());
}

void ZBMultiFileTypeSavePanelController::saveTypeChangedOfImageSaveParamController(ZBImageSaveParamController *controller)
{
    const QString e = ZBImageSaveParamController::extensionForType(controller->saveType());
    // Moves the chosen extension to the front without a duplicate, so repeated changes do not grow
    // the list: png, jpg, tiff with jpg chosen becomes jpg, png, tiff.
    QStringList types{e};
    for (const QString &t : m_allowedFileTypes) {
        if (t != e)
            types.append(t);
    }
    m_allowedFileTypes = types;
    applyAllowedFileTypes();
    updateNameFieldString();
    // A name typed without an extension gets the chosen format's.
    if (m_savePanel)
        m_savePanel->setDefaultSuffix(e);
}

void ZBMultiFileTypeSavePanelController::applyAllowedFileTypes()
{
    if (!m_savePanel)
        return;
    QStringList globs;
    for (const QString &t : m_allowedFileTypes)
        globs.append(QStringLiteral("*.") + t);
    // The patterns are joined with spaces, as in "*.jpg *.png", and make up a single filter entry.
    const QString name = nameFieldString();
    m_savePanel->setNameFilter(globs.join(QLatin1Char(' ')));
    setNameFieldString(name);   // changing the filter may clear the name
}

QString ZBMultiFileTypeSavePanelController::nameFieldString() const
{
    if (!m_savePanel)
        return QString();
    if (auto *edit = m_savePanel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        return edit->text();
    return QFileInfo(m_savePanel->selectedFiles().value(0)).fileName();
}

void ZBMultiFileTypeSavePanelController::setNameFieldString(const QString &name)
{
    if (!m_savePanel)
        return;
    if (auto *edit = m_savePanel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    else
        m_savePanel->selectFile(name);
}

void ZBMultiFileTypeSavePanelController::updateNameFieldString()
{
    const QString name = nameFieldString();
    const QString adjusted = checkWantedFileName(name, true);
    // Setting the text moves the cursor to the end, so an unchanged name is left alone.
    if (adjusted != name)
        setNameFieldString(adjusted);
}

QString ZBMultiFileTypeSavePanelController::checkWantedFileName(const QString &name, bool replace) const
{
    return checkWantedFileName(name, ZBImageSaveParamController::extensionForType(m_imageSaveParamController.saveType()),
                               replace);
}

QString ZBMultiFileTypeSavePanelController::checkWantedFileName(const QString &name, const QString &e, bool replace)
{
    if (name.isEmpty() || e.isEmpty())
        return name;
    // Only the comparison is lowercased: with "jpg" chosen, "A.JPG" matches and keeps its
    // capitals.
    const QString x = extensionOf(name).toLower();
    if (x == e)
        return name;
    bool known = false;
    for (const auto &row : ZBImageSaveParamController::savedFileExtensionAndUtis())
        known = known || row.second == x;
    // An ending outside the type table counts as part of the name, so "v1.2" becomes "v1.2.jpg"
    // and loses nothing.
    if (!known)
        return name + QLatin1Char('.') + e;
    // A known but different extension is swapped only on request: for "jpg", "photo.png" becomes
    // "photo.jpg" with replace and stays as it is without.
    if (replace)
        return baseNameOf(name) + QLatin1Char('.') + e;
    return name;
}

bool ZBMultiFileTypeSavePanelController::fileWriteable(const QString &path, bool *fileExistAlready)
{
    const QByteArray native = ZBPathString::fileSystemRepresentation(path);
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as existing; the
    // stat below then refuses it.
    const bool exists = ::lstat(native.constData(), &st) == 0;
    if (fileExistAlready)
        *fileExistAlready = exists;
    if (path.isEmpty())
        return false;
    if (exists) {
        // Replaced by a new file renamed over it: the file must be a regular,
        // writable file (a link's target counts) and its folder must take the new one.
        struct stat target;
        if (::stat(native.constData(), &target) != 0 || !S_ISREG(target.st_mode))
            return false;
        if (::access(native.constData(), W_OK) != 0)
            return false;
        const QString resolved = ZBPathTools::resolvedPath(path);
        // Renaming needs write and search permission on the folder that holds the real file, so
        // for a link this is the target's folder, not the link's.
        const QString folder = ZBPathString::stringByDeletingLastPathComponent(
            resolved.isEmpty() ? ZBPathString::absolutePath(path) : resolved);
        return ::access(ZBPathString::fileSystemRepresentation(folder).constData(), W_OK | X_OK) == 0;
    }
    // O_EXCL makes the open fail if anything has appeared at the path, so the unlink below removes
    // only the empty file created here.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(native.constData());
    return true;
}
