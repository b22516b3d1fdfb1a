/*
 * Ties the application's events to its shared services: the worker queue, the settings, the
 * temporary folder and a cache of default images. Paths to open are first tested by
 * extractSupportedFiles, which judges single files by extension or type and leaves folders to
 * PhotoSearchHandler, and only then reach the main window controller. The accepted types and
 * extensions come from the PublicObject singleton, and questions of file association go on to
 * FileAssociations. Quitting follows a fixed order, in which work is cancelled, settings are saved
 * and output jobs finish before the temporary folders are emptied.
 */
#include "AppDelegate.h"
#include "foundation/ZBPathString.h"
#include "shell/OutputJobs.h"

#include "foundation/MainConfig.h"
#include "foundation/PhotoSearchHandler.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBFileInfo.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "platform/UniformTypes.h"
#include "kit/ZBNineSliceImageRep.h"
#include "shell/FileAssociations.h"
#include "shell/MainWndController.h"
#include "shell/SharingService.h"

#include <QWidget>

#include <QDir>
#include <sys/stat.h>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// Not owned. Null before the first delegate is built and after the registered one is destroyed, so
// callers of sharedDelegate can get null.
AppDelegate *g_delegate = nullptr;
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent),
      m_operationQueue(std::make_unique<OperationQueue>(sharedQueueWidth(QThread::idealThreadCount()))),
      m_mainConfig(std::make_unique<MainConfig>())
{
    g_delegate = this;
    PublicObject::getPublicObject();
}

AppDelegate::~AppDelegate()
{
    // Another delegate may have registered since; destroying the older one must not unregister it.
    if (g_delegate == this)
        g_delegate = nullptr;
}

AppDelegate *AppDelegate::sharedDelegate() { return g_delegate; }

// At least two workers, so one long read does not block all others: 1 gives 2, 3 gives 3, 8 gives
// 8. The bound also covers a count of 0 or less.
int AppDelegate::sharedQueueWidth(int processorCount)
{
    return processorCount < 3 ? 2 : processorCount;
}

QStringList AppDelegate::allowedFileTypes() const
{
    return PublicObject::getPublicObject()->allowedFileTypes();
}

QStringList AppDelegate::allowedFileExtensions() const
{
    return PublicObject::getPublicObject()->allowedFileExtensions();
}

bool AppDelegate::fileTypeAssociated(const QString &type, const QString &app, QString *curAssociatedApp)
{
    return FileAssociations::fileTypeAssociated(DesktopHandlerAccess::desktop(), type, app, curAssociatedApp);
}

void AppDelegate::makeFileAssoicateForFileTypes(const QStringList &types)
{
    FileAssociations::makeFileAssociateForFileTypes(DesktopHandlerAccess::desktop(), types, allowedFileTypes(),
                                                    mainConfig());
}

QString AppDelegate::preferredOtherAppBundleIDForType(const QString &type,
                                                      const std::optional<QVariantMap> &prevAssociatedApps,
                                                      const QString &curAppBundleID)
{
    DesktopHandlerAccess access = DesktopHandlerAccess::desktop();
    // Changes only this local access object; with an empty id the desktop's own application id
    // stays in force.
    if (!curAppBundleID.isEmpty())
        access.ownApplicationId = curAppBundleID;
    return FileAssociations::preferredOtherAppForType(access, type, prevAssociatedApps,
                                                      PublicObject::getPublicObject()->allowedFileTypes());
}

QStringList AppDelegate::allowedWriteFileTypes()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

// The extension is lowered before the lookup, so the entries of extensions must be lower case. A
// file whose extension is not listed can still pass through its type.
bool AppDelegate::checkSupportForFilePath(const QString &path, const QStringList &extensions,
                                          const std::optional<QStringList> &types)
{
    // The extension test is the cheap one: try it first, the answer is the same.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // The dot must come after the last slash: in "/a.b/c" the dot is at 2 and the slash at 4, so
    // there is no extension. A bare name that begins with its only dot has none either.
    if (dot > slash + 0 && dot > 0) {
        const QString ext = path.mid(dot + 1).toLower();
        if (!ext.isEmpty() && extensions.contains(ext))
            return true;
    }
    if (types && !types->isEmpty()) {
        const QString type = UniformTypes::typeOfFile(path);
        if (!type.isEmpty()) {
            for (const QString &t : *types) {
                // A conformance test, not equality, so a listed general type also admits the more
                // specific types below it.
                if (UniformTypes::conformsTo(type, t))
                    return true;
            }
        }
    }
    return false;
}

