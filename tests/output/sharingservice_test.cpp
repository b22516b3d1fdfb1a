// Sharing: only targets that exist are offered; a share checks that each
// file loads, copies those that do into a private folder and hands the
// copies to the e-mail handoff (recorded); nothing is handed over when no
// file loads; the quit waits for copies being written before it empties the
// temporary folders.
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "output/OutputJobs.h"
#include "platform/DesktopPicture.h"
#include "output/ShareCopySet.h"
#include "output/SharingService.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "support/RecordingDesktopCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = std::shared_ptr<std::optional<ShareOutcome>>;

// The optional stays empty until the completion callback runs, so "no answer yet" can be told from
// a refused share. It is shared because the callback holds its own reference: one that fires after
// a test has given up still writes to live memory.
Result newResult() { return std::make_shared<std::optional<ShareOutcome>>(); }
std::function<void(const ShareOutcome &)> into(const Result &result)
{
    return [result](const ShareOutcome &outcome) { *result = outcome; };
}

// Runs the event loop until the outcome is stored or ten seconds have passed. On a timeout the
// optional comes back empty, so callers must assert it before they look inside.
std::optional<ShareOutcome> waitForDone(const Result &result)
{
    QElapsedTimer timer;
    timer.start();
    while (!*result && timer.elapsed() < 10000) {
        // Completions queued to this thread run only while its events are processed; a plain sleep
        // here would hold them back until the timeout. The short sleep afterwards keeps the loop
        // from spinning while nothing is queued.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return *result;
}

ShareFileInfoPtr record(const QString &path) { return std::make_shared<ShareFileInfo>(ZBPathString(path)); }

// A file that cannot be opened reads as empty, so a missing copy compared with a non-empty
// original fails as a mismatch.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

TEST(SharingService, OnlyTheEmailTargetIsOfferedAndOnlyWhenAHandoffExists)
{
    RecordingLauncher launcher;
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus));
    EXPECT_TRUE(service.availableShareTypes().isEmpty());
    EXPECT_EQ(service.firstAvailableShareType(), 0);
    // The tool is installed after the service was built. The checks below therefore pass only if
    // availability is looked up again on each question and the handoff refers to this very
    // launcher.
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    EXPECT_EQ(service.availableShareTypes(), (QList<qint64>{SharingService::ShareEmail}));
    EXPECT_EQ(service.firstAvailableShareType(), SharingService::ShareEmail);
    // With xdg-email installed, these ids are refused on their own account and not for want of a
    // mail route. The list includes 0, which firstAvailableShareType returns when there is nothing
    // to offer, and the unknown 99.
    for (qint64 t : {1, 2, 3, 34, 35, 36, 37, 0, 99})
        EXPECT_FALSE(service.isSharingServiceEnable(t)) << t;
    EXPECT_EQ(SharingService::titleKey(33), "IDS_MENU_EMAIL");
    EXPECT_EQ(SharingService::titleKey(99), "");
}

