#pragma once
// The process-wide services the viewer, browser and editing parts need from
// the running application: the settings store, the shared operation queue,
// the supported types, the placeholder images and the private temporary
// folder. The application object implements them and installs itself at
// start-up; before that (and in tests that install nothing) shared() is null
// and callers fall back to their defaults.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

class MainConfig;
class OperationQueue;

class AppServices {
public:
    virtual ~AppServices() = default;

    // The installed services, null when none are.
    static AppServices *shared();
    // Installs services (null removes them). The caller keeps ownership.
    static void install(AppServices *services);
    // Removes services if they are the installed ones.
    static void uninstall(AppServices *services);

    virtual MainConfig *mainConfig() const = 0;
    virtual OperationQueue *operationQueue() const = 0;
    virtual QStringList allowedFileTypes() const = 0;
    virtual QStringList allowedFileExtensions() const = 0;
    // The placeholder image of a DefaultImageType (1 "Img_DefaultThumb",
    // 2 "Img_BadThumb", 3 "Img_Default"); null for any other number.
    virtual QImage defaultImage(int defaultImageType) = 0;
    // A subfolder of the private temporary folder, created when missing; empty on failure.
    virtual QString temporaryDirectoryWithSubDir(const QString &subDir) = 0;
    virtual QUrl temporaryDirectoryUrlWithSubDir(const QString &subDir) = 0;
};

// The settings store of the installed services, null when none are installed.
MainConfig *mainConfig();
