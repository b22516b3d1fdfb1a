// Names that are not UTF-8 through every command that hands a file to the
// file system, another program, the clipboard or the desktop: a Latin-1
// "caf\xe9.jpg" lies beside "caf\xef\xbf\xbd.jpg", the name Qt's own encoding
// makes of it. Each command must act on the first and leave the decoy alone.
// And the trash: every name restores as it was through the standard's records.
#include "browser/favorites/FavFileCopyProcessController.h"
#include "browser/foldertree/BaseNode.h"
#include "browser/thumbnails/BrowserFileActions.h"
#include "browser/thumbnails/ThumbnailFolderScan.h"
#include "foundation/NavSortFileInfo.h"
#include "foundation/PhotoSearchHandler.h"
#include "editing/batch/BatchFileSteps.h"
#include "editing/batch/BatchRenameWorker.h"
#include "editing/batch/BatchResizeRules.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBPathString.h"
#include "platform/DesktopApps.h"
#include "platform/DesktopCalls.h"
#include "platform/DesktopPicture.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/PrivateSession.h"
#include "support/FakeFileManager.h"
#include "support/RecordingDesktopCalls.h"
#include "support/write_readback.h"
#include "viewer/navigate/NavFileCommands.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = QByteArray;

// Carries raw file-name bytes into the QString form that the calls under test take. The cases
// compare results through fileSystemRepresentation, the way back, so a name such as "caf\xe9.jpg"
// has to survive both directions byte for byte.
QString pathOf(const Bytes &bytes) { return ZBPathString::stringWithFileSystemRepresentation(bytes); }

// Opens by bytes with the POSIX call, so Qt's file-name encoding never touches the name. A file
// that cannot be opened reads as empty, just like an empty file; callers that must tell the two
// apart check the content or the existence as well.
Bytes readAll(const Bytes &file)
{
    Bytes out;
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    char buf[8192];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    if (fd >= 0)
        ::close(fd);
    return out;
}

// Rewinds first, because the offset belongs to the open file and whoever used the descriptor
// before may have left it anywhere. The descriptor is not closed here: it stays with the caller.
Bytes readFd(int fd)
{
    Bytes out;
    char buf[8192];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    return out;
}

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// gone.
bool exists(const Bytes &file)
{
    struct stat st;
    return ::lstat(file.constData(), &st) == 0;
}

// Answers the entries as raw bytes, in set order rather than the order of the directory. A folder
// that cannot be opened gives an empty set, the same as an empty folder.
std::set<Bytes> namesIn(const Bytes &folder)
{
    std::set<Bytes> names;
    DIR *dir = ::opendir(folder.constData());
    while (const dirent *e = dir ? ::readdir(dir) : nullptr)
        if (Bytes(e->d_name) != "." && Bytes(e->d_name) != "..")
            names.insert(Bytes(e->d_name));
    if (dir)
        ::closedir(dir);
    return names;
}

// The two fixture pictures differ in size, so this tells which of them a command really read. An
// unreadable file gives the invalid QSize(), which equals none of the expected sizes.
QSize sizeOf(const Bytes &file)
{
    const auto source = imageio::ImageSource::createWithPath(pathOf(file));
    if (!source)
        return QSize();
    const QVariantMap p = source->propertiesAtIndex(0);
    return QSize(p.value(imageio::key::PixelWidth).toInt(), p.value(imageio::key::PixelHeight).toInt());
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper; the
// caller carries on with the failure recorded.
void writeJpeg(const Bytes &file, int w, int h)
{
    imageio::WriteRequest r;
    r.pixels = writetest::quadrants(w, h);
    ASSERT_TRUE(imageio::ImageDestination::writeImage(pathOf(file), QStringLiteral("image/jpeg"), r));
}

// The mode counts only when the file is created, and the umask is applied to it. An existing file
// is cut to zero length first and keeps its permissions.
void writeBytes(const Bytes &file, const Bytes &content, mode_t mode = 0644)
{
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << file.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Polls every 20 ms through qWait, which keeps events running; the fake file manager lives in this
// process and could not answer during a plain sleep. The condition is asked once more after the
// loop, so one that comes true during the last wait still counts, and it must therefore bear being
// called repeatedly.
template <typename F>
bool waitFor(F done, int seconds = 10)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000)
        QTest::qWait(20);
    return done();
}

// gio's trash, through the trash backend of gvfs on the private bus.
bool trashToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()
           && (QFile::exists(QStringLiteral("/usr/libexec/gvfsd-trash"))
               || QFile::exists(QStringLiteral("/usr/lib/gvfs/gvfsd-trash")));
}

