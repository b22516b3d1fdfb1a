// File associations: the rules over a recorded desktop, and the real thing
// over GIO with private XDG folders (the test program's own config and data
// homes, and system data folders of its own).
#include "foundation/MainConfig.h"
#include "platform/DefaultHandlers.h"
#include "shell/FileAssociations.h"
#include "shell/OptionFileAssociateItemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// No system application may take part: the system data folders are our own,
// holding only the system's type database.
QTemporaryDir &systemDataDirs()
{
    static QTemporaryDir dir;
    return dir;
}
const bool systemDirsSet = [] {
    const QString mime = QStringLiteral("/usr/share/mime");
    if (QFileInfo(mime).isDir())
        QFile::link(mime, systemDataDirs().path() + QStringLiteral("/mime"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(systemDataDirs().path()));
    return true;
}();

const QString kOwn = QStringLiteral("vitrine.desktop");
const QString kJpeg = QStringLiteral("image/jpeg");
const QString kPng = QStringLiteral("image/png");
const QString kGif = QStringLiteral("image/gif");

// A desktop whose defaults and handlers are tables; every change is recorded.
struct FakeDesktop {
    QMap<QString, QString> defaults;
    QMap<QString, QStringList> handlers;
    QList<QPair<QString, QString>> sets;

    DesktopHandlerAccess access()
    {
        DesktopHandlerAccess a;
        a.defaultHandler = [this](const QString &t) { return defaults.value(t); };
        a.allHandlers = [this](const QString &t) { return handlers.value(t); };
        a.setDefaultHandler = [this](const QString &t, const QString &app) {
            sets.append({t, app});
            defaults[t] = app;
            return true;
        };
        a.ownApplicationId = kOwn;
        return a;
    }
};

TEST(FileAssociationRules, TakingTypesRemembersTheHandlerOfThatMoment)
{
    FakeDesktop d;
    d.defaults = {{kJpeg, "Viewer.A.desktop"}, {kPng, kOwn}};
    d.handlers = {{kJpeg, {"Viewer.A.desktop", kOwn}}, {kPng, {kOwn, "viewer-b.desktop"}}};
    const QStringList readable{kJpeg, kPng, kGif};

    // First application ever (no dictionary): ours are set again too.
    QVariantMap prev = FileAssociations::makeFileAssociateForFileTypes(d.access(), {kJpeg, kPng}, readable, std::nullopt);
    EXPECT_EQ(prev, (QVariantMap{{kJpeg, "Viewer.A.desktop"}}));   // identifier kept as reported
    EXPECT_EQ(d.sets, (QList<QPair<QString, QString>>{{kJpeg, kOwn}, {kPng, kOwn}}));

    // With a dictionary stored, types already ours are left alone.
    d.sets.clear();
    prev = FileAssociations::makeFileAssociateForFileTypes(d.access(), {kJpeg, kPng}, readable, prev);
    EXPECT_TRUE(d.sets.isEmpty());

    // Giving JPEG back returns it to the remembered handler; the entry stays.
    prev = FileAssociations::makeFileAssociateForFileTypes(d.access(), {kPng}, readable, prev);
    EXPECT_EQ(d.defaults.value(kJpeg), "Viewer.A.desktop");
    EXPECT_EQ(prev.value(kJpeg).toString(), "Viewer.A.desktop");
    // GIF was never ours and is not touched.
    for (const auto &s : d.sets)
        EXPECT_NE(s.first, kGif);
}

TEST(FileAssociationRules, ATypeWithoutAChosenDefaultIsGivenBackToNone)
{
    FakeDesktop d;
    d.defaults = {{kJpeg, "Viewer.A.desktop"}, {kPng, "viewer-b.desktop"}};
    d.handlers = {{kJpeg, {"Viewer.A.desktop", kOwn}}, {kPng, {"viewer-b.desktop", kOwn}}};
    QMap<QString, QString> chosen = {{kJpeg, "Viewer.A.desktop"}};   // PNG: the desktop's fall-back only
    QStringList removed;
    DesktopHandlerAccess access = d.access();
    access.explicitDefaultHandler = [&](const QString &t) { return chosen.value(t); };
    access.removeOwnDefault = [&](const QString &t) {
        removed << t;
        chosen.remove(t);
        d.defaults[t] = "viewer-b.desktop";
        return true;
    };
    auto set = access.setDefaultHandler;
    access.setDefaultHandler = [&, set](const QString &t, const QString &app) {
        chosen[t] = app;
        return set(t, app);
    };
    const QStringList readable{kJpeg, kPng};
    QVariantMap prev = FileAssociations::makeFileAssociateForFileTypes(access, readable, readable, std::nullopt);
    EXPECT_EQ(prev, (QVariantMap{{kJpeg, "Viewer.A.desktop"}, {kPng, QString()}}));
    d.sets.clear();
    FileAssociations::makeFileAssociateForFileTypes(access, {}, readable, prev);
    EXPECT_EQ(d.sets, (QList<QPair<QString, QString>>{{kJpeg, "Viewer.A.desktop"}}));
    EXPECT_EQ(removed, QStringList{kPng});
}

TEST(FileAssociationRules, TheApplicationTakingATypeBack)
{
    struct Case {
        const char *name;
        QStringList ofType;
        QStringList ofOtherImages;
        QString remembered;
        QString expected;
    };
    const QList<Case> cases = {
        {"remembered handler of the type", {kOwn, "a.desktop", "b.desktop"}, {}, "b.desktop", "b.desktop"},
        {"remembered handler of another image type", {kOwn, "a.desktop"}, {"c.desktop"}, "c.desktop", "c.desktop"},
        {"remembered handler gone: first other of the type", {kOwn, "a.desktop"}, {"c.desktop"}, "gone.desktop", "a.desktop"},
        {"no handler of the type: another image handler", {kOwn}, {"c.desktop"}, {}, "c.desktop"},
        {"nobody else", {kOwn}, {kOwn}, "gone.desktop", {}},
    };
    for (const Case &c : cases) {
        FakeDesktop d;
        d.handlers = {{kJpeg, c.ofType}, {kPng, c.ofOtherImages}};
        std::optional<QVariantMap> prev;
        if (!c.remembered.isEmpty())
            prev = QVariantMap{{kJpeg, c.remembered}};
        EXPECT_EQ(FileAssociations::preferredOtherAppForType(d.access(), kJpeg, prev, {kJpeg, kPng}), c.expected)
            << c.name;
    }
    FakeDesktop d;
    EXPECT_TRUE(FileAssociations::preferredOtherAppForType(d.access(), {}, std::nullopt, {kJpeg}).isEmpty());
}

TEST(FileAssociationRows, RowsFollowTheReadableTypes)
{
    const QStringList readable{kPng, kJpeg, "image/webp", kGif, "image/x-canon-cr2", "image/vnd.microsoft.icon"};
    QList<OptionFileAssociateItemInfo> rows = OptionFileAssociateItemInfo::buildRows(readable);
    QList<FileAssociateInfoType> kinds;
    for (const auto &r : rows)
        kinds.append(r.infoType());
    // No TIFF, BMP or PSD here: those rows are absent, the others keep their order.
    EXPECT_EQ(kinds, (QList<FileAssociateInfoType>{0, 1, 3, 6, 7}));
    EXPECT_EQ(rows.at(3).arraySubFileTypes(), QStringList{"image/x-canon-cr2"});
    EXPECT_EQ(rows.at(4).arraySubFileTypes(), (QStringList{"image/webp", "image/vnd.microsoft.icon"}));
    EXPECT_EQ(rows.at(0).dispName(), QStringLiteral("JPEG images"));

    // "Other" is partly ours: unchecked, and an untouched save keeps exactly its part.
    OptionFileAssociateItemInfo::loadAssociatedState(rows, [](const QString &t) {
        return t == kJpeg || t == "image/webp";
    });
    EXPECT_TRUE(rows.at(0).associated());
    EXPECT_FALSE(rows.at(4).associated());
    EXPECT_EQ(OptionFileAssociateItemInfo::typesToAssociate(rows), (QStringList{kJpeg, "image/webp"}));

    // A click drops what was ours and inverts the check.
    rows[4].setArrayPrevAssociatedSubFileTypes(std::nullopt);
    rows[4].setAssociated(!rows[4].associated());
    rows[0].setArrayPrevAssociatedSubFileTypes(std::nullopt);
    rows[0].setAssociated(!rows[0].associated());
    EXPECT_EQ(OptionFileAssociateItemInfo::typesToAssociate(rows),
              (QStringList{"image/webp", "image/vnd.microsoft.icon"}));
}

void writeEntry(const QString &folder, const QString &id, const QString &name, const QString &mime)
{
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true %U\nMimeType=%2\n")
                .arg(name, mime)
                .toUtf8());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GIO over private folders: reading, taking JPEG and PNG, giving them back;
// the user's other entries in mimeapps.list survive.
TEST(FileAssociationsDesktop, TakeAndGiveBackThroughGio)
{
    ASSERT_TRUE(systemDirsSet);
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(dataHome.isEmpty());
    ASSERT_FALSE(configHome.isEmpty());
    const QString apps = systemDataDirs().path() + QStringLiteral("/applications");
    writeEntry(apps, kOwn, "Vitrine", "image/jpeg;image/png;image/gif;");
    writeEntry(apps, "other-viewer.desktop", "Other Viewer", "image/jpeg;image/png;");
    writeEntry(apps, "text-editor.desktop", "Editor", "text/plain;");
    // As a package install does: the type index of the desktop entries.
    ASSERT_EQ(QProcess::execute(QStringLiteral("update-desktop-database"), {apps}), 0);
    const QString mimeapps = configHome + QStringLiteral("/mimeapps.list");
    {
        QFile f(mimeapps);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# my own choices\n[Default Applications]\n# the viewer I use\nimage/jpeg=other-viewer.desktop\n"
                "text/plain=text-editor.desktop\n");
    }

    DesktopHandlerAccess access = DesktopHandlerAccess::desktop();
    access.ownApplicationId = kOwn;
    EXPECT_EQ(DefaultHandlers::defaultHandler(kJpeg), "other-viewer.desktop");
    EXPECT_FALSE(FileAssociations::fileTypeAssociated(access, kJpeg));
    EXPECT_TRUE(DefaultHandlers::allHandlers(kJpeg).contains(kOwn)) << DefaultHandlers::allHandlers(kJpeg).join(",").toStdString();

    MainConfig config;
    const QStringList readable{kJpeg, kPng, kGif};
    FileAssociations::makeFileAssociateForFileTypes(access, {kJpeg, kPng}, readable, &config);
    EXPECT_TRUE(FileAssociations::fileTypeAssociated(access, kJpeg));
    EXPECT_TRUE(FileAssociations::fileTypeAssociated(access, kPng));
    // GIF, only ours by the desktop's fall-back, gets no entry and no other viewer.
    EXPECT_FALSE(readAll(mimeapps).contains("image/gif")) << readAll(mimeapps).constData();
    EXPECT_EQ(config.prevAssociatedApps().value(kJpeg).toString(), "other-viewer.desktop");
    // PNG had no default of the user's choosing: remembered as none.
    EXPECT_TRUE(config.prevAssociatedApps().contains(kPng));
    EXPECT_TRUE(config.prevAssociatedApps().value(kPng).toString().isEmpty());
    const QByteArray written = readAll(mimeapps);
    EXPECT_TRUE(written.contains("# my own choices")) << written.constData();
    EXPECT_TRUE(written.contains("# the viewer I use")) << written.constData();
    EXPECT_TRUE(written.contains("text/plain=text-editor.desktop")) << written.constData();
    EXPECT_TRUE(written.contains("image/jpeg=vitrine.desktop")) << written.constData();

    // A second apply of the same list writes nothing.
    FileAssociations::makeFileAssociateForFileTypes(access, {kJpeg, kPng}, readable, &config);
    EXPECT_EQ(readAll(mimeapps), written);

    // Giving both back: JPEG to the handler it had; PNG, which had no chosen
    // default, to none (no other application is pinned for it).
    FileAssociations::makeFileAssociateForFileTypes(access, {}, readable, &config);
    EXPECT_EQ(DefaultHandlers::defaultHandler(kJpeg), "other-viewer.desktop");
    const QByteArray after = readAll(mimeapps);
    EXPECT_TRUE(after.contains("text/plain=text-editor.desktop")) << after.constData();
    EXPECT_FALSE(after.contains("image/png=")) << after.constData();
    EXPECT_TRUE(DefaultHandlers::explicitDefaultHandler(kPng).isEmpty());
    EXPECT_TRUE(after.contains("# my own choices")) << after.constData();
    EXPECT_TRUE(after.contains("# the viewer I use")) << after.constData();
    EXPECT_TRUE(config.hasPrevAssociatedApps());
}

} // namespace
