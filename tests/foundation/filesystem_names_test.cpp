// Names that are not UTF-8: carried byte for byte in path strings, listed,
// opened, saved and shown readably, without touching their neighbours.
#include "foundation/PhotoSearchHandler.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each name goes from bytes to a path string and back and must come out identical. For display, a
// byte that is not part of valid UTF-8 is shown as the Latin-1 character of its value: E9 alone
// reads as U+00E9. The bytes ED B2 80 would decode to the lone surrogate DC80, so they count as
// invalid, while ED 95 9C has the same first byte and is an ordinary Hangul syllable.
TEST(FileSystemNames, BytesSurviveTheTripThroughAPathString)
{
    const struct {
        // In a C++ literal a hex escape takes in every hex digit that follows, so a new case with
        // a letter from a to f right after the byte needs the literal split there.
        QByteArray bytes;
        QString display;
        bool plain;   // valid UTF-8: the string is its ordinary decoding
    } cases[] = {
        {"/photos/cafe.jpg", "/photos/cafe.jpg", true},
        {"/photos/caf\xc3\xa9.jpg", QString::fromUtf8("/photos/caf\xc3\xa9.jpg"), true},
        {"/photos/\xf0\x9f\x92\x80.jpg", QString::fromUtf8("/photos/\xf0\x9f\x92\x80.jpg"), true},   // a pair ending in DC80
        {"/photos/caf\xe9.jpg", QString::fromUtf8("/photos/caf\xc3\xa9.jpg"), false},   // Latin-1
        {"/\xff\xfe/\x80.png", QString::fromUtf8("/\xc3\xbf\xc3\xbe/\xc2\x80.png"), false},
        {"/cut/\xe6\x97", QString::fromUtf8("/cut/\xc3\xa6\xc2\x97"), false},   // a sequence cut short
        {"/overlong/\xc0\xaf", QString::fromUtf8("/overlong/\xc3\x80\xc2\xaf"), false},
        {"/surrogate/\xed\xb2\x80", QString::fromUtf8("/surrogate/\xc3\xad\xc2\xb2\xc2\x80"), false},
        {"/hangul/\xed\x95\x9c", QString::fromUtf8("/hangul/\xed\x95\x9c"), true},
    };
    for (const auto &c : cases) {
        const QString path = ZBPathString::stringWithFileSystemRepresentation(c.bytes);
        // The hex dump in the message keeps a failure readable where the raw bytes would not be.
        EXPECT_EQ(ZBPathString::fileSystemRepresentation(path), c.bytes) << c.bytes.toHex().constData();
        EXPECT_EQ(ZBPathString::displayString(path), c.display) << c.bytes.toHex().constData();
        if (c.plain) {
            EXPECT_EQ(path, QString::fromUtf8(c.bytes));
        }
    }
    // Two names that read alike stay two paths.
    EXPECT_NE(ZBPathString::stringWithFileSystemRepresentation("caf\xe9"),
              ZBPathString::stringWithFileSystemRepresentation("caf\xc3\xa9"));
}