// The arguments go to the program as a list with no shell between, so blanks and percent signs
// need no quoting. Blocks for at most 30 seconds and answers standard output only; a program that
// did not start gives an empty result.
Bytes gio(const QStringList &arguments)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("gio")), arguments);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// "trash:///NAME\tORIGINAL" lines of gio trash --list; restores each entry.
Bytes restoreEverythingFromTheTrash()
{
    // The list is taken before anything is restored and handed back, since the entries are gone
    // from the trash afterwards and the caller still wants to check their original paths.
    const Bytes list = gio({QStringLiteral("trash"), QStringLiteral("--list")});
    for (const Bytes &line : list.split('\n'))
        if (line.startsWith("trash:///"))
            gio({QStringLiteral("trash"), QStringLiteral("--restore"), QString::fromLatin1(line.left(line.indexOf('\t')))});
    return list;
}

// Removes a tree by its bytes (QTemporaryDir cannot name what is not UTF-8).
void removeTree(const Bytes &path)
{
    struct stat st;
    // lstat does not follow links, so a link to a folder is unlinked below and its target is left
    // alone. A path that is already gone is no error, so cleaning up also works after a case that
    // moved or removed files.
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // Children go first because rmdir takes only an empty folder. namesIn has read and closed
        // the folder before the first removal, so nothing is deleted under a running readdir.
        for (const Bytes &name : namesIn(path))
            removeTree(path + '/' + name);
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

// What a restorer that follows the trash standard does: the record holds
// three lines, its Path= the original path percent-encoded; the file goes
// back there. Answers the path it restored (empty when the record is broken).
Bytes restoreByRecord(const Bytes &trashedName)
{
    // The home trash keeps two entries for each item under matching names: files/NAME holds the
    // content and info/NAME.trashinfo the record.
    const Bytes trash = qgetenv("XDG_DATA_HOME") + "/Trash";
    const Bytes info = trash + "/info/" + trashedName + ".trashinfo";
    const QList<Bytes> lines = readAll(info).trimmed().split('\n');
    // The final newline is trimmed before the split, otherwise it would add an empty fourth piece.
    // A raw newline inside Path= would also make four lines, so a name with a line break passes
    // only when it was encoded.
    if (lines.size() != 3 || lines[0] != "[Trash Info]" || !lines[1].startsWith("Path=")
        || !lines[2].startsWith("DeletionDate="))
        return Bytes();
    // mid(5) skips "Path=". Decoding runs once: "50%2541 off.jpg" becomes "50%41 off.jpg", while
    // an unencoded "50%41 off.jpg" would come out as "50A off.jpg" and miss its original name.
    const Bytes original = Bytes::fromPercentEncoding(lines[1].mid(5));
    // The file moves before its record is deleted, so a failed rename leaves the record in place.
    if (::rename((trash + "/files/" + trashedName).constData(), original.constData()) != 0)
        return Bytes();
    ::unlink(info.constData());
    return original;
}

// A fresh pair of folders for one case. The member order matters: initializers run in the order of
// declaration, and each path is built from the ones above it, root from dir, in from root, latin
// from in.
struct Folder {
    QTemporaryDir dir;
    Bytes root = ZBPathString::fileSystemRepresentation(dir.path());
    Bytes in = root + "/photos \xe9t\xe9";    // a folder name that is not UTF-8 either
    Bytes out = root + "/sortie \xe9";
    Bytes latin = in + "/caf\xe9.jpg";
    Bytes decoy = in + "/caf\xef\xbf\xbd.jpg";
    Bytes decoyBytes;
    Folder()
    {
        ::mkdir(in.constData(), 0755);
        ::mkdir(out.constData(), 0755);
        // The sizes differ in shape as well as in scale: fitted into a box of 32, this picture
        // becomes 32x24 and the decoy 16x32, so a mix-up shows in the result's size.
        writeJpeg(latin, 64, 48);
        writeJpeg(decoy, 50, 100);
        // Taken before any command runs; the loop at the end of the test compares the decoy with
        // this copy.
        decoyBytes = readAll(decoy);
    }
    // The body runs before the members are destroyed, so both folders are gone by the time
    // QTemporaryDir removes the root.
    ~Folder()
    {
        removeTree(in);
        removeTree(out);
    }
    QString path() const { return pathOf(latin); }
};

// Sets up a recording application and a fake file manager once, then runs each row of the table on
// a Folder of its own. The rows check what their command did to the Latin-1 name; the loop after
// the table checks for all of them that the decoy was left alone.
TEST(FileNames, EveryCommandActsOnTheFileItNamesNotItsMisDecodedTwin)
{
    // Only the Child answer goes on to the body. GTEST_SKIP and return both leave the function, so
    // the first two cases need no break.
    switch (PrivateSession::enter()) {
    case PrivateSession::Unavailable: GTEST_SKIP() << "dbus-run-session is missing";
    case PrivateSession::Parent: return;
    case PrivateSession::Child: break;
    }
    // A recording application for images, the only one of this session.
    QTemporaryDir work;
    const Bytes record = ZBPathString::fileSystemRepresentation(work.filePath(QStringLiteral("args")));
    {
        const QString apps = PrivateSession::systemDataDir() + QStringLiteral("/applications");
        ASSERT_TRUE(QDir().mkpath(apps));
        const Bytes script = ZBPathString::fileSystemRepresentation(work.filePath(QStringLiteral("record.sh")));
        // Ends each argument with a NUL, the one byte a path cannot hold, so the argument
        // boundaries stay exact. The output is written under a temporary name and then moved, so a
        // test that waits for the record never reads it half written.
        writeBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + ".tmp'\nmv '" + record
                               + ".tmp' '" + record + "'\n",
                   0755);
        writeBytes(ZBPathString::fileSystemRepresentation(apps + QStringLiteral("/vitrinetest-record.desktop")),
                   "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script + " %f\nMimeType=image/jpeg;\n");
    }
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-fm"));
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    // The name is claimed after the object is registered, so a caller that finds the service also
    // finds the object.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    using namespace BatchResizeKeys;
    // The same number bounds width and height. With NotEnlarge, a box of 1000 leaves the 64x48
    // picture as it is, and a box of 32 halves it to 32x24. The results are named from the base
    // and the counter, "Photo_1.jpg" for 1.
    const auto resizeSettings = [](const Folder &f, int box) {
        return QVariantMap{{ClassicSizeType, true},  {ClassicSizeWidth, box},   {ClassicSizeHeight, box},
                           {NotEnlarge, true},       {KeepAlpha, false},        {Dpi, QString()},
                           {NewNameBase, "Photo_"},  {DestFolderPath, pathOf(f.out)}};
    };
    // Each command is a function of its own, so a failed ASSERT inside it ends that row only; the
    // decoy checks and the later rows still run.
    const struct Case {
        const char *command;
        std::function<void(Folder &)> run;
    } cases[] = {
        {"the browser's listing and the folder tree",
         [&](Folder &f) {
             ThumbnailScanSettings settings;
             settings.includeSubfolders = true;
             settings.extensions = {QStringLiteral("jpg")};
             const std::atomic<bool> cancelled{false};
             const auto listed = ThumbnailFolderScan::scanFolder(pathOf(f.root), settings, cancelled);
             ASSERT_TRUE(listed && *listed);
             QList<Bytes> files;
             for (const ZBPathString &p : (*listed)->sortedFilePaths())
                 files.append(p.fileSystemRepresentation());
             // Sorted by bytes, so the order of the listing does not matter: \xe9 comes before
             // \xef, which puts latin ahead of the decoy.
             std::sort(files.begin(), files.end());
             EXPECT_EQ(files, (QList<Bytes>{f.latin, f.decoy}));
             // The viewer's listing of the file's folder, named by its URL.
             const auto viewer = PhotoSearchHandler::EnumDirectoryFiles(ZBPathString::fileURLWithPath(pathOf(f.in)), false,
                                                                        {QStringLiteral("jpg")}, {}, false);
             ASSERT_TRUE(viewer.has_value());
             QList<Bytes> inFolder;
             for (const ZBPathString &p : *viewer)
                 inFolder.append(p.fileSystemRepresentation());
             std::sort(inFolder.begin(), inFolder.end());
             EXPECT_EQ(inFolder, (QList<Bytes>{f.latin, f.decoy}));
             ChildNode root;
             root.setURL(pathOf(f.root));
             root.buildChildren();
             QList<Bytes> folders;
             for (const BaseNodePtr &child : root.children())
                 folders.append(ZBPathString::fileSystemRepresentation(child->urlString()));
             std::sort(folders.begin(), folders.end());
             EXPECT_EQ(folders, (QList<Bytes>{f.in, f.out}));
         }},
        {"batch resize (a copy: nothing to shrink)",
         [&](Folder &f) {
             ZBFileInfo info{ZBPathString(f.path())};
             qint64 n = 1;
             ASSERT_EQ(BatchFileSteps::resizeOneFile(info, resizeSettings(f, 1000), &n, nullptr), 0);
             EXPECT_EQ(sizeOf(f.out + "/Photo_1.jpg"), QSize(64, 48));
             // Equal bytes, not just equal size: the picture was copied and not encoded again.
             EXPECT_EQ(readAll(f.out + "/Photo_1.jpg"), readAll(f.latin));
         }},
        {"batch resize",
         [&](Folder &f) {
             ZBFileInfo info{ZBPathString(f.path())};
             qint64 n = 1;
             ASSERT_EQ(BatchFileSteps::resizeOneFile(info, resizeSettings(f, 32), &n, nullptr), 0);
             EXPECT_EQ(sizeOf(f.out + "/Photo_1.jpg"), QSize(32, 24));
         }},
        {"batch convert",
         [&](Folder &f) {
             ZBFileInfo info{ZBPathString(f.path())};
             ASSERT_EQ(BatchFileSteps::convertOneFile(info, pathOf(f.out), QStringLiteral("image/png"), std::nullopt, nullptr), 0);
             // Only the extension changes; the \xe9 byte has to reach the new name untouched.
             EXPECT_EQ(sizeOf(f.out + "/caf\xe9.png"), QSize(64, 48));
         }},
        {"batch rename, the first new name taken by the second file",
         [&](Folder &f) {
             // This file is the second input and also holds the name the first one is to get.
             // Renaming straight down the list would collide with it, so the contents checked
             // below show that neither file was lost or swapped.
             writeBytes(f.in + "/Photo_1.jpg", "second");
             const Bytes first = readAll(f.latin);
             const BatchRenameOutcome outcome = BatchRenameWorker::renameFiles(
                 {ZBPathString(f.path()), ZBPathString(pathOf(f.in + "/Photo_1.jpg"))}, QStringLiteral("Photo_"), {}, {});
             EXPECT_TRUE(outcome.failed.isEmpty());
             EXPECT_EQ(readAll(f.in + "/Photo_1.jpg"), first);
             EXPECT_EQ(readAll(f.in + "/Photo_2.jpg"), "second");
             EXPECT_FALSE(exists(f.latin));
         }},
        {"favorites export",
         [&](Folder &f) {
             QString placed;
             ASSERT_EQ(FavFileCopyProcessController::copyFile(ZBPathString(f.path()), pathOf(f.out), {}, &placed), 0);
             EXPECT_EQ(ZBPathString::fileSystemRepresentation(placed), f.out + "/caf\xe9.jpg");
             EXPECT_EQ(readAll(f.out + "/caf\xe9.jpg"), readAll(f.latin));
         }},
        {"copy from the viewer and the browser",
         [&](Folder &f) {
             // The slashes stay as they are and \xe9 becomes %E9. A name that went through Qt's
             // encoding would show %EF%BF%BD instead.
             const Bytes uri = "file://" + f.latin.toPercentEncoding("/");
             std::unique_ptr<QMimeData> viewer(NavFileCommands::mimeDataForFile(f.path(), QImage()));
             EXPECT_EQ(viewer->data(QStringLiteral("text/uri-list")).trimmed(), uri);
             // Compared without trimming, unlike the uri-list above: the verb, one newline and the
             // address, with nothing after it.
             EXPECT_EQ(viewer->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + uri);
             const auto browser = BrowserFileActions::mimeDataForFiles({ZBPathString(f.path())});
             EXPECT_EQ(browser->data(QStringLiteral("text/uri-list")).trimmed(), uri);
             EXPECT_EQ(ZBPathString::pathWithFileURL(browser->urls().value(0)), f.path());
         }},
        {"reveal",
         [&](Folder &f) {
             manager.calls.clear();
             NavFileCommands::revealFile(f.path());
             // The call arrives over the bus, so it is there only after events have run. The list
             // was cleared first, so an earlier call cannot satisfy the wait.
             ASSERT_TRUE(waitFor([&] { return !manager.calls.isEmpty(); }));
             EXPECT_EQ(manager.calls.value(0), QStringList{QString::fromLatin1("file://" + f.latin.toPercentEncoding("/"))});
         }},
        {"Open With",
         [&](Folder &f) {
             ::unlink(record.constData());
             ASSERT_TRUE(DesktopApps::openFileWithApplication(f.path(), QStringLiteral("vitrinetest-record.desktop")));
             // An old record is removed before the launch, so the file can appear only when the
             // script has finished this run.
             ASSERT_TRUE(waitFor([&] { return exists(record); }));
             EXPECT_EQ(readAll(record), f.latin + '\0');
         }},
        {"desktop picture (GNOME, Plasma, Xfce, the portal)",
         [&](Folder &f) {
             const Bytes uri = "file://" + f.latin.toPercentEncoding("/");
             // Launcher and bus only record what they are asked, so no desktop setting changes.
             // The tables below decide what each desktop appears to offer.
             RecordingLauncher launcher;
             launcher.installed.insert(QStringLiteral("gsettings"), QStringLiteral("/usr/bin/gsettings"));
             launcher.installed.insert(QStringLiteral("xfconf-query"), QStringLiteral("/usr/bin/xfconf-query"));
             launcher.answers.insert(QStringLiteral("-l"), {true, 0, "/backdrop/screen0/monitor0/last-image\n", {}});
             RecordingBus bus;
             bus.services = {QStringLiteral("org.kde.plasmashell"), QStringLiteral("org.freedesktop.portal.Desktop")};
             bus.interfacesWithVersion.insert(QStringLiteral("org.freedesktop.portal.Wallpaper"));
             // The desktop name picks the route, and each route carries the file in another form:
             // an address for GNOME, a plain path for Xfce, a quoted address inside a script for
             // Plasma and an open descriptor for the portal.
             ASSERT_TRUE(DesktopPicture(launcher, bus, QStringLiteral("GNOME")).setPicture(f.path()));
             EXPECT_EQ(launcher.calls.value(0).arguments.value(3).toLatin1(), uri);
             ASSERT_TRUE(DesktopPicture(launcher, bus, QStringLiteral("XFCE")).setPicture(f.path()));
             EXPECT_EQ(ZBPathString::fileSystemRepresentation(launcher.calls.last().arguments.last()), f.latin);
             ASSERT_TRUE(DesktopPicture(launcher, bus, QStringLiteral("KDE")).setPicture(f.path()));
             EXPECT_TRUE(bus.methodCalls().last().arguments().value(0).toString().contains(QString::fromLatin1("\"" + uri + "\"")));
             ASSERT_TRUE(DesktopPicture(launcher, bus, QStringLiteral("sway")).setPicture(f.path()));
             const auto fd = bus.methodCalls().last().arguments().value(1).value<QDBusUnixFileDescriptor>();
             ASSERT_TRUE(fd.isValid());
             // A descriptor carries no name, so the content has to prove that the right file was
             // opened.
             EXPECT_EQ(readFd(fd.fileDescriptor()), readAll(f.latin));
         }},
        {"a program's arguments",
         [&](Folder &f) {
             // With "%s" printf adds no newline, so its output is exactly the bytes of the
             // argument it received.
             const ProcessResult r =
                 ProcessLauncher::system().run(QStringLiteral("/usr/bin/printf"), {QStringLiteral("%s"), f.path()}, 10000);
             EXPECT_EQ(r.exitCode, 0);
             EXPECT_EQ(r.standardOutput, f.latin);
         }},
        {"trash",
         [&](Folder &f) {
                      QStringList failures;
             EXPECT_EQ(NavFileCommands::moveFilesToTrash({ZBPathString(f.path())}, &failures),
                       QList<ZBPathString>{ZBPathString(f.path())});
             EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(u'\n'));
             EXPECT_FALSE(exists(f.latin));
             // Read while the file is still in the trash, because restoreByRecord moves it away.
             // The check that it is not empty keeps the last comparison from passing on two failed
             // reads.
             const Bytes content = readAll(qgetenv("XDG_DATA_HOME") + "/Trash/files/caf\xe9.jpg");
             EXPECT_FALSE(content.isEmpty());
             EXPECT_EQ(restoreByRecord("caf\xe9.jpg"), f.latin);
             EXPECT_EQ(readAll(f.latin), content);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        Folder f;
        c.run(f);
        EXPECT_EQ(readAll(f.decoy), f.decoyBytes) << "the decoy was touched";
        // Catches a command that read the right file but wrote its result under the mis-decoded
        // name.
        EXPECT_FALSE(exists(f.out + "/caf\xef\xbf\xbd.jpg"));
    }
    // The name is given up while manager, a local object, still exists.
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
}

// Sends awkward names to the trash in one call and brings them back in two ways, by their records
// and through gio, then checks names, contents and an empty trash.
TEST(FileNames, TrashedFilesRestoreUnderTheirExactNames)
{
    switch (PrivateSession::enter()) {
    case PrivateSession::Unavailable: GTEST_SKIP() << "dbus-run-session is missing";
    case PrivateSession::Parent: return;
    case PrivateSession::Child: break;
    }
    QTemporaryDir dir;
    const Bytes folder = ZBPathString::fileSystemRepresentation(dir.path()) + "/pics";
    ::mkdir(folder.constData(), 0755);
    // gio (2.74) restores a name that is not printable UTF-8 under its escaped
    // display form ("caf\\xe9.jpg"), a fault of the tool: those go back by
    // their records as the standard reads them.
    const struct {
        // Each name strains one step: "50%41 off.jpg" changes if its percent sign is not encoded,
        // "100%.jpg" ends in no valid escape, "-x.jpg" looks like an option, and the line break
        // would split the record.
        Bytes name;
        bool gioRestoresIt;
    } cases[] = {{"a b.jpg", true},          {"50%41 off.jpg", true}, {"-x.jpg", true},
                 {"100%.jpg", true},         {"two\nlines.jpg", false}, {"caf\xe9.jpg", false}};
    QList<ZBPathString> paths;
    for (const auto &c : cases) {
        // The content repeats the name, so two files restored under each other's names would be
        // noticed.
        writeBytes(folder + '/' + c.name, "content of " + c.name);
        paths.append(ZBPathString(pathOf(folder + '/' + c.name)));
    }
    QStringList failures;
    EXPECT_EQ(NavFileCommands::moveFilesToTrash(paths, &failures), paths);
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(u'\n'));
    EXPECT_TRUE(namesIn(folder).empty());

    const bool withGio = trashToolsPresent();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toPercentEncoding().constData());
        // These go back first, because the gio step restores whatever is still in the trash and
        // would give the last two names the wrong form. Without gio, every name takes this way.
        if (!c.gioRestoresIt || !withGio) {
            EXPECT_EQ(restoreByRecord(c.name), folder + '/' + c.name);
        }
    }
    if (withGio) {
        const Bytes list = restoreEverythingFromTheTrash();
        for (const auto &c : cases) {
            if (c.gioRestoresIt) {
                // The tab before and the newline after make the whole original path match, not
                // just a part of a longer one.
                EXPECT_TRUE(list.contains('\t' + folder + '/' + c.name + '\n')) << c.name.constData();
            }
        }
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toPercentEncoding().constData());
        EXPECT_EQ(readAll(folder + '/' + c.name), "content of " + c.name);
    }
    // Together with the content checks above, the count shows that no extra file was left under a
    // changed name.
    EXPECT_EQ(namesIn(folder).size(), std::size(cases));
    EXPECT_TRUE(namesIn(qgetenv("XDG_DATA_HOME") + "/Trash/files").empty());
    EXPECT_TRUE(namesIn(qgetenv("XDG_DATA_HOME") + "/Trash/info").empty());
    removeTree(folder);
}

