// Batch rename on real folders: the names the rules give, files of the list
// in each other's way, foreign files in the way, and the invariant that no
// file is lost, duplicated or overwritten.
#include "editing/batch/BatchRenameWorker.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs BatchRenameWorker::renameFiles on temporary folders and judges it from two sides: the
// folder read back from disk and the renamed map in the outcome. Files are written with content
// that tells where they came from, so comparing contents() before and after as a multiset shows a
// lost or overwritten file, and looking contents up by name shows which file went where. A table
// covers the naming rules, seeded random folders cover odd mixtures, and a last test covers
// cancelling and refused bases. The ASSERT in writeFile leaves only the helper, so a failed write
// is recorded while the calling test runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Name -> content of every file in the folder.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // Hidden entries are included so that a file parked under a dot name is still counted. A file
    // that cannot be opened is left out and therefore shows up as lost content.
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(folder + "/" + name);
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

// Drops the names, which a rename is meant to change, and keeps how often each content occurs. The
// values are all 0, so two results are equal exactly when the contents and their counts agree.
QMultiMap<QByteArray, int> multiset(const QMap<QString, QByteArray> &files)
{
    QMultiMap<QByteArray, int> m;
    for (const QByteArray &c : files)
        m.insert(c, 0);
    return m;
}

// expected runs parallel to listed, index by index, so both lists need the same length. foreign
// files are never passed to the worker and must keep both name and content.
struct Case {
    const char *name;
    QStringList listed;    // files of the list, in order
    QStringList foreign;   // other files in the folder
    QStringList expected;  // the listed files' names afterwards, in order
};

