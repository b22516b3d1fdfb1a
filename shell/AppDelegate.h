#pragma once
// The application object's delegate: owner of the process-wide shared
// objects (the shared operation queue, the settings store, the placeholder
// images, the temporary folder), which it offers the lower layers as their
// AppServices. One instance, reached through AppDelegate::sharedDelegate().
#include "foundation/AppServices.h"
#include "foundation/ZBPathString.h"
#include "shell/TemporaryFolder.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class MainConfig;
class MainWndController;
class OperationQueue;

class AppDelegate : public QObject, public AppServices {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The one delegate of the running application (null before it is made).
    static AppDelegate *sharedDelegate();

    MainWndController *mainWndController() const { return m_mainWndController; }
    // Also installs the controller as the host of the viewer and the modes.
    void setMainWndController(MainWndController *controller);
    OperationQueue *operationQueue() const override { return m_operationQueue.get(); }
    MainConfig *mainConfig() const override { return m_mainConfig.get(); }

    QStringList allowedFileTypes() const override;
    QStringList allowedFileExtensions() const override;

    // Default viewer of image types (the desktop's associations, over GIO).
    // An empty application stands for this program.
    static bool fileTypeAssociated(const QString &type, const QString &app = {}, QString *curAssociatedApp = nullptr);
    // Makes this program the default viewer of exactly the readable types in
    // `types`, giving the others it holds back; remembers displaced handlers.
    void makeFileAssoicateForFileTypes(const QStringList &types);
    static QString preferredOtherAppBundleIDForType(const QString &type,
                                                    const std::optional<QVariantMap> &prevAssociatedApps,
                                                    const QString &curAppBundleID);

    // Supported files among paths the user handed over (files and folders).
    QString firstSupportedFileInPaths(const QStringList &paths, bool includeSubDir);
    QList<ZBPathString> extractSupportedFiles(const QStringList &paths, bool includeSubDir);
    QList<ZBPathString> extractSupportedFiles(const QStringList &paths, bool includeSubDir, bool stopWhileFindFirst,
                                              bool cacheBookmark);

    // A subfolder of the private temporary folder, created when missing; empty on failure.
    QUrl temporaryDirectoryUrlWithSubDir(const QString &subDir) override;
    QString temporaryDirectoryWithSubDir(const QString &subDir) override;
    TemporaryFolder &temporaryFolder() { return m_temporaryFolder; }

    // The quit clean-up: cancel and drain the shared queue, stop sandbox access,
    // save the settings, empty our own temporary subfolders.
    void applicationWillTerminate();

    // Platform events: launch finished, files handed to the program (arguments,
    // a second launch, Open Recent), reopening with no document, quit request.
    void applicationDidFinishLaunching();
    void applicationOpenFiles(const QStringList &paths);
    bool applicationOpenUntitledFile();
    bool applicationShouldTerminate() const { return true; }

    // The placeholder image of a DefaultImageType (1 "Img_DefaultThumb",
    // 2 "Img_BadThumb", 3 "Img_Default"); null for any other number or a missing image.
    QImage defaultImage(int defaultImageType) override;
    QString appName() const;
    QString appVersion() const;

    static QString fileInfoDisplayNameByType(int fileInfoType);
    // Operations at once on the shared queue for a processor count.
    static int sharedQueueWidth(int processorCount);

private:
    MainWndController *m_mainWndController = nullptr;
    std::unique_ptr<OperationQueue> m_operationQueue;
    std::unique_ptr<MainConfig> m_mainConfig;
    TemporaryFolder m_temporaryFolder;
    QHash<int, QImage> m_defaultImages;
};
