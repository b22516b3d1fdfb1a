// The shipped resources: every text and named image the code asks for exists,
// format texts take positional arguments only, and every image is drawn at both
// resolutions with room for its caps and cuts.
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace {

// Checks the built resource folder against a plain-text inventory and the program's own sources.
// The inventory is parsed once into keys and image entries with their caps and cut lists, and the
// fixture refuses to run a test when that list is too short. The tests then compare the list with
// the English string table, the loaded images at both scales, literals found in the source folders
// and freshly generated SVGs. Caps and cut lists become absolute cut positions through shared
// helpers, used both for checking stretch zones and for drawing sliced images. The last test
// judges nothing by itself but writes contact sheets for a person to look at, and runs on request.
struct ImageEntry {
    QString name;
    QList<double> caps;  // left, top, right, bottom (empty when none)
    QList<double> rows;  // cut lists as the users hand them; negative counts from the far end
    QList<double> cols;
};

struct Inventory {
    QStringList keys;
    QList<ImageEntry> images;
};

// Parsed on the first call and kept for the life of the process, so references and pointers to its
// entries stay valid across tests. ContactSheet relies on that when it stores entry addresses.
const Inventory &inventory()
{
    static const Inventory inv = [] {
        Inventory result;
        QFile f(QStringLiteral(VITRINE_SOURCE_DIR "/tests/resources/inventory.txt"));
        // An unreadable file gives empty lists rather than an error here; the counts asserted in
        // SetUp turn that into a failure.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return result;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Words are separated by spaces, and runs of spaces count as one.
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() >= 2 && words[0] == QLatin1String("key")) {
                result.keys << words[1];
            } else if (words.size() >= 2 && words[0] == QLatin1String("image")) {
                ImageEntry e;
                e.name = words[1];
                // Points at the list that the following numbers go to. "image foo rows 10 16 cols
                // 16 20 40 44" puts two numbers in rows and four in cols; a number before the
                // first of the three words is dropped. A word that is no number becomes 0, which
                // validCuts later rejects.
                QList<double> *list = nullptr;
                for (int i = 2; i < words.size(); ++i) {
                    if (words[i] == QLatin1String("caps"))
                        list = &e.caps;
                    else if (words[i] == QLatin1String("rows"))
                        list = &e.rows;
                    else if (words[i] == QLatin1String("cols"))
                        list = &e.cols;
                    else if (list)
                        *list << words[i].toDouble();
                }
                result.images << e;
            }
        }
        return result;
    }();
    return inv;
}

