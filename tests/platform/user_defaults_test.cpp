/*
 * Checks how a settings domain is read from its JSON file, kept in memory and written back by
 * synchronize. Tests usually write through one instance or directly to the file, then open a new
 * instance on the same path, so that the values seen come from disk. They also cover what happens
 * to files that cannot be used and to writes that fail.
 */
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, the same as an empty file, so callers check
    // existence separately where the difference matters.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
} // namespace

TEST(UserDefaults, ValuesSurviveANewInstanceOnTheSameFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/vitrine.json");   // the folder is created on write
    // The odd 123 ms would be lost if dates were stored in whole seconds.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    {
        UserDefaults d(path);
        d.setInteger(42, "int");
        d.setDouble(0.25, "double");
        d.setBool(true, "bool");
        d.setObject(QString("text"), "string");
        d.setObject(QVariantMap{{"a", 1}, {"b", QVariantList{"x", 2.5}}}, "dict");
        // The explicit length is needed because the data starts with a zero byte, where a plain C
        // string would end.
        d.setObject(QByteArray("\x00\xff\x01", 3), "data");
        d.setObject(when, "date");
        d.setObject(QString("gone"), "removed");
        d.removeObjectForKey("removed");
        ASSERT_TRUE(d.synchronize());
    }
    // The first instance is gone by now, so every value below has to come from the file.
    UserDefaults d(path);
    EXPECT_EQ(d.integerForKey("int"), 42);
    EXPECT_DOUBLE_EQ(d.doubleForKey("double"), 0.25);
    EXPECT_TRUE(d.boolForKey("bool"));
    EXPECT_EQ(d.stringForKey("string"), "text");
    EXPECT_EQ(d.dictionaryForKey("dict").value("a").toInt(), 1);
    EXPECT_EQ(d.dictionaryForKey("dict").value("b").toList().value(1).toDouble(), 2.5);
    EXPECT_EQ(d.objectForKey("data").toByteArray(), QByteArray("\x00\xff\x01", 3));
    EXPECT_EQ(d.objectForKey("date").toDateTime(), when);
    EXPECT_FALSE(d.objectForKey("removed").isValid());
}