TEST(FileNames, AFileTheTrashRefusesStaysOnTheList)
{
    // No trash can be made: the file stays and is not reported gone.
    QTemporaryDir dir;
    const Bytes folder = ZBPathString::fileSystemRepresentation(dir.path());
    const Bytes file = folder + "/caf\xe9.jpg";
    writeBytes(file, "x");
    const Bytes trash = qgetenv("XDG_DATA_HOME") + "/Trash";
    const Bytes aside = trash + ".aside";
    // False when there was no trash folder to move, in which case nothing is put back below.
    const bool hadTrash = ::rename(trash.constData(), aside.constData()) == 0;
    // A plain file in the trash folder's place: no files or info folder can be created below it.
    writeBytes(trash, "not a folder");
    QStringList failures;
    const QList<ZBPathString> gone = NavFileCommands::moveFilesToTrash({ZBPathString(pathOf(file))}, &failures);
    ::unlink(trash.constData());
    // Works only after the plain file is unlinked, since a folder cannot be renamed over a file.
    // All this comes before the checks, so the trash is back in place whatever they find.
    if (hadTrash)
        ::rename(aside.constData(), trash.constData());
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(exists(file));
    // Comparing the whole set also catches a trash folder or a copy made beside the file.
    EXPECT_EQ(namesIn(folder), std::set<Bytes>{"caf\xe9.jpg"}) << "nothing moved elsewhere";
    removeTree(file);
}

} // namespace