// Reads the JSON file directly instead of going through Resources::string, so a missing entry can
// be told from whatever the lookup answers for it. An unreadable or malformed file yields an empty
// object.
QJsonObject englishTable()
{
    QFile f(Resources::filePath(QStringLiteral("strings/en.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Cut positions along one axis of extent `extent`, from caps or a cut list.
QList<double> cuts(const QList<double> &list, double extent)
{
    QList<double> out;
    // A negative entry is measured from the far end: with an extent of 28, -9 becomes 19.
    for (double c : list)
        out << (c < 0 ? extent + c : c);
    return out;
}

// Four caps take precedence over the cut list. The bottom cap is a thickness, so it is subtracted
// from the height: top 12 and bottom 21 in a height of 60 give cuts at 12 and 39.
QList<double> rowCuts(const ImageEntry &e, QSizeF size)
{
    if (e.caps.size() == 4)
        return {e.caps[1], size.height() - e.caps[3]};
    return cuts(e.rows, size.height());
}

// Same rule as rowCuts across the width, with the left and right caps at indexes 0 and 2.
QList<double> colCuts(const ImageEntry &e, QSizeF size)
{
    if (e.caps.size() == 4)
        return {e.caps[0], size.width() - e.caps[2]};
    return cuts(e.cols, size.width());
}

// A cut list is usable when it has 0, 2 or 4 strictly ascending entries inside the image.
bool validCuts(const QList<double> &c, double extent)
{
    // No cuts means the image is not sliced along this axis, which is allowed.
    if (c.isEmpty())
        return true;
    if (c.size() != 2 && c.size() != 4)
        return false;
    // Testing the two ends is enough, because the loop below proves the order of everything
    // between them. For an extent of 28, {9, 19} passes and {9, 28} fails, since a cut on the edge
    // would leave an empty outer piece.
    if (c.first() <= 0 || c.last() >= extent)
        return false;
    for (int i = 1; i < c.size(); ++i)
        if (c[i] <= c[i - 1])
            return false;
    return true;
}

// A dot means the name carries its extension. The tests treat such images as plain files with a
// single resolution and leave out the 2x checks for them.
bool isFileName(const QString &name) { return name.contains(QLatin1Char('.')); }

// Runs its setup before each test. A failed ASSERT there keeps the test body from running, so
// loops over the inventory cannot pass merely because they had nothing to visit.
class ShippedResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Always the folder the build produced.
        qunsetenv("VITRINE_RESOURCES");
        // The key count is exact, so adding or removing a key in the inventory means changing this
        // number too; the image count below is a lower bound.
        ASSERT_EQ(inventory().keys.size(), 231) << "tests/resources/inventory.txt missing or cut short";
        ASSERT_GE(inventory().images.size(), 278);
    }
};

TEST_F(ShippedResources, EveryKeyHasAnEnglishText)
{
    const QJsonObject table = englishTable();
    ASSERT_FALSE(table.isEmpty()) << qPrintable(Resources::root());
    for (const QString &key : inventory().keys) {
        SCOPED_TRACE(key.toStdString());
        // A key absent from the table gives an undefined value, which is not a string. The ASSERT
        // ends the test at the first such key, while an empty text below is reported and the loop
        // goes on.
        ASSERT_TRUE(table.value(key).isString()) << "missing in strings/en.json";
        const QString text = Resources::string(key);
        EXPECT_FALSE(text.trimmed().isEmpty());
        // "s", "ISO" and "EV" are units whose English text may equal the key.
        if (key.startsWith(QLatin1String("IDS_"))) {
            EXPECT_NE(text, key);
        }
    }
}

// Walks the whole table, not just the inventory, so a text whose key is not in the map must hold
// no placeholder at all.
TEST_F(ShippedResources, FormatTextsTakePositionalArgumentsOnly)
{
    // Keys the code fills, with the number of values each takes.
    const std::map<QString, int> formats = {
        {"IDS_CropSize_Display_Fmt", 2}, {"IDS_CropSize_Original_Fmt", 2}, {"IDS_DragMsg_NeedSave", 1},
        {"IDS_FailedConvert_Fmt", 1},    {"IDS_FailedRename_Fmt", 1},      {"IDS_FailedResize_Fmt", 1},
        {"IDS_FavExportFailed_Fmt", 1},  {"IDS_FailedShareFiles_Fmt", 1},
        {"IDS_FileAssociateTips", 1},    {"IDS_LoveTips1_Fmt", 1},         {"IDS_LoveTips2_Fmt", 1},
        {"IDS_MENU_AboutFmt", 1},        {"IDS_MENU_HideFmt", 1},          {"IDS_MENU_QuitFmt", 1},
        {"IDS_TextWithColon_Fmt", 1},    {"IDS_TipsExitFavorite_Fmt", 1},  {"IDS_Title_TooLarge", 1},
        {"IDS_UPLOADWARN_LIMITCOUNT", 2},
    };
    // printf-style conversions (%d, %ld, %@, %s, % i ...) must never appear.
    const QRegularExpression printfLike(QStringLiteral("%[-+ #0]*[0-9]*(\\.[0-9]+)?(hh|h|ll|l|z)?[diouxXeEfgGcs@p]"));
    const QRegularExpression positional(QStringLiteral("%([0-9]+)"));
    const QJsonObject table = englishTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString key = it.key();
        const QString text = it.value().toString();
        SCOPED_TRACE((key + QStringLiteral(": ") + text).toStdString());
        // Placeholders are removed before the printf search because "%1s left" would otherwise
        // read as a string conversion of width 1. The search also accepts a space as a flag, so a
        // literal "50% done" is reported for its "% d".
        QString withoutPositional = text;
        withoutPositional.remove(positional);
        EXPECT_FALSE(printfLike.match(withoutPositional).hasMatch());

        // A set, so a text may repeat a placeholder or use them in another order, as translations
        // need.
        QSet<int> used;
        for (auto m = positional.globalMatch(text); m.hasNext();)
            used << m.next().captured(1).toInt();
        const auto f = formats.find(key);
        const int expected = f == formats.end() ? 0 : f->second;
        // The numbers must run from 1 without a gap: for two values {1, 2} is wanted, and a text
        // with %1 and %3 fails.
        QSet<int> want;
        for (int i = 1; i <= expected; ++i)
            want << i;
        EXPECT_EQ(used, want) << "placeholders %1..%" << expected;
    }
    // Filling keeps the values in their places.
    EXPECT_TRUE(Resources::string("IDS_UPLOADWARN_LIMITCOUNT").arg(12).arg(9).contains(QLatin1String("12")));
    // A value that itself looks like a placeholder, such as a file name, must come through
    // unchanged. This also pins the English text to the value followed directly by a colon.
    EXPECT_EQ(Resources::string("IDS_TextWithColon_Fmt").arg(QStringLiteral("%2 name")), QStringLiteral("%2 name:"));
}

TEST_F(ShippedResources, EveryKeyTheCodeAsksForIsInTheTable)
{
    const QJsonObject table = englishTable();
    ASSERT_FALSE(table.isEmpty());
    // The whole quoted literal must be a key and may not end in an underscore, so a prefix such as
    // "IDS_MENU_" that code completes at run time is not taken for a key.
    const QRegularExpression literal(QStringLiteral("\"(IDS_[A-Za-z0-9_]*[A-Za-z0-9])\""));
    // Folders are named one by one. A new top-level source folder must be added here and in the
    // image test below, or its literals go unchecked.
    const QStringList folders = {"foundation", "kit", "viewer", "shell", "browser", "editing", "platform", "app"};
    QStringList missing;
    int scanned = 0;
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(VITRINE_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++scanned;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(source); m.hasNext();) {
                const QString key = m.next().captured(1);
                if (!table.contains(key))
                    missing << QDir(QStringLiteral(VITRINE_SOURCE_DIR)).relativeFilePath(f.fileName()) + ": " + key;
            }
        }
    }
    // With a wrong source path nothing would be read and the list of missing keys would be empty,
    // so an empty scan has to fail.
    EXPECT_GT(scanned, 0);
    // The path is part of the entry: a key repeated in one file is listed once, but one used in
    // two files is listed for both.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "keys without a text in resources/strings/en.json:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// Finds calls whose first argument is a quoted name, either bare or inside one of the usual string