TEST(SharingService, LoadableFilesAreCopiedAndHandedOverAsOneArgumentEach)
{
    QTemporaryDir dir;
    // A leading dash, both kinds of quote, spaces and a command substitution in one name: a step
    // that split or evaluated it would change the argument compared below.
    const QString name = QStringLiteral("-it's a \"photo\" $(touch pwned).jpg");
    const QString photo = dir.filePath(name);
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    const QString broken = dir.filePath("broken.jpg");
    {
        // The name ends in .jpg but the content is text, so only trying to load the file can rule
        // it out.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image at all");
    }
    const QString copies = dir.filePath("copies");
    QDir().mkpath(copies);

    RecordingLauncher launcher;
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus), copies);

    const Result done = newResult();
    service.shareFiles({record(broken), record(photo)}, SharingService::ShareEmail, into(done));
    const auto outcome = waitForDone(done);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->handedOver);
    // The broken file is left out without an entry here. An entry is for a file that had loaded
    // and then could not be copied, as with gone.jpg in a later test.
    EXPECT_TRUE(outcome->failedFiles.isEmpty());
    ASSERT_EQ(launcher.calls.size(), 1);
    const QStringList args = launcher.calls[0].arguments;
    // One "--attach" and one path: the broken file adds no argument, and the spaces in the name do
    // not split the path.
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "--attach");
    // A private copy under the name xdg-email hands on safely, with the same bytes.
    EXPECT_TRUE(args[1].startsWith(copies + "/set-"));
    // Only the quotes are replaced by underscores; spaces, dollar sign, brackets and the leading
    // dash stay. The dash cannot be read as an option because the argument begins with the
    // folder's path.
    EXPECT_TRUE(args[1].endsWith("/-it_s a _photo_ $(touch pwned).jpg")) << args[1].toStdString();
    EXPECT_EQ(bytesOf(args[1]), bytesOf(photo));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));

    // No file loads: no call at all.
    launcher.calls.clear();
    const Result none = newResult();
    // One file has the wrong content and the other does not exist. Neither loads, and the callback
    // must still run, with a reason to show.
    service.shareFiles({record(broken), record(dir.filePath("missing.jpg"))}, SharingService::ShareEmail, into(none));
    ASSERT_TRUE(waitForDone(none));
    EXPECT_FALSE((*none)->handedOver);
    EXPECT_FALSE((*none)->reason.isEmpty());
    EXPECT_TRUE(launcher.calls.isEmpty());

    // A target that does not exist here: nothing is even tried.
    const Result web = newResult();
    service.shareFiles({record(photo)}, SharingService::ShareTwitter, into(web));
    // Checked without waiting: a target that is not offered is refused before shareFiles returns,
    // so the callback may run inside the call.
    ASSERT_TRUE(web->has_value());
    EXPECT_FALSE((*web)->handedOver);
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST(SharingService, AShareKeepsNoDecodedImageOnItsRecords)
{
    QTemporaryDir dir;
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg");
    ASSERT_TRUE(image.save(a, "JPEG"));
    ASSERT_TRUE(image.save(b, "JPEG"));
    const QString copies = dir.filePath("copies");
    QDir().mkpath(copies);
    RecordingLauncher launcher;
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus), copies);

    // A record as the favorites make it (nothing decoded) and one as the viewer makes it.
    const ShareFileInfoPtr favorite = record(a);
    const ShareFileInfoPtr viewed = record(b);
    // The decoded image is put on the record by hand, so the share starts with one record that
    // holds pixels and one that does not.
    viewed->originalImage = std::make_shared<ZBImage>(image, nullptr);
    const Result done = newResult();
    service.shareFiles({favorite, viewed}, SharingService::ShareEmail, into(done));
    ASSERT_TRUE(waitForDone(done));
    EXPECT_TRUE((*done)->handedOver);
    ASSERT_EQ(launcher.calls.size(), 1);
    // Two "--attach" pairs show that both records went all the way through; otherwise the null
    // checks below could pass for a record that was never loaded.
    EXPECT_EQ(launcher.calls[0].arguments.size(), 4);
    EXPECT_EQ(favorite->originalImage, nullptr);
    // Even an image that was there before the share is released, so code that shares a record must
    // not count on originalImage afterwards.
    EXPECT_EQ(viewed->originalImage, nullptr);
}

// A root that does not exist gives an empty list too, so an empty result means that no set is
// left, whether or not the root itself remains.
QStringList setsIn(const QString &root) { return QDir(root).entryList({"set-*"}, QDir::Dirs); }

// A failed assertion here leaves only this helper. The calling test is marked as failed but goes
// on to its next line.
void writePhoto(const QString &path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    ASSERT_TRUE(image.save(path, "JPEG"));
}

