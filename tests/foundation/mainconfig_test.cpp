/*
 * Checks how the settings object reads, corrects and stores its values in a UserDefaults domain
 * backed by a JSON file. Each test gets a temporary directory of its own and either starts without
 * a settings file or writes one through the fixture. It then opens a domain on that path and gives
 * the config a pointer to it, so the domain is declared first and outlives the config. What was
 * written is judged from the raw JSON or through a second domain and config on the same path.
 */
#include "foundation/MainConfig.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MainConfigTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("vitrine.json")); }

    // Writes a settings file as another run of the program would have left it.
    void writeDomain(const QVariantMap &values)
    {
        UserDefaults d(path());
        for (auto it = values.begin(); it != values.end(); ++it)
            d.setObject(it.value(), it.key());
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(d.synchronize());
    }

    // An absent file gives an empty object, so a test can ask for a key before the first save.
    QJsonObject fileContents() const
    {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

TEST_F(MainConfigTest, FreshDomainGivesEveryDefault)
{
    UserDefaults domain(path());
    MainConfig config(&domain);
    EXPECT_TRUE(config.photoBinVisible());
    EXPECT_TRUE(config.mouseWheelEnabled());
    EXPECT_TRUE(config.zoomWhileMouseWheel());
    EXPECT_FALSE(config.animationZoom());
    EXPECT_FALSE(config.keepZoomScale());
    EXPECT_EQ(config.sortByType(), 1);
    EXPECT_EQ(config.curShareType(), 1);
    EXPECT_EQ(config.curOptionTabType(), 2);
    EXPECT_DOUBLE_EQ(config.favoriteThumbZoomValue(), 0.45);
    EXPECT_DOUBLE_EQ(config.browserThumbZoomValue(), 0.45);
    EXPECT_EQ(config.filePropertyMask(), 14);
    EXPECT_FALSE(config.mainWindowFrame().has_value());
    EXPECT_FALSE(config.editWindowFrame().has_value());
    EXPECT_FALSE(config.infoWindowOrigin().has_value());
    EXPECT_TRUE(config.lastSaveAsDirUrl().isEmpty());
    EXPECT_TRUE(config.showRemoveWarning());
    EXPECT_FALSE(config.defaultViewerConfigured());
    EXPECT_FALSE(config.viewPhotosInSubfolder());
    EXPECT_EQ(config.curSlideshowEffectDuration(), 2);
    EXPECT_FALSE(config.dirty()) << "reading defaults must not mark the store dirty";
}

struct StoredCase {
    const char *key;
    QVariant stored;
    QVariant expected;
};

TEST_F(MainConfigTest, StoredOddValuesReadAsChecked)
{
    // 4099 is 4096 + 3 and reads as 4097, that is 4096 + 1: the low part 3 falls back to 1 while
    // the 4096 is kept. Zoom values 0.2 and 1.5 fall back to 0.45, and 0.4 and 1.0 are accepted as
    // they are.
    const StoredCase cases[] = {
        {"sortByType", 3, 1},
        {"sortByType", 4099, 4097},
        {"sortByType", 4098, 4098},
        {"sortByType", 2, 2},
        {"favoriteThumbZoomValue", 1.5, 0.45},
        {"favoriteThumbZoomValue", 0.2, 0.45},
        {"favoriteThumbZoomValue", 0.4, 0.4},
        {"browserThumbZoomValue", 1.0, 1.0},
        {"curShareWebsiteType", 36, 1},
        {"curShareWebsiteType", 37, 1},
        {"curShareWebsiteType", 33, 33},
        {"photoBinVisibleMode", 2, false},
        {"photoBinVisibleMode", 7, false},
        {"KeepScale", 1, true},
        {"KeepScale", 2, false},
        {"filePropertyMask", 3, 3},   // the older key serves when the new one is missing
        {"filePropertyMaskNumber", 0, 0},
    };
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.key);
        // Removes the file so that each case is read with its own key alone and entries from
        // earlier cases play no part.
        QFile::remove(path());
        writeDomain({{QString::fromLatin1(c.key), c.stored}});
        UserDefaults domain(path());
        MainConfig config(&domain);
        const QString key = QString::fromLatin1(c.key);
        QVariant got;
        if (key == QLatin1String("sortByType")) got = config.sortByType();
        else if (key == QLatin1String("favoriteThumbZoomValue")) got = config.favoriteThumbZoomValue();
        else if (key == QLatin1String("browserThumbZoomValue")) got = config.browserThumbZoomValue();
        else if (key == QLatin1String("curShareWebsiteType")) got = config.curShareType();
        else if (key == QLatin1String("photoBinVisibleMode")) got = config.photoBinVisible();
        else if (key == QLatin1String("KeepScale")) got = config.keepZoomScale();
        else got = config.filePropertyMask();
        // Zoom values are compared as doubles; the others, booleans included, as integers, so true
        // counts as 1.
        if (c.expected.metaType().id() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(got.toLongLong(), c.expected.toLongLong());
    }
}