// wrappers. A name that reaches a loader through a variable does not match the pattern and has to
// be covered by the inventory instead.
TEST_F(ShippedResources, EveryImageTheCodeLoadsByNameExists)
{
    // Literal names handed straight to an image loader.
    const QRegularExpression call(QStringLiteral(
        "(?:loadImageWithoutExtension|NameWithoutExtension|Resources::image|Resources::hasImage|Resources::imagePath)"
        "\\s*\\(\\s*(?:QStringLiteral\\(|QString::fromLatin1\\(|QLatin1String\\(|u)?\"([^\"]+)\""));
    const QStringList folders = {"foundation", "kit", "viewer", "shell", "browser", "editing", "platform", "app"};
    QStringList missing;
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(VITRINE_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(source); m.hasNext();) {
                const QString name = m.next().captured(1);
                // Asks the resource lookup itself, so a name counts as present when the program
                // could find it, whether or not the inventory lists it.
                if (!Resources::hasImage(name))
                    missing << QDir(QStringLiteral(VITRINE_SOURCE_DIR)).relativeFilePath(f.fileName()) + ": " + name;
            }
        }
    }
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "images without a source in resources/images/src:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// Works in points, the size at 1x, because caps and cuts are given in that unit.
TEST_F(ShippedResources, EveryImageExistsAtBothScalesWithRoomForItsCaps)
{
    for (const ImageEntry &e : inventory().images) {
        SCOPED_TRACE(e.name.toStdString());
        ASSERT_TRUE(Resources::hasImage(e.name));
        const QImage one = Resources::image(e.name, 1.0);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one.devicePixelRatio(), 1.0);
        EXPECT_TRUE(one.hasAlphaChannel());
        const QSizeF points = one.deviceIndependentSize();
        EXPECT_LE(points.width(), 256);
        EXPECT_LE(points.height(), 256);

        if (!isFileName(e.name)) {
            // The 2x image has twice the pixels and a ratio of 2, so its size in points is
            // unchanged: 28 by 28 becomes 56 by 56 pixels but still takes up 28 by 28 in a layout.
            const QImage two = Resources::image(e.name, 2.0);
            ASSERT_FALSE(two.isNull());
            EXPECT_EQ(two.devicePixelRatio(), 2.0);
            EXPECT_EQ(two.size(), one.size() * 2);
        }

        // Something is drawn.
        const QImage argb = one.convertToFormat(QImage::Format_ARGB32);
        int maxAlpha = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                maxAlpha = std::max(maxAlpha, qAlpha(argb.pixel(x, y)));
        // The strongest alpha must exceed 40 of 255, so an image that is blank or barely visible
        // fails even though it loaded.
        EXPECT_GT(maxAlpha, 40);

        // Caps and cuts lie strictly inside the image.
        if (e.caps.size() == 4) {
            // The caps must leave a middle to stretch: caps of 9 and 9 fail at a width of 18 and
            // pass at 19.
            EXPECT_GT(points.width(), e.caps[0] + e.caps[2]);
            EXPECT_GT(points.height(), e.caps[1] + e.caps[3]);
        }
        // Covers what the sums above do not: images with cut lists instead of caps, and caps of
        // zero, whose cut would fall on the edge.
        EXPECT_TRUE(validCuts(rowCuts(e, points), points.height()));
        EXPECT_TRUE(validCuts(colCuts(e, points), points.width()));
    }
}