bool AppDelegate::checkSupportForFilePathUrl(const QUrl &url, const QStringList &extensions,
                                             const std::optional<QStringList> &types)
{
    return checkSupportForFilePath(ZBPathString::pathWithFileURL(url), extensions, types);
}

// The image header decides when it is known, so a GIF under another extension is still recognised.
// The suffix counts only when there is no header information.
bool AppDelegate::isGifFile(const ZBFileInfo &info)
{
    if (const auto header = info.imgBaseInfo())
        return header->KJCMImageType() == KJCMImageTypeGIF;
    const QString path = info.filePath().path();
    return QFileInfo(path).suffix().toLower() == QLatin1String("gif");
}

// The type number is the index into keys, so the order of the table is part of the contract, and
// the upper bound of 18 must change with its length. Numbers outside it give an empty string.
QString AppDelegate::fileInfoDisplayNameByType(int fileInfoType)
{
    static const char *const keys[] = {
        "IDS_FileName", "IDS_Resolution", "IDS_DateTaken", "IDS_FileSize", "IDS_CameraMaker",
        "IDS_CameraModel", "IDS_FNumber", "IDS_ExposureTime", "IDS_ISO", "IDS_ExposureBias",
        "IDS_FocalLength", "IDS_Flash", "IDS_MeteringMode", "IDS_ExposureProgram", "IDS_WhiteBalance",
        "IDS_Brightness", "IDS_Contrast", "IDS_Saturation", "IDS_Lens"};
    if (fileInfoType < 0 || fileInfoType > 18)
        return {};
    return Resources::string(QString::fromLatin1(keys[fileInfoType]));
}

// Runs the full search in its stop-early form and without storing bookmarks, so it can serve as a
// mere test.
QString AppDelegate::firstSupportedFileInPaths(const QStringList &paths, bool includeSubDir)
{
    const QList<ZBPathString> found = extractSupportedFiles(paths, includeSubDir, true, false);
    return found.isEmpty() ? QString() : found.first().path();
}

QList<ZBPathString> AppDelegate::extractSupportedFiles(const QStringList &paths, bool includeSubDir)
{
    return extractSupportedFiles(paths, includeSubDir, false, true);
}