TEST(BatchRename, NamesFollowTheListNumbersAndWhatIsInTheWay)
{
    // Numbers are handed out in list order, and a number is passed over when a foreign file has
    // the full name. With Photo_2.jpg foreign, a, b and c get 1, 3 and 4. The extension counts: a
    // foreign Photo_1.jpg does not stop a.TIFF from becoming Photo_1.TIFF. A name without
    // extension still gets the dot, as in "Photo_1.".
    const QList<Case> cases = {
        {"plain", {"a.jpg", "b.png", "c.JPG"}, {}, {"Photo_1.jpg", "Photo_2.png", "Photo_3.JPG"}},
        {"first already named", {"Photo_1.jpg", "b.jpg"}, {}, {"Photo_1.jpg", "Photo_2.jpg"}},
        {"foreign file holds a number", {"a.jpg", "b.jpg", "c.jpg"}, {"Photo_2.jpg"},
         {"Photo_1.jpg", "Photo_3.jpg", "Photo_4.jpg"}},
        {"a later file holds the name", {"x.jpg", "Photo_1.jpg"}, {}, {"Photo_1.jpg", "Photo_2.jpg"}},
        // The file moved out of the way takes no number of the series: no gaps.
        {"a later file holds a later name", {"a.jpg", "b.jpg", "c.jpg", "Photo_2.jpg"}, {},
         {"Photo_1.jpg", "Photo_2.jpg", "Photo_3.jpg", "Photo_4.jpg"}},
        {"swap", {"Photo_2.jpg", "Photo_1.jpg"}, {}, {"Photo_1.jpg", "Photo_2.jpg"}},
        {"chain", {"Photo_3.jpg", "Photo_1.jpg", "Photo_2.jpg"}, {}, {"Photo_1.jpg", "Photo_2.jpg", "Photo_3.jpg"}},
        {"no extension", {"README"}, {}, {"Photo_1."}},
        {"other extensions keep their case", {"a.TIFF", "b.webp"}, {"Photo_1.jpg"}, {"Photo_1.TIFF", "Photo_2.webp"}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QList<ZBPathString> paths;
        for (const QString &n : c.listed) {
            // The content records the original name, and the prefix keeps listed and foreign files
            // apart, so every file of a case is unique and can be traced after the rename.
            writeFile(dir.filePath(n), "listed " + n.toUtf8());
            paths.append(ZBPathString(dir.filePath(n)));
        }
        for (const QString &n : c.foreign)
            writeFile(dir.filePath(n), "foreign " + n.toUtf8());
        // Taken after the whole setup and before the rename, so any difference comes from the
        // worker.
        const QMap<QString, QByteArray> before = contents(dir.path());

        const BatchRenameOutcome out = BatchRenameWorker::renameFiles(paths, "Photo_", {}, {});
        EXPECT_EQ(out.result, 0) << c.name;
        EXPECT_TRUE(out.failed.isEmpty()) << c.name;
        const QMap<QString, QByteArray> after = contents(dir.path());
        EXPECT_EQ(multiset(after), multiset(before)) << c.name;
        for (int i = 0; i < c.listed.size(); ++i)
            EXPECT_EQ(after.value(c.expected.at(i)), "listed " + c.listed.at(i).toUtf8())
                << c.name << ": " << c.listed.at(i).toStdString();
        for (const QString &n : c.foreign)
            EXPECT_EQ(after.value(n), "foreign " + n.toUtf8()) << c.name;
        // The map says where each listed file is now.
        for (int i = 0; i < c.listed.size(); ++i) {
            // The old path is also the fallback of the lookup, so a file that keeps its name, such
            // as Photo_1.jpg in "first already named", may be absent from the map.
            const ZBPathString old(dir.filePath(c.listed.at(i)));
            const QString now = out.renamed.value(old, old).path();
            EXPECT_EQ(now, dir.filePath(c.expected.at(i))) << c.name;
        }
    }
}

// Random lists in one folder with foreign files of the same names: nothing
// lost, nothing duplicated, foreign files untouched, every listed file at the
// name the map gives, the names distinct.
TEST(BatchRename, RandomFoldersKeepEveryFile)
{
    // The fixed seed makes every run build the same folders, so a failure reported with its round
    // number can be repeated.
    QRandomGenerator rng(20261219);
    for (int round = 0; round < 40; ++round) {
        QTemporaryDir dir;
        const int listed = 1 + int(rng.bounded(8));
        QStringList names;
        QList<ZBPathString> paths;
        for (int i = 0; i < listed; ++i) {
            // About half the listed files get a name from P1.jpg to P10.jpg, the very names the
            // rename hands out, so swaps, chains and files in each other's way come up often.
            const bool likeTarget = rng.bounded(2) == 0;
            QString n = likeTarget ? QStringLiteral("P%1.jpg").arg(1 + rng.bounded(10)) : QStringLiteral("f%1.png").arg(i);
            // A name drawn twice would overwrite the earlier file during setup. The index makes
            // the replacement unique.
            if (names.contains(n))
                n = QStringLiteral("g%1.jpg").arg(i);
            names.append(n);
            writeFile(dir.filePath(n), QByteArray::number(i));
            paths.append(ZBPathString(dir.filePath(n)));
        }
        QStringList foreign;
        for (int k = 0; k < 3; ++k) {
            const QString n = QStringLiteral("P%1.%2").arg(1 + rng.bounded(10)).arg(rng.bounded(2) ? "jpg" : "png");
            // A draw that hits a taken name is dropped, so a round has between zero and three
            // foreign files.
            if (!names.contains(n) && !foreign.contains(n)) {
                writeFile(dir.filePath(n), "foreign");
                foreign.append(n);
            }
        }
        const QMap<QString, QByteArray> before = contents(dir.path());
        const BatchRenameOutcome out = BatchRenameWorker::renameFiles(paths, "P", {}, {});
        const QMap<QString, QByteArray> after = contents(dir.path());
        // Stops the test at the first loss, since the checks by name below mean little once files
        // are missing.
        ASSERT_EQ(multiset(after), multiset(before)) << "round " << round;
        for (const QString &n : foreign)
            EXPECT_EQ(after.value(n), "foreign") << "round " << round;
        QSet<QString> seen;
        int previous = 0;
        for (int i = 0; i < listed; ++i) {
            const QString now = out.renamed.value(paths.at(i), paths.at(i)).path();
            const QString name = now.mid(dir.path().size() + 1);
            EXPECT_EQ(after.value(name), QByteArray::number(i)) << "round " << round;
            EXPECT_TRUE(name.startsWith("P")) << name.toStdString();
            EXPECT_FALSE(seen.contains(name));
            seen.insert(name);
            // Dense: a number is skipped only where a file outside the list holds it.
            const int number = name.mid(1, name.indexOf('.') - 1).toInt();
            const QString ext = name.mid(name.indexOf('.') + 1);
            // The numbers run on across extensions, but a collision needs the full name. If the
            // previous file got 1 and this one is P4.jpg, then P2.jpg and P3.jpg must both be
            // foreign; a foreign P2.png would not excuse the gap.
            for (int m = previous + 1; m < number; ++m)
                EXPECT_TRUE(foreign.contains(QStringLiteral("P%1.%2").arg(m).arg(ext)))
                    << "round " << round << ": P" << m << " skipped before " << name.toStdString();
            previous = number;
        }
    }
}

TEST(BatchRename, CancellingKeepsWhatIsDoneAndBadBasesAreRefused)
{
    QTemporaryDir dir;
    QList<ZBPathString> paths;
    for (const char *n : {"a.jpg", "b.jpg", "c.jpg"}) {
        writeFile(dir.filePath(n), n);
        paths.append(ZBPathString(dir.filePath(n)));
    }
    // The callback answers false twice and true from the third poll on. That one file is done by
    // then depends on how often the worker polls, so a change there moves the expected counts
    // below.
    int polls = 0;
    QList<qint64> progress;
    const BatchRenameOutcome out = BatchRenameWorker::renameFiles(
        paths, "Trip", [&] { return ++polls > 2; }, [&](qint64 d) { progress.append(d); });
    // -2 reports the cancellation. The file already renamed keeps its new name and stays in the
    // map; nothing is rolled back.
    EXPECT_EQ(out.result, -2);
    EXPECT_EQ(out.renamed.size(), 1);
    EXPECT_EQ(progress, QList<qint64>{1});
    EXPECT_TRUE(QFile::exists(dir.filePath("Trip1.jpg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("b.jpg")));

    // An empty base, a slash and a leading dot are each refused: a slash would lead into another
    // folder, and a leading dot would hide the files.
    for (const char *bad : {"", "a/b", ".", "..", ".hidden"})
        EXPECT_FALSE(BatchRenameWorker::isUsableNameBase(bad)) << bad;
    // paths still names a.jpg, which is Trip1.jpg since the cancelled run, so b.jpg is the file
    // that shows nothing was moved.
    const BatchRenameOutcome refused = BatchRenameWorker::renameFiles(paths, "../x", {}, {});
    EXPECT_TRUE(refused.renamed.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("b.jpg")));
}

} // namespace