TEST(FileSystemNames, FileUrisCarryTheBytesPercentEncoded)
{
    // A percent sign in a name has to be escaped itself: 50%41 becomes 50%2541. Left as it is, it
    // would come back as 50A. The lone byte E9 and the three bytes of the replacement character
    // must likewise give different URIs.
    const struct {
        QByteArray bytes;
        QByteArray uri;
    } cases[] = {
        {"/photos/a b.jpg", "file:///photos/a%20b.jpg"},
        {"/photos/50%41 off.jpg", "file:///photos/50%2541%20off.jpg"},
        {"/photos/caf\xe9.jpg", "file:///photos/caf%E9.jpg"},             // Latin-1
        {"/photos/caf\xef\xbf\xbd.jpg", "file:///photos/caf%EF%BF%BD.jpg"},  // its mis-decoded twin
        {"/photos/caf\xc3\xa9.jpg", "file:///photos/caf%C3%A9.jpg"},
        {"/photos/a\nb#?[1].jpg", "file:///photos/a%0Ab%23%3F%5B1%5D.jpg"},
        {"/photos/-x&y=(1),'2'~.jpg", "file:///photos/-x&y=(1),'2'~.jpg"},
    };
    for (const auto &c : cases) {
        const QString path = ZBPathString::stringWithFileSystemRepresentation(c.bytes);
        EXPECT_EQ(ZBPathString::fileURI(path), c.uri) << c.uri.constData();
        // The same name is taken through a QUrl as well as through plain bytes, and back from a
        // QUrl parsed from the encoded text, so that no route decodes or escapes twice.
        const QUrl url = ZBPathString::fileURLWithPath(path);
        EXPECT_EQ(url.toEncoded(), c.uri);
        EXPECT_EQ(ZBPathString::pathWithFileURL(url), path) << c.uri.constData();
        EXPECT_EQ(ZBPathString::pathWithFileURI(c.uri), path) << c.uri.constData();
        EXPECT_EQ(ZBPathString::pathWithFileURL(QUrl::fromEncoded(c.uri)), path) << c.uri.constData();
    }
    // A URI naming localhost is a local file. Another host or another scheme gives an empty path
    // instead of a local file that happens to have the same path.
    EXPECT_EQ(ZBPathString::pathWithFileURI("file://localhost/a%20b"), QStringLiteral("/a b"));
    EXPECT_TRUE(ZBPathString::pathWithFileURI("file://elsewhere/a").isEmpty());
    EXPECT_TRUE(ZBPathString::pathWithFileURL(QUrl(QStringLiteral("https://example.com/a.jpg"))).isEmpty());
    // A relative path is taken against the working folder.
    EXPECT_TRUE(ZBPathString::fileURI(QStringLiteral("x.jpg")).startsWith("file:///"));
    EXPECT_TRUE(ZBPathString::fileURI(QStringLiteral("x.jpg")).endsWith("/x.jpg"));
}

TEST(FileSystemNames, APathQtDecodedFindsItsNameAgain)
{
    QTemporaryDir dir;
    const QByteArray root = ZBPathString::fileSystemRepresentation(dir.path());
    // Made with system calls, which take the name's bytes as they are.
    ASSERT_EQ(::mkdir(root + "/caf\xe9", 0700), 0);
    ::close(::open(root + "/caf\xe9/x\xff.jpg", O_CREAT | O_WRONLY, 0600));
    // Both E9 and E8 turn into the same replacement character in Qt's reading, which makes this
    // pair ambiguous on purpose.
    ASSERT_EQ(::mkdir(root + "/twin\xe9", 0700), 0);
    ASSERT_EQ(::mkdir(root + "/twin\xe8", 0700), 0);
    // The folder and the file are both unreadable to Qt, so the real name of the folder must be
    // found before the file can be looked for in it.
    const QString qt = dir.path() + QStringLiteral("/caf\uFFFD/x\uFFFD.jpg");   // how Qt reads both names
    EXPECT_EQ(ZBPathString::fileSystemRepresentation(ZBPathString::pathWithQtPath(qt)), root + "/caf\xe9/x\xff.jpg");
    // Two names that Qt reads alike cannot be told apart: the path stays as written.
    const QString twins = dir.path() + QStringLiteral("/twin\uFFFD");
    EXPECT_EQ(ZBPathString::pathWithQtPath(twins), twins);
    // No such file exists. A path without a replacement character comes back unchanged all the
    // same.
    const QString plain = dir.path() + QStringLiteral("/plain.jpg");
    EXPECT_EQ(ZBPathString::pathWithQtPath(plain), plain);
}

// Reads the names as raw bytes, without Qt's decoding. A folder that can't be opened gives an
// empty set, and names starting with a dot, among them the entries for the folder itself and its
// parent, are left out. The set is sorted, so two listings compare equal whatever order the system
// returns.
std::set<QByteArray> namesIn(const QByteArray &folder)
{
    std::set<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    while (const dirent *e = dir ? ::readdir(dir) : nullptr)
        if (e->d_name[0] != '.')
            names.insert(QByteArray(e->d_name));
    if (dir)
        ::closedir(dir);
    return names;
}