// Works in passes: single files first, then the folders, then their subfolders if nothing has
// turned up. Files therefore precede folder contents whatever the order of paths: a folder
// followed by a.jpg yields a.jpg first.
QList<ZBPathString> AppDelegate::extractSupportedFiles(const QStringList &paths, bool includeSubDir,
                                                       bool stopWhileFindFirst, bool cacheBookmark)
{
    const QStringList extensions = allowedFileExtensions();
    const QStringList types = allowedFileTypes();
    QList<ZBPathString> result;
    // Keeps the first occurrence of each path, for instance when a file is given both by itself
    // and through its folder.
    QSet<ZBPathString> seen;
    auto take = [&](const ZBPathString &p) {
        if (!seen.contains(p)) {
            seen.insert(p);
            result.append(p);
        }
    };

    QStringList folders;
    QSet<QString> accessedParents;
    for (const QString &path : paths) {
        struct stat st;
        // Paths that cannot be examined, such as deleted files, are skipped without an error.
        // Since stat follows symbolic links, a link to a folder counts as a folder.
        if (::stat(ZBPathString::fileSystemRepresentation(path).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            folders.append(path);
            continue;
        }
        // Access is opened before the support test, which may need to look at the file itself. The
        // set limits this to one call per parent folder, however many of its files are listed.
        if (cacheBookmark) {
            const QString parent = ZBPathString::stringByDeletingLastPathComponent(path).toLower();
            if (!accessedParents.contains(parent)) {
                accessedParents.insert(parent);
                ZBBookmarkCache::defaultCache().startAccessingSecurityScopedResourceForPath(parent);
            }
        }
        if (checkSupportForFilePath(path, extensions, types)) {
            take(ZBPathString(path, false));
            // Only a directly named file ends the search here. In the folder pass the flag goes to
            // the enumeration instead, so each folder can still add a result.
            if (stopWhileFindFirst)
                return result;
        }
    }

    for (const QString &folder : folders) {
        // A bookmark is stored only for a folder that no cached one already gives access to.
        if (cacheBookmark
            && ZBBookmarkCache::defaultCache().securityScopedURLAllowingAccessToPath(folder).isEmpty())
            ZBBookmarkCache::defaultCache().cacheSecurityScopedURL(ZBPathString::fileURLWithPath(folder));
        const auto files = PhotoSearchHandler::EnumDirectoryFiles(ZBPathString::fileURLWithPath(folder), false, extensions,
                                                                  types, stopWhileFindFirst);
        if (files) {
            for (const ZBPathString &p : *files)
                take(p);
        }
    }

    // Depends on the whole result: one supported file from any path or folder above keeps the
    // subfolders from being searched. The last argument asks each search to stop at its first
    // find, whatever the caller passed.
    if (includeSubDir && result.isEmpty()) {
        for (const QString &folder : folders) {
            const auto files = PhotoSearchHandler::EnumDirectoryFiles(ZBPathString::fileURLWithPath(folder), true, extensions,
                                                                      types, true);
            if (files) {
                for (const ZBPathString &p : *files)
                    take(p);
            }
        }
    }
    return result;
}

QUrl AppDelegate::temporaryDirectoryUrlWithSubDir(const QString &subDir)
{
    const QString path = temporaryDirectoryWithSubDir(subDir);
    // The closing slash makes relative names resolve inside the folder; without it QUrl would
    // replace the last component. An empty path must stay an empty URL instead of turning into
    // "/".
    return path.isEmpty() ? QUrl() : ZBPathString::fileURLWithPath(path + QLatin1Char('/'));
}

QString AppDelegate::temporaryDirectoryWithSubDir(const QString &subDir)
{
    return m_temporaryFolder.subfolder(subDir);
}

void AppDelegate::applicationWillTerminate()
{
    // Cancelled first, so that the wait below covers only steps already under way.
    m_operationQueue->cancelAllOperations();
    ZBBookmarkCache::defaultCache().stopAccessingAllSecurityScopedResource();
    // Loads and thumbnails stop at their next step; one held in the system
    // (a folder on a server that stopped answering) does not hold the quit.
    const bool settled = m_operationQueue->waitUntilAllOperationsAreFinished(std::chrono::seconds(5));
    // Comes after the wait of at most five seconds, yet does not depend on its outcome, so the
    // settings are saved even when a read hangs.
    m_mainConfig->save(false);
    // Copies for printing and sharing are written to the end before our folders are emptied.
    OutputJobs::waitUntilAllOperationsAreFinished();
    m_temporaryFolder.emptyOwnSubfolders();
    // Left until last because _Exit runs no destructors or exit handlers: whatever has to reach
    // the disk must be done by this point. For the same reason the streams are flushed by hand.
    if (!settled) {
        std::fprintf(stderr, "vitrine: a background read did not finish; quitting without it\n");
        std::fflush(nullptr);
        std::_Exit(0);   // the queue's teardown would wait for that read again
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    SharingService::removeStaleCopies();   // sets of share copies a mail program had long since
    if (m_mainWndController)
        m_mainWndController->applicationDidFinishLaunching();
}

void AppDelegate::applicationOpenFiles(const QStringList &paths)
{
    // The test looks at named files and the top level of folders only. If nothing there is
    // supported, the window keeps what it shows; otherwise the controller gets the full list of
    // paths, not just the supported ones.
    if (!m_mainWndController || firstSupportedFileInPaths(paths, false).isEmpty())
        return;
    m_mainWndController->openFiles(paths, false);
}

// Brings the existing window back and creates none. The answer is true even when there is no
// window.
bool AppDelegate::applicationOpenUntitledFile()
{
    if (m_mainWndController) {
        if (QWidget *window = m_mainWndController->getCurWindow()) {
            // Calling show on a minimised window would leave it minimised, so that case needs
            // showNormal.
            if (window->isMinimized())
                window->showNormal();
            else
                window->show();
            window->raise();
            window->activateWindow();
        }
    }
    return true;
}

QImage AppDelegate::defaultImage(int defaultImageType)
{
    const auto held = m_defaultImages.constFind(defaultImageType);
    if (held != m_defaultImages.constEnd())
        return *held;
    // The null entry fills index 0, so types 1 to 3 index the table directly. The range check has
    // to come before the lookup.
    static const char *const names[] = {nullptr, "Img_DefaultThumb", "Img_BadThumb", "Img_Default"};
    if (defaultImageType < 1 || defaultImageType > 3)
        return {};
    const QImage image = ZBNineSliceImageRep::loadImageWithoutExtension(QString::fromLatin1(names[defaultImageType]));
    // A failed load is not remembered, so the next request tries again.
    if (!image.isNull())
        m_defaultImages.insert(defaultImageType, image);
    return image;
}

QString AppDelegate::appName() const { return QStringLiteral("Vitrine"); }

QString AppDelegate::appVersion() const { return QStringLiteral("0.1"); }
