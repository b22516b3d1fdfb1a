/*
 * Hands copies of picture files to the desktop's mail program and answers which share targets can
 * be used. shareFiles finds a mail route, copies the files on the OutputJobs queue, then goes back
 * to the main thread to compose the message and report the outcome. The menu questions take titles
 * and icons from a table, and availability from m_route. Copies live in a ShareCopySet folder that
 * is deleted at once or after a delay, depending on the route.
 */
#include "output/SharingService.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "output/OutputJobs.h"
#include "output/ShareCopySet.h"


namespace {

// One share target: its type, the resource key of its title and its icon's name.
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

// The row of a type, or null for an unknown one, which the callers turn into an empty string.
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

SharingService::SharingService(EmailHandoff handoff, QString copyRoot, int recheckAfterMs, int keepTakenCopiesMs)
    : m_handoff(handoff), m_copyRoot(std::move(copyRoot)), m_keepTakenCopiesMs(keepTakenCopiesMs),
      m_route([handoff](std::function<void(int)> answer) mutable {
                  // m_route deals in plain integers, so the route is cast here and compared with
                  // None in isSharingServiceEnable.
                  handoff.findRoute([answer](EmailHandoff::Route route) { answer(int(route)); });
              },
              recheckAfterMs, EmailHandoff::None)
{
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
    // Only e-mail can be enabled. The other targets have a title and an icon but answer false
    // before m_route is asked.
    return shareType == ShareEmail && m_route.value() != EmailHandoff::None;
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
    // 0 is the type of no row, so it can stand for none.
    return types.isEmpty() ? 0 : types.first();
}

QString SharingService::copyRoot() const { return m_copyRoot.isEmpty() ? ShareCopySet::defaultRoot() : m_copyRoot; }

void SharingService::removeStaleCopies()
{
    const QString root = ShareCopySet::defaultRoot();
    // root is captured by value because the operation runs later on the queue. Only the default
    // root is swept, not one given to the constructor. The limit is 86400 seconds.
    OutputJobs::queue().addOperation([root](Operation &) { ShareCopySet::removeSetsOlderThan(root, 24 * 60 * 60); });
}

void SharingService::shareFiles(const QList<ShareFileInfoPtr> &files, qint64 shareType,
                                std::function<void(const ShareOutcome &)> done)
{
    // done may be empty, so every outcome passes through here.
    auto finish = [done](const ShareOutcome &outcome) {
        if (done)
            done(outcome);
    };
    auto fail = [finish](const QString &reason) {
        ShareOutcome outcome;
        outcome.reason = reason;
        finish(outcome);
    };
    // This refusal and the next call done before shareFiles returns; later outcomes come through
    // callbacks.
    if (files.isEmpty()) {
        fail(QStringLiteral("No file was chosen."));
        return;
    }
    if (shareType != ShareEmail) {
        fail(QStringLiteral("This way of sharing is not available on this desktop."));
        return;
    }
    // The closures below take copies and not this, so they do not depend on the service object
    // while the work runs.
    EmailHandoff handoff = m_handoff;
    const QString root = copyRoot();
    // In milliseconds; divided by 1000.0 for the timer, so 1500 becomes 1.5 seconds and not 1.
    const int keepMs = m_keepTakenCopiesMs;
    // The route is looked up anew for each share instead of being taken from m_route.
    handoff.findRoute([files, handoff, root, keepMs, finish, fail](EmailHandoff::Route route) mutable {
        if (route == EmailHandoff::None) {
            fail(QStringLiteral("No mail program is set up on this desktop."));
            return;
        }
        // Copying may take long, so it runs on the queue that the quit waits for.
        OutputJobs::queue().addOperation([files, handoff, root, keepMs, route, finish](Operation &) mutable {
            ShareOutcome outcome;
            QString error;
            const QString set = ShareCopySet::make(root, &error);
            QStringList copies;
            bool anyReadable = false;
            // With no folder every file below is skipped, and this reason reaches the caller
            // unchanged.
            if (set.isEmpty())
                outcome.reason = QStringLiteral("The copies cannot be made in %1: %2").arg(ZBPathString::displayString(root), error);
            // Without a loader, only files whose image or base information is already there count
            // as readable.
            ZBPhotoLoader *loader = PublicObject::getPublicObject() ? PublicObject::getPublicObject()->photoLoader() : nullptr;
            for (const ShareFileInfoPtr &file : files) {
                if (!file || set.isEmpty())
                    continue;
                // Only the file's bytes are handed on: its header says whether
                // it is an image we read, and no decode is kept meanwhile.
                const bool readable = file->originalImage || file->imgBaseInfo()
                                      || (loader && loader->loadImgBaseInfo(file->filePath(), nullptr));
                file->originalImage.reset();
                if (!readable)
                    continue;   // left out without a message
                // Tells apart the two reasons given below when nothing was copied.
                anyReadable = true;
                const QString source = file->filePath().path();
                const QString name = ZBPathString::lastPathComponent(source);
                // The name is adapted for xdg-email only, and messages keep the original one.
                // copyInto numbers repeated names, so files of the same name from different
                // folders can share a set.
                const QString copy = ShareCopySet::copyInto(
                    source, set, route == EmailHandoff::XdgEmail ? EmailHandoff::xdgEmailFileName(name) : name, &error);
                // One failed copy does not stop the others: with three files and one failure, two
                // are sent and one is listed in failedFiles.
                if (copy.isEmpty())
                    outcome.failedFiles << QStringLiteral("%1: %2").arg(ZBPathString::displayString(name), error);
                else
                    copies << copy;
            }
            // An empty set is of no use to a message and is removed right away.
            if (copies.isEmpty() && !set.isEmpty()) {
                ShareCopySet::remove(set);
                if (!anyReadable)
                    outcome.reason = QStringLiteral("None of the files is a picture that can be opened.");
                else
                    outcome.reason = QStringLiteral("None of the files could be copied for the message.");
            }
            // compose and the final report run on the main thread; the lists travel as copies.
            performOnMainThread([handoff, route, set, copies, keepMs, outcome, finish]() mutable {
                if (copies.isEmpty()) {
                    finish(outcome);
                    return;
                }
                handoff.compose(route, copies, [route, set, keepMs, outcome, finish](bool ok, const QString &reason) mutable {
                    outcome.handedOver = ok;
                    // Replaces the reason with the one from compose; failedFiles still names the
                    // files left behind.
                    outcome.reason = reason;
                    // The portal holds open files, and a refused message needs
                    // nothing: those copies go now. A mail program started by
                    // xdg-email may read its files a little later.
                    if (!ok || route == EmailHandoff::Portal)
                        ShareCopySet::remove(set);
                    else
                        Clock::current().startTimer(keepMs / 1000.0, false, [set] { ShareCopySet::remove(set); }, false);
                    finish(outcome);
                });
            });
        });
    });
}

bool SharingService::offersActionItem(MainActionType type)
{
    // The table decides, given the sandbox state and a callback that asks the shared service about
    // a share type.
    return MainActionTable::canShowActionItem(type, ZBBookmarkCache::defaultCache().isSandBoxed(), [](qint64 t) {
        return defaultSharingService().isSharingServiceEnable(t);
    });
}
