#pragma once
// Sharing the images of files with the desktop's sharing targets. Of the
// ShareType numbers (1 Facebook, 2 Flickr, 3 Twitter, 33 e-mail, 34 iPhoto,
// 35 Aperture, 36 Messages, 37 AirDrop) this desktop has e-mail only, and
// only when a mail handoff exists: every menu row and command is offered only
// for a target that exists. Sharing checks by its header that each file is
// an image it reads, copies the files that are into a private folder and
// hands the copies to the target; other files are left out, and nothing is
// handed over when none is left.
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBImage.h"
#include "kit/MainActionType.h"
#include "platform/AvailabilityProbe.h"
#include "platform/Sharing.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ShareFileInfo : public ZBFileInfo {
public:
    explicit ShareFileInfo(const ZBPathString &filePath) : ZBFileInfo(filePath) {}
    QImage rawThumb;
    // The image the viewer holds for the file, if any; the share itself
    // copies the file's bytes and lets go of it at once.
    ZBImagePtr originalImage;
};
using ShareFileInfoPtr = std::shared_ptr<ShareFileInfo>;

// What became of one share.
struct ShareOutcome {
    bool handedOver = false;   // the mail program took the copies
    QString reason;            // why nothing was handed over, when not
    QStringList failedFiles;   // "name: reason" of each file that could not be copied
};

class SharingService {
public:
    enum : qint64 { ShareFacebook = 1, ShareFlickr = 2, ShareTwitter = 3, ShareEmail = 33, ShareIPhoto = 34,
                    ShareAperture = 35, ShareMessages = 36, ShareAirDrop = 37 };

    // Over the desktop's real mail handoff; copies go under the user's cache.
    static SharingService &defaultSharingService();
    // copyRoot: where each share's set of copies goes (empty: the cache's
    // share folder). recheckAfterMs: how long an answer about the handoff is
    // kept (menu validation asks before every shortcut; the asking never
    // waits for the desktop: validation uses the last answer); 0 asks every
    // time. keepTakenCopiesMs: how long copies that xdg-email handed on stay
    // for the mail program to read.
    explicit SharingService(EmailHandoff handoff, QString copyRoot = QString(), int recheckAfterMs = 0,
                            int keepTakenCopiesMs = 60000);

    // Whether the target exists here and can take files now.
    bool isSharingServiceEnable(qint64 shareType);
    // Whether the menus offer a command: a share command only for a target
    // that exists on this desktop (and is allowed in a sandbox).
    static bool offersActionItem(MainActionType type);
    // The targets that exist, in menu order (for the share menus and buttons).
    QList<qint64> availableShareTypes();
    // The first available target, else 0 (the share button's fall-back).
    qint64 firstAvailableShareType();
    // Called when the targets that exist change (the handoff appeared or went).
    void setAvailabilityChanged(std::function<void()> changed) { m_route.setChanged(std::move(changed)); }
    static QString titleKey(qint64 shareType);
    static QString iconName(qint64 shareType);

    // Copies the files on the output queue, then hands the copies to the
    // target; done (optional) gets the outcome on the main thread.
    void shareFiles(const QList<ShareFileInfoPtr> &files, qint64 shareType,
                    std::function<void(const ShareOutcome &)> done = {});

    // Removes the sets of copies older than a day (run at start).
    static void removeStaleCopies();

private:
    QString copyRoot() const;

    EmailHandoff m_handoff;
    QString m_copyRoot;
    int m_keepTakenCopiesMs = 60000;
    AvailabilityProbe m_route;
};