TEST(SharingService, EachShareHasItsOwnSetOfCopiesRemovedOnceTakenAndFailuresSayWhy)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg");
    writePhoto(a, 64, 48);
    writePhoto(b, 64, 48);
    const QString root = dir.filePath("cache/vitrine/share");   // made by the first share
    RecordingLauncher launcher;
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    RecordingBus bus;
    SharingService service(EmailHandoff(launcher, bus), root, 0, 0);

    // Taken by xdg-email: the set goes right after (no time given to the mail program here).
    Result done = newResult();
    service.shareFiles({record(a), record(b)}, SharingService::ShareEmail, into(done));
    ASSERT_TRUE(waitForDone(done));
    EXPECT_TRUE((*done)->handedOver);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls[0].arguments.value(1).startsWith(root + "/set-"));
    // After xdg-email has taken the files, the removal may come later than the outcome, so this
    // waits up to two seconds with events running. The refusal and portal cases below look at
    // once, because there the set must be gone by the time the outcome arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return setsIn(root).isEmpty(); }, 2000));

    // A file that vanished after it was chosen is reported; the other one still goes.
    const ShareFileInfoPtr gone = record(dir.filePath("gone.jpg"));
    {
        const QString path = dir.filePath("gone.jpg");
        writePhoto(path, 64, 48);
        // The base info is read while the file still exists and is kept on the record. The record
        // then passes as loadable, and the loss shows up only when the copy is made.
        gone->setImgBaseInfo(PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(ZBPathString(path), nullptr));
        ASSERT_TRUE(gone->imgBaseInfo());
        QFile::remove(path);
    }
    done = newResult();
    service.shareFiles({gone, record(a)}, SharingService::ShareEmail, into(done));
    ASSERT_TRUE(waitForDone(done));
    EXPECT_TRUE((*done)->handedOver);
    // handedOver and failedFiles are independent: a share can succeed in part. Each entry starts
    // with the bare file name and a colon, followed by the reason.
    ASSERT_EQ((*done)->failedFiles.size(), 1);
    EXPECT_TRUE((*done)->failedFiles[0].startsWith("gone.jpg: ")) << (*done)->failedFiles[0].toStdString();
    // The launcher still holds the call from the first share, hence last(). Its two arguments are
    // the pair for a.jpg alone.
    EXPECT_EQ(launcher.calls.last().arguments.size(), 2);

    // xdg-email refuses: its reason comes back, and the copies go at once.
    launcher.startAnswer = {true, 3, {}, "xdg-email: no method available for opening 'mailto:'\n"};
    done = newResult();
    service.shareFiles({record(a)}, SharingService::ShareEmail, into(done));
    ASSERT_TRUE(waitForDone(done));
    EXPECT_FALSE((*done)->handedOver);
    // The tool's error text is passed on with its trailing newline removed.
    EXPECT_EQ((*done)->reason, "xdg-email: no method available for opening 'mailto:'");
    EXPECT_TRUE(setsIn(root).isEmpty());

    // Through the portal: the descriptors hold the files, the set goes at once.
    bus.services.insert("org.freedesktop.portal.Desktop");
    // The portal counts as a mail route only with both the service and its Email interface
    // present. The launcher is still set to refuse, so a successful handover below proves that the
    // portal was preferred to the installed xdg-email.
    bus.interfacesWithVersion.insert("org.freedesktop.portal.Email");
    done = newResult();
    service.shareFiles({record(a)}, SharingService::ShareEmail, into(done));
    ASSERT_TRUE(waitForDone(done));
    EXPECT_TRUE((*done)->handedOver);
    ASSERT_EQ(bus.methodCalls().size(), 1);
    EXPECT_TRUE(setsIn(root).isEmpty());
}

TEST(ShareCopySet, SetsOlderThanADayAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("share");
    QString error;
    // Two calls on one root must give two separate folders, since only the first is made to look
    // old below.
    const QString old = ShareCopySet::make(root, &error), fresh = ShareCopySet::make(root, &error);
    ASSERT_FALSE(old.isEmpty()) << error.toStdString();
    ASSERT_FALSE(fresh.isEmpty());
    // With a file inside, the old set can be removed only together with its contents. The test
    // program itself serves as the source because it is sure to exist.
    ASSERT_FALSE(ShareCopySet::copyInto(QCoreApplication::applicationFilePath(), old, "x.jpg", &error).isEmpty());
    QFile(root + "/not-ours").open(QIODevice::WriteOnly);
    const QByteArray oldBytes = QFile::encodeName(old);
    // Access and modification time both go back two days, 172800 seconds against the limit of
    // 86400. This has to follow the copy above, as adding a file to the folder would set its
    // modification time to now again.
    struct timespec times[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, oldBytes.constData(), times, 0), 0);
    ShareCopySet::removeSetsOlderThan(root, 86400);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(root + "/not-ours"));
}