// The zones between cuts that the slice drawing stretches: pairs (start, end).
QList<QPair<double, double>> stretchZones(const QList<double> &c)
{
    if (c.size() == 2)
        return {{c[0], c[1]}};
    // With four cuts the piece between the second and third keeps its size. For {16, 20, 40, 44}
    // the zones are 16 to 20 and 40 to 44, and 20 to 40 stays fixed, as in drawSliced.
    if (c.size() == 4)
        return {{c[0], c[1]}, {c[2], c[3]}};
    return {};
}

bool samePixel(QRgb a, QRgb b)
{
    // Allowed difference per channel, out of 255. Since neighbours are compared and not the two
    // ends of a zone, a long gradient may drift much further in total.
    const int tolerance = 8;
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

TEST_F(ShippedResources, StretchedZonesAreUniformAlongTheStretch)
{
    // A stretched zone must not hold a corner, a notch or a glyph: along the
    // stretch, neighbouring pixels differ at most gently (a gradient), or
    // stretching smears the shape.
    int checked = 0;
    for (const ImageEntry &e : inventory().images) {
        const bool file = isFileName(e.name);
        // Uses the 2x image where there is one, since it shows details the small one may blur. The
        // scale below must match this choice, because cuts in points are multiplied by it to reach
        // pixels.
        const QImage img = Resources::image(e.name, file ? 1.0 : 2.0).convertToFormat(QImage::Format_ARGB32);
        if (img.isNull())
            continue;
        const double scale = file ? 1.0 : 2.0;
        const QSizeF points = img.deviceIndependentSize();
        SCOPED_TRACE(e.name.toStdString());
        for (const auto &zone : stretchZones(colCuts(e, points))) {
            // Leaves one pixel out at both ends of the zone, where a soft edge may touch the cut.
            // A zone from 9 to 19 at 2x covers pixels 18 to 37; x0 is 19 and x1 is 36, so pixels
            // 19 to 36 are compared. A zone too narrow for a pair is passed over.
            const int x0 = int(std::ceil(zone.first * scale)) + 1, x1 = int(std::floor(zone.second * scale)) - 2;
            for (int y = 0; y < img.height() && x1 > x0; ++y)
                for (int x = x0 + 1; x <= x1; ++x)
                    ASSERT_TRUE(samePixel(img.pixel(x, y), img.pixel(x - 1, y))) << "column zone, pixel " << x << "," << y;
            ++checked;
        }
        for (const auto &zone : stretchZones(rowCuts(e, points))) {
            // The same margins as for columns, but neighbours are now compared downwards, because
            // a row zone stretches vertically.
            const int y0 = int(std::ceil(zone.first * scale)) + 1, y1 = int(std::floor(zone.second * scale)) - 2;
            for (int x = 0; x < img.width() && y1 > y0; ++x)
                for (int y = y0 + 1; y <= y1; ++y)
                    ASSERT_TRUE(samePixel(img.pixel(x, y), img.pixel(x, y - 1))) << "row zone, pixel " << x << "," << y;
            ++checked;
        }
    }
    // Counts zones rather than pixels, so the test fails if the inventory loses its caps and cut
    // lists.
    EXPECT_GT(checked, 60);
}

TEST_F(ShippedResources, StateVariantsLookDifferentFromTheirBase)
{
    // A variant that is a copy of its base would give no feedback on roll-over,
    // push or disable.
    const QStringList suffixes = {"_roll", "_push", "_disable", "_on", "_on_roll", "_on_push", "_on_disable",
                                  "r", "p", "d", "_onr", "_onp", "_ond"};
    QSet<QString> names;
    for (const ImageEntry &e : inventory().images)
        names << e.name;
    int compared = 0;
    for (const ImageEntry &e : inventory().images) {
        // There is no break, so a name can be compared more than once: "x_on_roll" is held against
        // "x_on" through "_roll" and against "x" through "_on_roll", when both are listed.
        for (const QString &s : suffixes) {
            if (!e.name.endsWith(s))
                continue;
            const QString base = e.name.chopped(s.size());
            // One-letter suffixes also match ordinary names that happen to end in r, p or d;
            // requiring the shortened name in the inventory filters those out.
            if (!names.contains(base))
                continue;
            SCOPED_TRACE((e.name + " vs " + base).toStdString());
            // Premultiplied pixels drop the colour hidden under full transparency, so two images
            // that look the same cannot pass as different because of it.
            const QImage a = Resources::image(e.name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage b = Resources::image(base).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_NE(a, b);
            ++compared;
        }
    }
    EXPECT_GT(compared, 150);
}

TEST_F(ShippedResources, PictureShadowIsAFullSizeFile)
{
    const QString path = Resources::imagePath(QStringLiteral("BG_PICShadow.tiff"));
    ASSERT_TRUE(path.endsWith(QLatin1String("/images/BG_PICShadow.tiff"))) << path.toStdString();
    // Asks for 2x on purpose: the ratio of 1 expected below shows that a named file comes back as
    // it is and is not scaled up.
    const QImage img = Resources::image(QStringLiteral("BG_PICShadow.tiff"), 2.0).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.devicePixelRatio(), 1.0);
    EXPECT_GT(img.width(), 9 + 12);
    EXPECT_GT(img.height(), 12 + 21);
    // Fades out towards the outer corners, dark where the picture will lie.
    EXPECT_LT(qAlpha(img.pixel(0, 0)), 24);
    // In this format the colour is not multiplied by alpha, so a low red value means a dark shadow
    // and not just a faint one.
    const QRgb inside = img.pixel(img.width() / 2, img.height() / 2);
    EXPECT_GT(qAlpha(inside), 100);
    EXPECT_LT(qRed(inside), 40);
    // The shadow falls below and to the right.
    EXPECT_GT(qAlpha(img.pixel(img.width() / 2, img.height() - 8)), qAlpha(img.pixel(img.width() / 2, 3)));
}

TEST_F(ShippedResources, ImageSourcesMatchTheirGenerator)
{
    // The SVGs are written by tools/make_image_sources.py; a hand edit or a
    // forgotten run would be lost or leave the two apart.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without an interpreter the comparison cannot be made, so the test is skipped instead of
    // failed.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    // It writes only into the image folder of its own checkout: a copy of it
    // in a temporary one writes there.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_TRUE(QDir(out.path()).mkpath(QStringLiteral("tools")));
    ASSERT_TRUE(QDir(out.path()).mkpath(QStringLiteral("resources/images/src")));
    const QString script = out.filePath(QStringLiteral("tools/make_image_sources.py"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VITRINE_SOURCE_DIR "/tools/make_image_sources.py"), script));
    QProcess p;
    p.start(python, {script});
    // False when the script could not start or takes longer than a minute, so the exit code is
    // read only after a finished run.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QDir generated(out.filePath(QStringLiteral("resources/images/src")));
    const QDir committed(QStringLiteral(VITRINE_SOURCE_DIR "/resources/images/src"));
    // Both lists are sorted by name, so they can be compared entry by entry whatever order the
    // file system gives.
    const QStringList a = generated.entryList({"*.svg"}, QDir::Files, QDir::Name);
    const QStringList b = committed.entryList({"*.svg"}, QDir::Files, QDir::Name);
    EXPECT_EQ(a, b);
    for (const QString &name : a) {
        QFile x(generated.filePath(name)), y(committed.filePath(name));
        // A picture present on one side alone was already reported by the list comparison; here
        // its file fails to open or its name is not visited.
        if (x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(x.readAll(), y.readAll()) << name.toStdString() << " differs from the generator's output";
        }
    }
    // Every picture is one the code names (or a layout picture of our own).
    QSet<QString> listed;
    for (const ImageEntry &e : inventory().images)
        listed << e.name;
    for (const QString &name : b) {
        // Cuts off ".svg", so "e_info.svg" is looked up as "e_info".
        const QString image = name.chopped(4);
        if (image != QLatin1String("icon_menuchkwd")) {  // a disabled check row, never asked for
            EXPECT_TRUE(listed.contains(image)) << image.toStdString() << " is not in the inventory";
        }
    }
}