// Reads up to 4096 bytes at a time until the end or an error. A file that can't be opened gives an
// empty array, the same as an empty file.
QByteArray bytesOf(const QByteArray &file)
{
    QByteArray out;
    const int fd = ::open(file.constData(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    if (fd >= 0)
        ::close(fd);
    return out;
}

TEST(FileSystemNames, ALatinOneNameIsListedOpenedTurnedAndSaved)
{
    QTemporaryDir dir;
    // Set before AppDelegate is built, so that the settings already point into the temporary
    // folder when it starts.
    UserDefaults::setStandardFilePath(dir.filePath(QStringLiteral("settings.json")));
    AppDelegate app;
    PublicObject registry;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/pictures";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // The first two names read alike on screen but differ in bytes, and the third is plain ASCII.
    // Mixing them up anywhere below would touch a neighbour.
    const QByteArray names[] = {"caf\xe9.jpg", "caf\xc3\xa9.jpg", "cafe.jpg"};
    // A different colour for each file gives them different contents, so a neighbour that was
    // overwritten shows up in the byte comparison.
    const Qt::GlobalColor colors[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        // Twice as wide as high, so a quarter turn can be read from the width alone: 40 becomes
        // 20.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colors[i]);
        const QString path = ZBPathString::stringWithFileSystemRepresentation(folder + '/' + names[i]);
        ASSERT_TRUE(ZBImageTools::saveImage(image, path, std::nullopt)) << i;
    }
    const std::set<QByteArray> before = namesIn(folder);
    ASSERT_EQ(before, (std::set<QByteArray>{names[0], names[1], names[2]}));
    // Taken before the save, to be compared with the bytes on disk afterwards.
    const QByteArray neighbour1 = bytesOf(folder + '/' + names[1]);
    const QByteArray neighbour2 = bytesOf(folder + '/' + names[2]);

    const QString folderPath = ZBPathString::stringWithFileSystemRepresentation(folder);
    const auto listed = PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(folderPath), false,
                                                               app.allowedFileExtensions(), {}, false);
    ASSERT_TRUE(listed);
    // Three entries: names that look the same are not merged into one.
    ASSERT_EQ(listed->size(), 3);
    const ZBPathString latin(ZBPathString::stringWithFileSystemRepresentation(folder + '/' + names[0]));
    ASSERT_TRUE(listed->contains(latin));
    EXPECT_TRUE(latin.dateModified().has_value());

    // Opens and shows.
    ZBPhotoLoader *loader = registry.photoLoader();
    const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(latin, nullptr);
    ASSERT_TRUE(info);
    const ZBImagePtr decoded = loader->loadImage(latin, ImageScaleTypeFullSize, info, nullptr, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 40u);
    // Turned and saved over itself.
    const QImage turned = ZBImageTools::imageRotatedByAngle(decoded->convertToImage(), 90);
    QString error;
    ASSERT_TRUE(ZBImageTools::saveImage(turned, latin.path(), info->properties(), &error)) << error.toStdString();
    // The file has been rewritten, so its header is loaded anew; the earlier one describes the
    // picture before the turn.
    const ZBFileImgBaseInfoPtr after = loader->loadImgBaseInfo(latin, nullptr);
    ASSERT_TRUE(after);
    const ZBImagePtr reread = loader->loadImage(latin, ImageScaleTypeFullSize, after, nullptr, nullptr);
    ASSERT_TRUE(reread);
    // The width of 20 proves that the turned picture went into the file with the Latin-1 name and
    // was read back from there.
    EXPECT_EQ(reread->width(), 20u);
    // The neighbours keep their names and their bytes; no new name appeared.
    EXPECT_EQ(namesIn(folder), before);
    EXPECT_EQ(bytesOf(folder + '/' + names[1]), neighbour1);
    EXPECT_EQ(bytesOf(folder + '/' + names[2]), neighbour2);
    // Only the displayed name is repaired to readable text; the path used for opening and saving
    // keeps the byte E9.
    EXPECT_EQ(ZBPathString::displayString(ZBPathString::lastPathComponent(latin.path())),
              QString::fromUtf8("caf\xc3\xa9.jpg"));
}

} // namespace