// A stand-in xdg-email on PATH that keeps each attachment it is given.
struct RecordingXdgEmail {
    QTemporaryDir bin;
    QString received;
    // Read before the constructor body runs, so it holds the PATH from before the change; the
    // destructor puts it back while the folder still exists.
    QByteArray savedPath = qgetenv("PATH");
    RecordingXdgEmail()
    {
        received = bin.filePath("received");
        QDir().mkpath(received);
        QFile script(bin.filePath("xdg-email"));
        script.open(QIODevice::WriteOnly);
        // The script walks its arguments. At each "--attach" it raises n, copies the next argument
        // to received/n and adds that path to received/names, so "--attach x --attach y" leaves
        // files 1 and 2 and two lines. It keeps copies because the service deletes its own set
        // after the handover.
        script.write("#!/bin/sh\nn=0\nwhile [ $# -gt 0 ]; do\n"
                     "  if [ \"$1\" = --attach ]; then n=$((n+1)); cp -- \"$2\" \"" + QFile::encodeName(received) + "/$n\";"
                     " printf '%s\\n' \"$2\" >> \"" + QFile::encodeName(received) + "/names\"; shift; fi\n  shift\ndone\n");
        script.close();
        // Without the execute bit the script would not be found as a program on PATH.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // The folder goes in front so that this script wins over an installed xdg-email. The old
        // PATH stays behind it because the script needs cp.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + savedPath);
    }
    ~RecordingXdgEmail() { qputenv("PATH", savedPath); }
    QByteArray attachment(int n) const { return bytesOf(received + "/" + QString::number(n)); }
    // Each path ends in a newline, and skipping empty parts drops the empty piece after the last
    // one.
    QStringList names() const { return QString::fromUtf8(bytesOf(received + "/names")).split('\n', Qt::SkipEmptyParts); }
};

