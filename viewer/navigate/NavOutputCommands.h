#pragma once
// The viewer's commands that hand the current image to the desktop: print
// (fitted to the page, with the pending turn applied), share (after the
// unsaved-turn gate, through the sharing service) and the desktop picture
// (the file itself, or a copy in "DesktopCache" when it is turned or not on a
// local disk). The turned image for print and the turned desktop copy come
// from the viewer's save session (a render-only job; a save to a name claimed
// in the cache folder); a plain copy runs on the output queue. The desktop
// calls run on the main thread.
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBImage.h"
#include "foundation/ZBImageRotateAngle.h"
#include "kit/MainActionType.h"

#include <QImage>
#include <QList>
#include <memory>
#include <QString>
#include <functional>

class NavigateController;
class ShareFileInfo;

class NavOutputCommands {
public:
    explicit NavOutputCommands(NavigateController *controller) : m_controller(controller) {}

    void printCurFile();
    bool doShareForType(qint64 shareType);
    // Hands the files to the sharing service; when it is done the program
    // comes to the front, and a share that failed (or left files out that
    // could not be copied) shows an alert with the reason.
    void shareFiles(const QList<std::shared_ptr<ShareFileInfo>> &files, qint64 shareType);
    void setCurFileToDesktop();
    // Sets the picture; after a successful set removes the earlier pictures
    // this program left in the cache folder (never the one just set, never
    // anything else). A failed set deletes nothing. True when set.
    bool setDesktopImageForFile(const QString &path);

    // "<ms since 1 January 2001 UTC>.jpg".
    static QString desktopCacheFileName(const QDateTime &now);
    // Removes the files named like desktopCacheFileName in the folder except
    // keepPath (regular files only, links never followed).
    static void removeEarlierDesktopPictures(const QString &folder, const QString &keepPath);

    // How the rendered image is printed (the print dialog unless a test replaces it).
    std::function<void(const QImage &)> printImage;
    // How the desktop picture is set (the desktop's backend unless a test replaces it).
    std::function<bool(const QString &path)> setDesktopPicture;
    // The folder of desktop pictures (the application's "DesktopCache" unless a test sets one).
    QString desktopCacheFolder;

private:
    // What every command does first: false when the command is not allowed;
    // else a running swipe is aborted and a turn animation ended.
    bool beginCommand(MainActionType action);

    NavigateController *m_controller;
};
