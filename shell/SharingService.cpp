/*
 * Offers share targets from a fixed table and hands copies of image files to a mail handoff. The
 * availability queries all rest on isSharingServiceEnable, which accepts only the e-mail type and
 * then asks handoffAvailable. shareFiles checks its input on the calling thread, copies on the
 * output queue and reports on the main thread; the queued job works on its own captured values and
 * does not reach back into the service. The remembered availability answer is kept without a lock,
 * so the queries belong on one thread.
 */
#include "shell/SharingService.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/MainThread.h"
#include "shell/AppDelegate.h"
#include "shell/OutputJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

struct Row {
    qint64 type;
    const char *titleKey;
    const char *icon;
};
// In the order of the share menus.
const Row kRows[] = {{2, "IDS_MENU_FLICKR", "Icon_ItmFlickr"},      {3, "IDS_MENU_TWITTER", "Icon_ItmTwitter"},
                     {1, "IDS_MENU_FACEBOOK", "Icon_ItmFacebook"},  {33, "IDS_MENU_EMAIL", "icon_itmemail"},
                     {36, "IDS_MENU_MESSAGE_e", "icon_itmmessage"}, {37, "IDS_MENU_AIRDROP_e", "icon_itmairdrop"},
                     {34, "IDS_MENU_IPHOTO", "icon_itmiphoto"},     {35, "IDS_MENU_APERTURE_e", "icon_itmaperture"}};

const Row *rowFor(qint64 type)
{
    for (const Row &row : kRows)
        if (row.type == type)
            return &row;
    return nullptr;
}

}

SharingService &SharingService::defaultSharingService()
{
    static SharingService service{EmailHandoff(), QString(), 2000};
    return service;
}

SharingService::SharingService(EmailHandoff handoff, QString copyFolder, int recheckAfterMs)
    : m_handoff(handoff), m_copyFolder(std::move(copyFolder)), m_recheckAfterMs(recheckAfterMs)
{
}

bool SharingService::handoffAvailable()
{
    // Zero or less turns the cache off; the stored answer and its timer are then not used at all.
    if (m_recheckAfterMs <= 0)
        return m_handoff.isAvailable();
    // The timer is invalid until the first call, which therefore asks. With 2000, a call 500 ms
    // after a check returns the stored answer, and one 2500 ms after it asks again and restarts
    // the timer.
    if (!m_availableAge.isValid() || m_availableAge.elapsed() > m_recheckAfterMs) {
        m_available = m_handoff.isAvailable();
        m_availableAge.start();
    }
    return m_available;
}

QString SharingService::titleKey(qint64 shareType)
{
    const Row *row = rowFor(shareType);
    return row ? QString::fromLatin1(row->titleKey) : QString();
}

QString SharingService::iconName(qint64 shareType)
{
    const Row *row = rowFor(shareType);
    return row ? QString::fromLatin1(row->icon) : QString();
}

bool SharingService::isSharingServiceEnable(qint64 shareType)
{
    // The type is compared first, so asking about another target costs no handoff check.
    return shareType == ShareEmail && handoffAvailable();
}

QList<qint64> SharingService::availableShareTypes()
{
    QList<qint64> out;
    for (const Row &row : kRows)
        if (isSharingServiceEnable(row.type))
            out.append(row.type);
    return out;
}

qint64 SharingService::firstAvailableShareType()
{
    const QList<qint64> types = availableShareTypes();
    // 0 is not a type in kRows, so it can stand for "none".
    return types.isEmpty() ? 0 : types.first();
}

QString SharingService::copyFolder() const
{
    if (!m_copyFolder.isEmpty())
        return m_copyFolder;
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    // Without a delegate the result is empty, which shareFiles treats as a failure.
    return delegate ? delegate->temporaryDirectoryWithSubDir(QStringLiteral("$share$")) : QString();
}

void SharingService::shareFiles(const QList<ShareFileInfoPtr> &files, qint64 shareType, std::function<void(bool)> done)
{
    // The early returns call done before shareFiles returns, while a queued share calls it later
    // from the main thread, so callers must cope with both.
    auto finish = [done](bool handed) {
        if (done)
            done(handed);
    };
    if (files.isEmpty() || !isSharingServiceEnable(shareType)) {
        finish(false);
        return;
    }
    const QString folder = copyFolder();
    if (folder.isEmpty()) {
        finish(false);
        return;
    }
    EmailHandoff handoff = m_handoff;
    OutputJobs::queue().addOperation([files, folder, handoff, finish](Operation &) mutable {
        // A fresh folder of ours per share: the copies keep their file names.
        QTemporaryDir share(QDir(folder).filePath(QStringLiteral("share-XXXXXX")));
        // The copies must outlive this job, because the target may read them long after the
        // handoff. Automatic removal would delete them as soon as share goes out of scope.
        share.setAutoRemove(false);
        QStringList copies;
        if (share.isValid()) {
            ZBPhotoLoader *loader = PublicObject::getPublicObject() ? PublicObject::getPublicObject()->photoLoader() : nullptr;
            for (const ShareFileInfoPtr &file : files) {
                if (!file)
                    continue;
                // Only the file's bytes are handed on: its header says whether
                // it is an image we read, and no decode is kept meanwhile.
                const bool readable = file->originalImage || file->imgBaseInfo()
                                      || (loader && loader->loadImgBaseInfo(file->filePath(), nullptr));
                file->originalImage.reset();
                if (!readable)
                    continue;   // left out without a message
                const QString source = file->filePath().path();
                const QString target = ZBPathTools::claimWritableFilePathInDirectory(
                    QUrl::fromLocalFile(share.path()), QFileInfo(source).fileName());
                // A file without a target name or with a failed copy is skipped, and the others
                // still go on.
                if (!target.isEmpty() && OutputJobs::copyFileInto(source, target))
                    copies << target;
            }
            if (copies.isEmpty())
                QDir().rmdir(share.path());
        }
        performOnMainThread([handoff, copies, finish]() mutable {
            // With no copies the handoff is not called and done receives false. Of three files
            // with one unreadable, two copies are handed over and done receives the handoff's own
            // answer.
            finish(!copies.isEmpty() && handoff.composeWithAttachments(copies));
        });
    });
}