TEST(SharingService, XdgEmailGetsTheNamedFileUnderANameItCannotMisquote)
{
    QTemporaryDir dir;
    // A Latin-1 name, with a decoy of the name it would become if its byte were lost.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.jpg";
    // The bytes ef bf bd are the UTF-8 form of the replacement character, which is what a lone e9
    // byte turns into when decoded as UTF-8. The decoy is 600x400 and the real file 64x48, so
    // their contents differ.
    const QByteArray decoy = QFile::encodeName(dir.path()) + "/caf\xef\xbf\xbd.jpg";
    writePhoto(QString::fromUtf8(decoy), 600, 400);
    {
        QTemporaryDir scratch;
        writePhoto(scratch.filePath("small.jpg"), 64, 48);
        // The photo is saved under a plain name and renamed with raw bytes, since decoding this
        // name as UTF-8 for save() would lose the e9 byte.
        ASSERT_EQ(::rename(QFile::encodeName(scratch.filePath("small.jpg")).constData(), latin1.constData()), 0);
    }
    const QString latin1Path = ZBPathString::stringWithFileSystemRepresentation(latin1);
    // Quotes, commas and equals signs make the name look like further fields of a quoted,
    // comma-separated mail command.
    const QString hostile = dir.filePath("a',bcc='spy@example.com',body='.jpg");
    writePhoto(hostile, 64, 48);

    // Must be created before the share starts: the system launcher used below runs real programs,
    // and this object puts the script on PATH.
    RecordingXdgEmail xdgEmail;
    RecordingBus bus;   // no portal
    SharingService service(EmailHandoff(ProcessLauncher::system(), bus), dir.filePath("share"), 0, 0);
    const Result done = newResult();
    service.shareFiles({record(latin1Path), record(hostile)}, SharingService::ShareEmail, into(done));
    ASSERT_TRUE(waitForDone(done));
    EXPECT_TRUE((*done)->handedOver) << (*done)->reason.toStdString();
    QFile small(QString::fromUtf8(latin1));   // read through a descriptor of the right name
    const int fd = ::open(latin1.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The file is reached through the descriptor opened with the raw bytes; the name given to
    // QFile plays no part in this open. AutoCloseHandle makes QFile the owner of the descriptor,
    // so it must not be closed again here.
    ASSERT_TRUE(small.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QByteArray expected = small.readAll();
    // Read with no further wait, so the outcome must not arrive before the script has finished
    // copying. A match with the small file shows that the decoy was not picked up.
    EXPECT_EQ(xdgEmail.attachment(1), expected);
    EXPECT_EQ(xdgEmail.attachment(2), bytesOf(hostile));
    const QStringList names = xdgEmail.names();
    ASSERT_EQ(names.size(), 2);
    // The copy's name carries the character in UTF-8, although the original has the single byte
    // e9.
    EXPECT_TRUE(names[0].endsWith(QString::fromUtf8("/caf\u00e9.jpg"))) << names[0].toStdString();
    // Quotes and commas become underscores one for one, so the quote and comma before "bcc" give
    // two and the quote after its equals sign gives one. The equals signs stay.
    EXPECT_TRUE(names[1].endsWith("/a__bcc=_spy@example.com__body=_.jpg")) << names[1].toStdString();
}

// A session bus whose portal takes calls and never answers them; a call that
// would wait for it is counted.
class HungPortalBus : public DBusCaller {
public:
    int waitingCalls = 0;
    QList<std::pair<QDBusMessage, std::function<void(const QDBusMessage &)>>> pending;
    // Counts the call and then says yes, so code that used the blocking form would carry on as if
    // the portal were there and still be caught by the counter.
    bool hasService(const QString &) override { return ++waitingCalls, true; }
    QDBusMessage call(const QDBusMessage &m) override { return ++waitingCalls, m.createErrorReply(QDBusError::Timeout, "hung"); }
    void callAsync(const QDBusMessage &m, std::function<void(const QDBusMessage &)> done) override { pending.append({m, done}); }
    // Only method calls hang; whether the service exists is answered at once, so the callers get
    // as far as asking the portal itself.
    void hasServiceAsync(const QString &, std::function<void(bool)> done) override { done(true); }
    void answerAll(bool withReply)
    {
        // The list is emptied before any callback runs. A callback may send a new call, which
        // would otherwise be appended to the list being walked; this way it waits for the next
        // answerAll.
        const auto calls = std::exchange(pending, {});
        for (const auto &[m, done] : calls)
            done(withReply ? m.createReply(QVariant(1u)) : m.createErrorReply(QDBusError::Timeout, "hung"));
    }
};

TEST(DesktopProbes, MenuValidationNeverWaitsForAPortalThatDoesNotAnswer)
{
    HungPortalBus bus;
    RecordingLauncher launcher;
    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    SharingService sharing(EmailHandoff(launcher, bus), QString(), 2000);
    DesktopPicture picture(launcher, bus, "X-Generic");
    for (int i = 0; i < 20; ++i) {   // as many validations as key presses
        // False although xdg-email is installed: while the portal's answer is open the route is
        // undecided, and validation reports the target as unavailable instead of waiting.
        EXPECT_FALSE(sharing.isSharingServiceEnable(SharingService::ShareEmail));
        EXPECT_EQ(picture.backend(), DesktopPicture::None);
    }
    EXPECT_EQ(bus.waitingCalls, 0);
    // Forty validations sent two messages, so a later validation joins the question already open
    // instead of asking again.
    EXPECT_EQ(bus.pending.size(), 2);   // one question each, still open

    // The portal's answers, when they come, are what validation uses next.
    bus.answerAll(false);   // no e-mail portal: xdg-email
    EXPECT_TRUE(sharing.isSharingServiceEnable(SharingService::ShareEmail));
    EXPECT_EQ(bus.waitingCalls, 0);
}

TEST(SharingService, TheQuitWaitsForCopiesBeingWrittenThenEmptiesOnlyOurFolders)
{
    QTemporaryDir dir;
    // The settings file and the runtime folder are both redirected into the test's folder before
    // AppDelegate is built, so that it starts with these paths.
    UserDefaults::setStandardFilePath(dir.filePath("settings.json"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("run")));
    QDir().mkpath(dir.filePath("run"));
    AppDelegate app;
    const QString share = app.temporaryDirectoryWithSubDir("$share$");
    ASSERT_FALSE(share.isEmpty());
    const QString outside = dir.filePath("user.jpg");
    QFile(outside).open(QIODevice::WriteOnly);

    std::atomic<bool> finished{false};
    // The job captures local variables by reference, which holds only because
    // applicationWillTerminate returns after the job has ended. The 300 ms sleep makes sure that
    // the copy is not yet written when the quit begins.
    OutputJobs::queue().addOperation([&](Operation &) {
        QThread::msleep(300);
        QFile f(share + "/copy.jpg");
        f.open(QIODevice::WriteOnly);
        f.write("copy");
        f.close();
        finished = true;
    });
    app.applicationWillTerminate();
    EXPECT_TRUE(finished);
    // This also depends on the order: had the folder been emptied before the wait, the job would
    // have written its file afterwards and left it behind.
    EXPECT_FALSE(QFile::exists(share + "/copy.jpg"));   // written, then cleaned up
    EXPECT_TRUE(QFile::exists(outside));
}
