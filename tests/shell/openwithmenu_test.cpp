// The Open With list and launch through GIO, against a temporary XDG data
// folder holding three fake desktop entries for image/jpeg: one of them is
// this program, the two others are recording launchers that write the
// arguments they were started with.
#include "platform/DesktopApps.h"
#include "shell/OpenWithMenu.h"
#include "support/RecordingDesktopCalls.h"

#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <glib.h>

namespace {

// Set before anything asks GIO: no system-wide application entries take
// part, only the system's MIME database (types come from file names).
const bool kNoSystemEntries = [] {
    static QTemporaryDir system;
    QFile::link(QStringLiteral("/usr/share/mime"), system.filePath(QStringLiteral("mime")));
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    return true;
}();

struct Entries {
    QTemporaryDir work;
    QString recordA, recordB;
};

void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The entries live in $XDG_DATA_HOME/applications (a fresh folder per test program).
Entries &entries()
{
    static Entries e;
    static bool made = false;
    if (made)
        return e;
    made = true;
    // Where GLib looks: it fixes the user data folder at its first use, which
    // may have come before this test in the same program.
    const QString apps = QString::fromLocal8Bit(g_get_user_data_dir()) + "/applications";
    QDir().mkpath(apps);
    auto launcher = [&](const QString &name) {
        const QString record = e.work.filePath(name + ".args");
        const QString script = e.work.filePath(name + ".sh");
        // Each argument NUL-terminated, so any byte of a file name survives.
        writeFile(script,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record.toLocal8Bit() + ".tmp'\n"
                  "mv '" + record.toLocal8Bit() + ".tmp' '" + record.toLocal8Bit() + "'\n",
                  true);
        return std::make_pair(script, record);
    };
    const auto [scriptA, recordA] = launcher("zeta");
    const auto [scriptB, recordB] = launcher("alpha");
    e.recordA = recordA;
    e.recordB = recordB;
    auto entry = [&](const QString &file, const QString &name, const QString &exec) {
        writeFile(apps + "/" + file, ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec
                                      + " %f\nMimeType=image/jpeg;image/png;\n").toUtf8());
    };
    entry("vitrinetest-zeta.desktop", "zeta Viewer", scriptA);
    entry("vitrinetest-alpha.desktop", "Alpha Paint", scriptB);
    entry(DesktopApps::ownDesktopId(), "Vitrine", "/bin/true");
    // The index that the desktop database tool keeps beside the entries (GIO reads types from it).
    const QByteArray ids = "vitrinetest-zeta.desktop;vitrinetest-alpha.desktop;" + DesktopApps::ownDesktopId().toUtf8() + ";";
    writeFile(apps + "/mimeinfo.cache", "[MIME Cache]\nimage/jpeg=" + ids + "\nimage/png=" + ids + "\n");
    // GIO may have read the folder before; it notices the new entries shortly.
    QElapsedTimer timer;
    timer.start();
    while (DesktopApps::applicationsForContentType("image/jpeg").size() < 3 && timer.elapsed() < 10000)
        QTest::qWait(50);
    return e;
}

QStringList titles(const QList<QAction *> &items)
{
    QStringList out;
    for (QAction *a : items)
        out << a->text();
    return out;
}

QList<QByteArray> waitForArguments(const QString &record)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(record) && timer.elapsed() < 10000)
        QTest::qWait(50);
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> args = f.readAll().split('\0');
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

}

TEST(OpenWithMenu, ListsTheOtherApplicationsSortedAndCachesThemPerExtension)
{
    (void)kNoSystemEntries;
    entries();
    OpenWithMenu menu;
    menu.hasApplicationChooser = [] { return false; };
    int asked = 0;
    menu.applicationsForFile = [&](const QString &path) {
        ++asked;
        return DesktopApps::applicationsForFile(path);
    };
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/a.JPG"));
    EXPECT_EQ(titles(menu.actions()), (QStringList{"Alpha Paint", "zeta Viewer"}));
    const QList<QAction *> first = menu.actions();

    // Same extension in another case: the same items, GIO not asked again.
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/b.jpg"));
    EXPECT_EQ(menu.actions(), first);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(menu.curFilePath(), QStringLiteral("/pictures/b.jpg"));

    // Another type reuses each application's item.
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/c.png"));
    EXPECT_EQ(menu.actions(), first);
    EXPECT_EQ(asked, 2);

    // A type nobody opens gives an empty menu; no file empties it too.
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/notes.zzq"));
    EXPECT_TRUE(menu.actions().isEmpty());
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/d.png"));
    EXPECT_EQ(menu.actions().size(), 2);
    menu.buildMenuItemsByFile(std::nullopt);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.curFilePath());
}