TEST_F(MainConfigTest, SaveWritesOnlyWhenDirtyAndUsesTheStoredEncodings)
{
    {
        UserDefaults domain(path());
        MainConfig config(&domain);
        config.save(false);
        EXPECT_FALSE(QFile::exists(path())) << "save without a change writes nothing";
        config.setPhotoBinVisible(false);
        config.setKeepZoomScale(true);
        EXPECT_TRUE(config.dirty());
        config.save(false);
        EXPECT_FALSE(config.dirty());
    }
    const QJsonObject json = fileContents();
    // The stored form is a number and not a JSON boolean: false became 2 here, and true became 1
    // below.
    EXPECT_EQ(json.value(QStringLiteral("photoBinVisibleMode")).toInt(), 2);
    EXPECT_EQ(json.value(QStringLiteral("KeepScale")).toInt(), 1);
    for (const QString &key : json.keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("shareLoginInfo"))) << qPrintable(key);

    UserDefaults again(path());
    MainConfig reread(&again);
    EXPECT_FALSE(reread.photoBinVisible());
    EXPECT_TRUE(reread.keepZoomScale());
}

TEST_F(MainConfigTest, ShareLoginInformationIsNeverWritten)
{
    writeDomain({{QStringLiteral("shareLoginInfoFlickr"), QVariantMap{{QStringLiteral("user"), QStringLiteral("u")}}}});
    UserDefaults domain(path());
    MainConfig config(&domain);
    EXPECT_FALSE(config.shareAutoLoginInfoForWebsite(2).isEmpty());
    // With the key gone from the domain, it could only come back through the config writing it.
    // The sort change that follows makes the store dirty, so that save(false) really writes.
    domain.removeObjectForKey(QStringLiteral("shareLoginInfoFlickr"));
    config.setSortByType(2);
    config.save(false);
    for (const QString &key : fileContents().keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("shareLoginInfo"))) << qPrintable(key);
}

TEST_F(MainConfigTest, SettersIgnoreWhatTheyMust)
{
    UserDefaults domain(path());
    MainConfig config(&domain);
    // None of the calls up to the check may count as a change: 0 is not accepted as a sort type,
    // the null rectangle, null point and empty URL carry no value, and the last call sets what
    // already holds.
    config.setSortByType(0);
    config.setMainWindowFrame(QRectF());
    config.setMainWindowFrame(std::nullopt);
    config.setInfoWindowOrigin(QPointF());
    config.setLastSaveAsDirUrl(QUrl());
    config.setPhotoBinVisible(true);   // equal to the default
    EXPECT_FALSE(config.dirty());
    config.setFilePropertyMask(config.filePropertyMask());
    EXPECT_TRUE(config.dirty()) << "the mask setter stores even an equal value";
}

TEST_F(MainConfigTest, WindowFrameRoundTripsAndZeroRectLeavesItUnchanged)
{
    {
        UserDefaults domain(path());
        MainConfig config(&domain);
        config.setMainWindowFrame(QRectF(10, 20, 800, 600));
        // The null rectangle must not erase the frame set just before, so the values read back are
        // still 10, 20, 800 and 600.
        config.setMainWindowFrame(QRectF());
        config.setLastSaveAsDirUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/out")));
        config.save(true);
    }
    UserDefaults domain(path());
    MainConfig config(&domain);
    ASSERT_TRUE(config.mainWindowFrame().has_value());
    EXPECT_EQ(*config.mainWindowFrame(), QRectF(10, 20, 800, 600));
    EXPECT_EQ(config.lastSaveAsDirUrl(), QUrl::fromLocalFile(QStringLiteral("/tmp/out")));
}

TEST_F(MainConfigTest, FavoriteFoldersReachTheDomainAtTheNextSaveOnACleanStore)
{
    UserDefaults domain(path());
    MainConfig config(&domain);
    // The store is clean here, so the new folder stays out of the file until the save. The second
    // folder below meets a dirty store, and adding it also brings the pending sort type into the
    // file.
    config.addFavoriteFolders(QStringLiteral("/photos/a"));
    EXPECT_FALSE(fileContents().contains(QStringLiteral("FavoriteFolders")));
    config.save(false);
    EXPECT_EQ(fileContents().value(QStringLiteral("FavoriteFolders")).toArray().size(), 1);

    config.setSortByType(2);   // dirty now: adding writes everything at once
    config.addFavoriteFolders(QStringLiteral("/photos/b"));
    EXPECT_EQ(fileContents().value(QStringLiteral("sortByType")).toInt(), 2);
    // The path is matched without regard to case: /PHOTOS/A removes /photos/a, and only /photos/b
    // remains.
    config.removeFavoriteFolders(QStringLiteral("/PHOTOS/A"));
    EXPECT_EQ(config.favoriteFolders(), QStringList{QStringLiteral("/photos/b")});
}

} // namespace