TEST(UserDefaults, NumericGettersReadZeroForMissingOrNonNumeric)
{
    QTemporaryDir dir;
    UserDefaults d(dir.filePath("v.json"));
    d.setObject(QString("abc"), "word");
    d.setObject(QVariantList{1}, "list");
    d.setObject(QString("12"), "numeric-string");
    d.setDouble(2.9, "fraction");
    struct Case { const char *key; qint64 integer; double real; };
    // Text that holds a number is converted, while other text, lists and missing keys read as
    // zero. The integer getter cuts the fraction off: 2.9 gives 2, not 3.
    const Case cases[] = {
        {"missing", 0, 0.0}, {"word", 0, 0.0}, {"list", 0, 0.0}, {"numeric-string", 12, 12.0}, {"fraction", 2, 2.9},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(d.integerForKey(c.key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(d.doubleForKey(c.key), c.real) << c.key;
    }
    // Asking for the wrong container type gives an empty one rather than a converted value.
    EXPECT_TRUE(d.dictionaryForKey("list").isEmpty());
    EXPECT_TRUE(d.arrayForKey("word").isEmpty());
}

TEST(UserDefaults, MalformedOrTruncatedFileIsMovedAsideAndDomainStartsEmpty)
{
    // In turn: JSON cut off in the middle, plain text, valid JSON whose top level is an array
    // instead of an object, and an empty file.
    const QByteArray inputs[] = {"{\"a\": 1, \"b\": [1, 2", "not json at all", "[1, 2, 3]", ""};
    for (const QByteArray &input : inputs) {
        // A new folder for each input, so the set-aside copy always gets the plain .bad name.
        QTemporaryDir dir;
        const QString path = dir.filePath("vitrine.json");
        writeAll(path, input);
        UserDefaults d(path);
        EXPECT_TRUE(d.dictionaryRepresentation().isEmpty()) << input.constData();
        EXPECT_FALSE(QFile::exists(path)) << input.constData();
        EXPECT_EQ(readAll(path + ".bad"), input);
        // The domain stays usable after the move, and its next write creates a new file at the
        // original path.
        d.setInteger(1, "fresh");
        EXPECT_TRUE(d.synchronize());
        EXPECT_EQ(UserDefaults(path).integerForKey("fresh"), 1);
    }
}

TEST(UserDefaults, OversizedFileIsSetAsideAndEarlierCopiesAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vitrine.json");
    // A well-formed file just above the cap: refused without being parsed.
    QByteArray big = "{\"k\": \"" + QByteArray(int(UserDefaults::kMaxFileBytes), 'x') + "\"}";
    // The text around the filler adds 9 bytes, so big exceeds the cap by 9. It sits in the middle
    // to show that both reasons for refusal share one numbering.
    const QByteArray versions[] = {"broken one", big, "broken three"};
    for (const QByteArray &content : versions) {
        writeAll(path, content);
        UserDefaults d(path);
        EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
        EXPECT_FALSE(QFile::exists(path));
    }
    // The oldest copy keeps .bad and later ones get the next free number, so no earlier copy is
    // overwritten.
    EXPECT_EQ(readAll(path + ".bad"), versions[0]);
    EXPECT_EQ(readAll(path + ".bad.1"), versions[1]);
    EXPECT_EQ(readAll(path + ".bad.2"), versions[2]);
    // A file at the cap still loads.
    writeAll(path, "{\"k\": 7}" + QByteArray(int(UserDefaults::kMaxFileBytes) - 8, ' '));
    // The object takes 8 bytes and the spaces fill the rest to exactly kMaxFileBytes; white space
    // after the value is valid JSON.
    EXPECT_EQ(UserDefaults(path).integerForKey("k"), 7);
}

TEST(UserDefaults, FailingWriteLeavesThePreviousFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vitrine.json");
    UserDefaults d(path);
    d.setInteger(1, "k");
    ASSERT_TRUE(d.synchronize());
    const QByteArray before = readAll(path);

    // The domain is pointed at a file whose parent is a regular file: no write can succeed.
    writeAll(dir.filePath("plain"), "x");
    UserDefaults blocked(dir.filePath("plain/vitrine.json"));
    blocked.setInteger(2, "k");
    EXPECT_FALSE(blocked.synchronize());
    // The value stays marked as unsaved after the failure, so the change is not taken for written.
    EXPECT_TRUE(blocked.isDirty());

    // A write that fails at the rename (the target is a folder) leaves the folder as it was.
    const QString asFolder = dir.filePath("folder.json");
    // The inner folder keeps the target from being empty, so a rename cannot simply replace it.
    ASSERT_TRUE(QDir().mkpath(asFolder + "/inner"));
    UserDefaults clash(asFolder);
    clash.setInteger(3, "k");
    EXPECT_FALSE(clash.synchronize());
    EXPECT_TRUE(QFileInfo(asFolder + "/inner").isDir());

    // Neither failed write on the other two paths has touched the file saved first.
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(UserDefaults(path).integerForKey("k"), 1);
}

TEST(UserDefaults, StandardDomainIsRepointedNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("std.json");
    writeAll(path, "{\"NSGuide\": false, \"n\": 7}");
    UserDefaults::setStandardFilePath(path);
    UserDefaults *first = &UserDefaults::standardUserDefaults();
    EXPECT_EQ(first->integerForKey("n"), 7);
    UserDefaults::setStandardFilePath(dir.filePath("other.json"));
    // The object stays the same and just its file changes, so references taken before the switch
    // remain valid.
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), first);
    // The new file does not exist, so the 7 loaded from the old one must be gone and the getter
    // falls back to zero.
    EXPECT_EQ(first->integerForKey("n"), 0);
    EXPECT_EQ(first->filePath(), dir.filePath("other.json"));
}