TEST(OpenWithMenu, OrderingDropsDuplicatesAndTheOwnEntry)
{
    const QList<DesktopApp> apps = {{"b.desktop", "beta", {}},        {"vitrine.desktop", "Vitrine", {}},
                                    {"a.desktop", "Alpha", {}},       {"b.desktop", "beta", {}},
                                    {"c.desktop", "alpha", {}},       {"", "nameless id", {}}};
    QStringList ids;
    for (const DesktopApp &app : OpenWithMenu::orderedApplications(apps, "vitrine.desktop"))
        ids << app.id;
    EXPECT_EQ(ids, (QStringList{"a.desktop", "c.desktop", "b.desktop"}));
}

TEST(OpenWithMenu, ChoosingAnApplicationHandsItTheFileAsOneIntactArgument)
{
    Entries &e = entries();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("it's a \"photo\" $(touch pwned) `id` ; -x.jpg"));
    writeFile(path, "not really a jpeg");
    OpenWithMenu menu;
    menu.hasApplicationChooser = [] { return false; };
    menu.buildMenuItemsByFile(path);
    ASSERT_EQ(titles(menu.actions()), (QStringList{"Alpha Paint", "zeta Viewer"}));
    menu.actions().at(1)->trigger();   // zeta Viewer
    const QList<QByteArray> args = waitForArguments(e.recordA);
    ASSERT_EQ(args.size(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(args[0]), path);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(e.recordB));   // only the chosen one ran
}

TEST(OpenWithMenu, WhereTheDesktopHasAChooserALastItemAsksItForTheFile)
{
    entries();
    OpenWithMenu menu;
    QStringList asked;
    menu.hasApplicationChooser = [] { return true; };
    menu.chooseApplicationForFile = [&](const QString &path) {
        asked << path;
        return true;
    };
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/a.jpg"));
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 4);   // two applications, a separator, the chooser
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], menu.otherItem());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Other Application\u2026"));
    items[3]->trigger();
    EXPECT_EQ(asked, QStringList{"/pictures/a.jpg"});
    // No application for the type: the chooser alone.
    menu.buildMenuItemsByFile(QStringLiteral("/pictures/notes.zzq"));
    EXPECT_EQ(menu.actions(), QList<QAction *>{menu.otherItem()});
}

TEST(OpenWithMenu, TheChooserIsThePortalsOpenFileCallWithAskSet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a \"b\" $(c).jpg"));
    writeFile(path, "x");
    RecordingBus bus;
    EXPECT_FALSE(DesktopApps::hasApplicationChooser(bus));
    bus.services.insert("org.freedesktop.portal.Desktop");
    EXPECT_FALSE(DesktopApps::hasApplicationChooser(bus));   // a portal without the interface
    bus.interfacesWithVersion.insert("org.freedesktop.portal.OpenURI");
    EXPECT_TRUE(DesktopApps::hasApplicationChooser(bus));
    ASSERT_TRUE(DesktopApps::chooseApplicationForFile(path, bus));
    const QList<QDBusMessage> calls = bus.methodCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].interface(), "org.freedesktop.portal.OpenURI");
    EXPECT_EQ(calls[0].member(), "OpenFile");
    ASSERT_EQ(calls[0].arguments().size(), 3);
    EXPECT_TRUE(calls[0].arguments()[1].value<QDBusUnixFileDescriptor>().isValid());
    EXPECT_EQ(calls[0].arguments()[2].toMap().value("ask"), QVariant(true));
    EXPECT_FALSE(DesktopApps::chooseApplicationForFile(dir.filePath("gone.jpg"), bus));
}