// ---------------------------------------------------------------- contact sheet

// Draws an image cut by row/column lists (counted from the top and left) into a rectangle:
// outer pieces keep their size, inner pieces stretch.
void drawSliced(QPainter &p, const QImage &img, const QRectF &dst, const QList<double> &rows,
                const QList<double> &cols)
{
    const QSizeF size = img.deviceIndependentSize();
    const qreal dpr = img.devicePixelRatio();
    // Moves the cuts from image to target coordinates and returns as many as it got for 0, 2 or 4
    // entries. With another count the target list would be shorter than the source list and the
    // loop below would index past its end.
    auto drawCuts = [](const QList<double> &c, double image, double draw) {
        QList<double> out;
        if (c.size() == 2) {
            // The far piece keeps its distance from the far edge: cuts {9, 19} of a 28 wide image
            // drawn 140 wide become 9 and 131.
            out << c[0] << draw - (image - c[1]);
        } else if (c.size() == 4) {
            // What is left for the two zones once the fixed pieces are placed, shared out by their
            // widths. Cuts {16, 20, 40, 44} of a 60 wide image drawn 150 wide leave 150 - 52 = 98;
            // the first zone gets 49 and the cuts become 16, 65, 85 and 134. Rounding keeps the
            // first zone whole and the second takes the remainder.
            const double room = draw - (c[0] + (c[2] - c[1]) + (image - c[3]));
            const double z1 = std::round((c[1] - c[0]) * room / ((c[1] - c[0]) + (c[3] - c[2])));
            out << c[0] << c[0] + z1 << c[0] + z1 + (c[2] - c[1]) << draw - (image - c[3]);
        }
        return out;
    };
    // Adding 0 and the full size turns n cuts into n + 1 pieces; without cuts the axis is a single
    // piece that stretches as a whole.
    const QList<double> sr = QList<double>{0} + rows + QList<double>{size.height()};
    const QList<double> sc = QList<double>{0} + cols + QList<double>{size.width()};
    const QList<double> dr = QList<double>{0} + drawCuts(rows, size.height(), dst.height()) + QList<double>{dst.height()};
    const QList<double> dc = QList<double>{0} + drawCuts(cols, size.width(), dst.width()) + QList<double>{dst.width()};
    for (int r = 0; r + 1 < sr.size(); ++r)
        for (int c = 0; c + 1 < sc.size(); ++c) {
            // The source rectangle is in pixels and the target in points, hence the ratio on one
            // side only. Without it a 2x image would show just its top left quarter.
            const QRectF s(sc[c] * dpr, sr[r] * dpr, (sc[c + 1] - sc[c]) * dpr, (sr[r + 1] - sr[r]) * dpr);
            const QRectF d(dst.x() + dc[c], dst.y() + dr[r], dc[c + 1] - dc[c], dr[r + 1] - dr[r]);
            p.drawImage(d, img, s);
        }
}

