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
#include "platform/Sharing.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QString>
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

class SharingService {
public:
    enum : qint64 { ShareFacebook = 1, ShareFlickr = 2, ShareTwitter = 3, ShareEmail = 33, ShareIPhoto = 34,
                    ShareAperture = 35, ShareMessages = 36, ShareAirDrop = 37 };

    // Over the desktop's real mail handoff; copies go to the application's "$share$" folder.
    static SharingService &defaultSharingService();
    // copyFolder: where the private copies go (a new subfolder per share);
    // empty means the application's temporary "$share$" folder.
    // recheckAfterMs: how long an answer about the handoff is kept (menu
    // validation asks before every shortcut); 0 asks every time.
    explicit SharingService(EmailHandoff handoff, QString copyFolder = QString(), int recheckAfterMs = 0);

    // Whether the target exists here and can take files now.
    bool isSharingServiceEnable(qint64 shareType);
    // The targets that exist, in menu order (for the share menus and buttons).
    QList<qint64> availableShareTypes();
    // The first available target, else 0 (the share button's fall-back).
    qint64 firstAvailableShareType();
    static QString titleKey(qint64 shareType);
    static QString iconName(qint64 shareType);

    // Loads and copies on the output queue, then hands the copies to the
    // target on the main thread; done (optional) receives whether anything
    // was handed over.
    void shareFiles(const QList<ShareFileInfoPtr> &files, qint64 shareType, std::function<void(bool)> done = {});

private:
    QString copyFolder() const;

    bool handoffAvailable();

    EmailHandoff m_handoff;
    QString m_copyFolder;
    int m_recheckAfterMs = 0;
    bool m_available = false;
    QElapsedTimer m_availableAge;
};