TEST_F(ShippedResources, ContactSheet)
{
    if (!qEnvironmentVariableIsSet("VITRINE_SCREENSHOTS"))
        GTEST_SKIP() << "set VITRINE_SCREENSHOTS to write screenshots/images.png";
    // Families: a base name and its variants on one row.
    QList<QList<const ImageEntry *>> rows;
    QMap<QString, int> rowOf;
    const QStringList suffixes = {"_on_disable", "_on_roll", "_on_push", "_disable", "_roll", "_push", "_onr",
                                  "_onp", "_ond", "_on", "r", "p", "d"};
    QSet<QString> names;
    for (const ImageEntry &e : inventory().images)
        names << e.name;
    for (const ImageEntry &e : inventory().images) {
        QString base = e.name;
        // The first match wins, and the compound suffixes stand before their endings:
        // "x_on_disable" is tried as a variant of "x" before "_disable" could tie it to "x_on".
        for (const QString &s : suffixes)
            if (e.name.endsWith(s) && names.contains(e.name.chopped(s.size()))) {
                base = e.name.chopped(s.size());
                break;
            }
        if (!rowOf.contains(base)) {
            // The index is taken before the row is appended. A variant listed ahead of its base
            // opens the row under the base's name, and the base joins it later.
            rowOf[base] = int(rows.size());
            rows.append(QList<const ImageEntry *>());
        }
        rows[rowOf[base]].append(&e);
    }
    const int columns = 2;  // families side by side
    const qreal cellW = 760, labelW = 150, gap = 10;
    QList<qreal> heights;
    for (const auto &row : rows) {
        qreal h = 24;
        for (const ImageEntry *e : row) {
            const QSizeF s = Resources::image(e->name, 2).deviceIndependentSize();
            h = std::max(h, s.height() + 14);
            // Leaves room for the stretched copy, with the same formula as the drawing below: a 28
            // high image is stretched to 61.6 and needs 75.6 with padding. The two must change
            // together.
            if (!e->caps.isEmpty() || !e->rows.isEmpty() || !e->cols.isEmpty())
                h = std::max(h, std::min(s.height() * 2.2, s.height() + 90) + 14);
        }
        heights << std::min<qreal>(h, 200);
    }
    qreal total = 0;
    QList<qreal> tops;
    for (int i = 0; i < heights.size(); i += columns) {
        tops << total;
        qreal h = 0;
        for (int c = 0; c < columns && i + c < heights.size(); ++c)
            h = std::max(h, heights[i + c]);
        total += h + gap;
    }
    const qreal sheetW = columns * cellW;
    QImage sheet(QSize(int(sheetW * 2), int(total * 2)), QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(0x34, 0x34, 0x38));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < rows.size(); ++i) {
        const qreal x0 = (i % columns) * cellW;
        const qreal y0 = tops[i / columns];
        // Heights are capped at 200, so a larger image is cut off at its cell instead of painting
        // over its neighbours.
        p.setClipRect(QRectF(x0, y0, cellW, heights[i]));
        // Half the cell on a photo-like light backdrop, to judge translucency.
        p.fillRect(QRectF(x0, y0, cellW, heights[i]), QColor(0x16, 0x16, 0x18));
        p.setPen(QColor(0xc8, 0xc8, 0xc8));
        p.drawText(QRectF(x0 + 4, y0 + 2, labelW - 6, heights[i] - 4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   rows[i].first()->name);
        qreal x = x0 + labelW;
        for (const ImageEntry *e : rows[i]) {
            const QImage img = Resources::image(e->name, 2);
            const QSizeF s = img.deviceIndependentSize();
            // Variants that no longer fit in the cell are left out of the sheet.
            if (x + s.width() > x0 + cellW)
                break;
            p.drawImage(QPointF(x, y0 + 4), img);
            x += s.width() + 8;
            if (!e->caps.isEmpty() || !e->rows.isEmpty() || !e->cols.isEmpty()) {
                // The same image stretched, as the slice drawing shows it.
                const QSizeF big(std::min(s.width() * 2.2, s.width() + 140), std::min(s.height() * 2.2, s.height() + 90));
                // Stretched once per family, for its first image, and only where the larger copy
                // still fits.
                if (x + big.width() <= x0 + cellW && e == rows[i].first()) {
                    p.fillRect(QRectF(x - 2, y0 + 2, big.width() + 4, big.height() + 4), QColor(0x80, 0x78, 0x70));
                    drawSliced(p, img, QRectF(QPointF(x, y0 + 4), big), rowCuts(*e, s), colCuts(*e, s));
                    x += big.width() + 12;
                }
            }
        }
    }
    // Painting must end before the sheet is saved and later cut into pages.
    p.end();
    const QString dir = QFileInfo(QStringLiteral(VITRINE_RESOURCE_DIR)).path() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    ASSERT_TRUE(sheet.save(dir + QStringLiteral("/images.png")));
    // The viewer's toolbar as a person sees it over a photo: the strip tile, its
    // buttons in order, the zoom slider and the favorites box; then the bubble,
    // a pop-up menu and the crop frame.
    // At 1x it is also saved three times larger, pixel for pixel, to judge sharpness.
    for (const int ratio : {2, 1}) {
        // Positions below are in points and the same for both ratios; the ratio changes only the
        // number of pixels behind them.
        const qreal w = 900, h = 200;
        QImage mock(QSize(int(w * ratio), int(h * ratio)), QImage::Format_ARGB32_Premultiplied);
        mock.setDevicePixelRatio(ratio);
        QPainter m(&mock);
        QLinearGradient photo(0, 0, w, h);
        photo.setColorAt(0, QColor(0x6a, 0x8c, 0xb0));
        photo.setColorAt(1, QColor(0xc8, 0xa0, 0x70));
        m.fillRect(QRectF(0, 0, w, h), photo);
        const QImage tile = Resources::image("BG_PhotoBin", ratio);
        m.fillRect(QRectF(0, 120, w, 56), QBrush(tile));
        qreal x = 12;
        // Moves x along after drawing, so the order of the calls is the order on the strip. Images
        // are centred on 148, the middle of a strip that starts at 120 and is 56 high.
        auto button = [&](const char *name, qreal gapAfter = 6) {
            const QImage img = Resources::image(name, ratio);
            const QSizeF s = img.deviceIndependentSize();
            m.drawImage(QPointF(x, 148 - s.height() / 2), img);
            x += s.width() + gapAfter;
        };
        button("e_thumbnail");
        button("E_THUMBBIN");
        button("e_info", 18);
        button("E_ZOOM_OUT");
        const QImage track = Resources::image("bg_zoom", ratio);
        drawSliced(m, track, QRectF(x, 148 - track.deviceIndependentSize().height() / 2, 90, track.deviceIndependentSize().height()), {},
                   {6, track.deviceIndependentSize().width() - 6});
        const QImage knob = Resources::image("TM_Zoom", ratio);
        m.drawImage(QPointF(x + 30, 148 - knob.deviceIndependentSize().height() / 2), knob);
        // The track is not drawn by the button helper, so x is moved by hand: 90 for the track and
        // the usual gap of 6.
        x += 96;
        button("E_ZOOM_IN");
        button("E_ACTUALSIZE", 18);
        button("E_PREV");
        button("E_PLAY");
        button("E_NEXT", 18);
        button("e_crop");
        button("E_DELETE");
        button("E_MORE_SHARE_ON");
        button("E_MORE");
        button("E_LOVE_ON", 18);
        button("E_LOVEBIN", 4);
        const QImage badge = Resources::image("E_NUMBER_BG", ratio);
        // By now x is 4 past the last button, so the badge starts 10 inside its right edge, and
        // being drawn later it lies on top.
        m.drawImage(QPointF(x - 14, 160), badge);
        // Status bubble, a pop-up menu and the crop frame above the strip.
        drawSliced(m, Resources::image("BG_ZoomInfo", ratio), QRectF(20, 20, 140, 36), {9, 28 - 9}, {9, 28 - 9});
        const QImage pop = Resources::image("bg_popbin", ratio);
        drawSliced(m, pop, QRectF(560, 10, 150, 100), {10, 16}, {16, 20, 40, 44});
        drawSliced(m, Resources::image("bg_crop", ratio), QRectF(200, 10, 160, 100), {21, 25}, {21, 25});
        m.end();
        // The 1x picture keeps the lower left 600 by 100 pixels, where the strip lies, and
        // enlarges them to 1800 by 300 by repeating pixels, since smoothing would hide the very
        // blur to be judged.
        if (ratio == 2)
            ASSERT_TRUE(mock.save(dir + QStringLiteral("/images-toolbar.png")));
        else
            ASSERT_TRUE(mock.copy(0, 100, 600, 100).scaled(1800, 300, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .save(dir + QStringLiteral("/images-toolbar-1x.png")));
    }
    // The same sheet in pages small enough to look at in full detail.
    const int pageW = int(cellW * 2), pageH = 1400;
    // Pages follow the family columns, 1520 pixels wide and at most 1400 high, with the last one
    // shorter. Numbering restarts in each column, so the first two pages down the left side are
    // images-1-1.png and images-1-2.png.
    for (int c = 0; c < columns; ++c)
        for (int y = 0, n = 1; y < sheet.height(); y += pageH, ++n)
            sheet.copy(c * pageW, y, pageW, std::min(pageH, sheet.height() - y))
                .save(dir + QStringLiteral("/images-%1-%2.png").arg(c + 1).arg(n));
}

}  // namespace
