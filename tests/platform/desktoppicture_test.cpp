// The desktop-picture backends and the e-mail handoff, each call recorded:
// argument vectors of gsettings, xfconf-query and xdg-email, and the D-Bus
// messages to Plasma and the desktop portal.
#include "platform/DesktopPicture.h"
#include "platform/Sharing.h"
#include "support/RecordingDesktopCalls.h"

#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A leading dash, spaces, both kinds of quote, a command substitution, a backslash and backticks,
// so that one file tries the quoting of argument vectors, URIs and the Plasma script alike.
const QString kHostileName = QStringLiteral("-it's a \"photo\" $(touch pwned) \\ `id`.jpg");

// The content is just four letters and no real image; the tests that use it need a file that
// exists and can be opened. The path starts with the temporary folder, which keeps the name's dash
// away from the front.
QString makeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("jpeg");
    return path;
}

}

TEST(DesktopPicture, TheBackendFollowsTheDesktopAndItsTools)
{
    struct Case {
        const char *desktop;
        QStringList installed;
        QStringList services;
        // Kept apart from the services because a portal can be running without offering
        // wallpapers, and then it must not be chosen.
        bool portalWallpaper;
        DesktopPicture::Backend expected;
    };
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString plasma = QStringLiteral("org.kde.plasmashell");
    // A desktop's own backend needs both the matching name and its tool or service; failing that
    // comes the portal, and then None. "ubuntu:GNOME" must match by one entry of its
    // colon-separated list. The first sway case has gsettings and xfconf-query installed and still
    // gets the portal, since tools alone do not decide.
    const std::vector<Case> cases = {
        {"ubuntu:GNOME", {"gsettings"}, {}, false, DesktopPicture::Gnome},
        {"GNOME", {}, {portal}, true, DesktopPicture::Portal},   // no gsettings: the portal
        {"KDE", {"gsettings"}, {plasma}, false, DesktopPicture::Kde},
        {"XFCE", {"xfconf-query"}, {}, false, DesktopPicture::Xfce},
        {"sway", {"gsettings", "xfconf-query"}, {portal}, true, DesktopPicture::Portal},
        {"sway", {}, {portal}, false, DesktopPicture::None},     // a portal without wallpapers
        {"", {}, {}, false, DesktopPicture::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktop);
        RecordingLauncher launcher;
        for (const QString &tool : c.installed)
            launcher.installed.insert(tool, "/usr/bin/" + tool);
        RecordingBus bus;
        for (const QString &s : c.services)
            bus.services.insert(s);
        if (c.portalWallpaper)
            bus.interfacesWithVersion.insert("org.freedesktop.portal.Wallpaper");
        DesktopPicture picture(launcher, bus, QString::fromLatin1(c.desktop));
        EXPECT_EQ(picture.backend(), c.expected);
    }
}

TEST(DesktopPicture, GnomeAndXfceAreSetThroughArgumentVectors)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, kHostileName);
    // Full encoding turns spaces and quotes into percent escapes. The same form is expected by
    // gsettings here and inside the Plasma script below, while Xfce gets the plain path.
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    {
        RecordingLauncher launcher;
        launcher.installed.insert("gsettings", "/usr/bin/gsettings");
        RecordingBus bus;
        DesktopPicture picture(launcher, bus, "GNOME");
        ASSERT_TRUE(picture.setPicture(path));
        // One call for the light picture and one for the dark one; with only the first, a desktop
        // in dark style would keep its old picture.
        ASSERT_EQ(launcher.calls.size(), 2);
        EXPECT_EQ(launcher.calls[0].program, "/usr/bin/gsettings");
        EXPECT_EQ(launcher.calls[0].arguments,
                  (QStringList{"set", "org.gnome.desktop.background", "picture-uri", uri}));
        EXPECT_EQ(launcher.calls[1].arguments,
                  (QStringList{"set", "org.gnome.desktop.background", "picture-uri-dark", uri}));
        // A refused set is reported as failed.
        launcher.defaultAnswer = {true, 1, {}, {}};
        EXPECT_FALSE(picture.setPicture(path));
    }
    {
        RecordingLauncher launcher;
        launcher.installed.insert("xfconf-query", "/usr/bin/xfconf-query");
        // The canned answer to the listing call has three properties, of which two end in
        // "last-image". The image-style entry must be passed over, or a path would be written into
        // a style setting.
        launcher.answers.insert("-l", {true, 0,
                                       "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                       "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                                       "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n", {}});
        RecordingBus bus;
        DesktopPicture picture(launcher, bus, "XFCE");
        ASSERT_TRUE(picture.setPicture(path));
        // One listing plus one set for each of the two last-image properties, in the order listed,
        // so each monitor and workspace gets the picture.
        ASSERT_EQ(launcher.calls.size(), 3);
        EXPECT_EQ(launcher.calls[0].arguments, (QStringList{"-c", "xfce4-desktop", "-l"}));
        EXPECT_EQ(launcher.calls[1].arguments,
                  (QStringList{"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", path}));
        EXPECT_EQ(launcher.calls[2].arguments,
                  (QStringList{"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitoreDP-1/workspace1/last-image", "-s", path}));
    }
}

TEST(DesktopPicture, PlasmaGetsThePathAsAJsonStringAndThePortalAFileDescriptor)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, kHostileName);
    {
        RecordingLauncher launcher;
        RecordingBus bus;
        bus.services.insert("org.kde.plasmashell");
        DesktopPicture picture(launcher, bus, "KDE");
        ASSERT_TRUE(picture.setPicture(path));
        const QList<QDBusMessage> calls = bus.methodCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].service(), "org.kde.plasmashell");
        EXPECT_EQ(calls[0].path(), "/PlasmaShell");
        EXPECT_EQ(calls[0].interface(), "org.kde.PlasmaShell");
        EXPECT_EQ(calls[0].member(), "evaluateScript");
        const QString script = calls[0].arguments().value(0).toString();
        // The one string literal in writeConfig("Image", ...) decodes back to the file's URI.
        const qsizetype start = script.indexOf("writeConfig(\"Image\", ") + 21;
        // The 21 added above is the length of the searched text, so start lies on the literal's
        // opening quote. The end is the first closing bracket, semicolon and newline after it.
        const qsizetype end = script.indexOf(");\n", start);
        // The brackets turn the bare string literal into an array, which QJsonDocument can parse
        // as a whole document.
        const QJsonDocument literal = QJsonDocument::fromJson(("[" + script.mid(start, end - start) + "]").toUtf8());
        ASSERT_TRUE(literal.isArray());
        EXPECT_EQ(literal.array().at(0).toString(), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        // Exactly one element: no quote or backslash from the file name ended the string early and
        // let further values in.
        EXPECT_EQ(literal.array().size(), 1);
    }
    {
        RecordingLauncher launcher;
        RecordingBus bus;
        bus.services.insert("org.freedesktop.portal.Desktop");
        bus.interfacesWithVersion.insert("org.freedesktop.portal.Wallpaper");
        // With an empty desktop name no desktop's own backend applies, which leaves the portal.
        DesktopPicture picture(launcher, bus, "");
        ASSERT_TRUE(picture.setPicture(path));
        const QList<QDBusMessage> calls = bus.methodCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].interface(), "org.freedesktop.portal.Wallpaper");
        EXPECT_EQ(calls[0].member(), "SetWallpaperFile");
        ASSERT_EQ(calls[0].arguments().size(), 3);
        // The file travels as an open descriptor and not as a path, so its name needs no quoting
        // at all on this route.
        EXPECT_TRUE(calls[0].arguments()[1].value<QDBusUnixFileDescriptor>().isValid());
        const QVariantMap options = calls[0].arguments()[2].toMap();
        EXPECT_EQ(options.value("set-on").toString(), "background");
        // The portal refusing is a failure.
        bus.methodCallsSucceed = false;
        EXPECT_FALSE(picture.setPicture(path));
    }
    // A missing file is never handed on.
    RecordingLauncher launcher;
    launcher.installed.insert("gsettings", "/usr/bin/gsettings");
    RecordingBus bus;
    DesktopPicture picture(launcher, bus, "GNOME");
    // The GNOME backend is available here, so the failure comes from the file alone and is found
    // before any program is started.
    EXPECT_FALSE(picture.setPicture(dir.filePath("gone.jpg")));
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST(EmailHandoff, XdgEmailGetsEachAttachmentAsOneAbsolutePathArgument)
{
    QTemporaryDir dir;
    const QString a = makeFile(dir, kHostileName);
    const QString b = makeFile(dir, "plain.png");
    RecordingLauncher launcher;
    RecordingBus bus;
    EmailHandoff handoff(launcher, bus);
    auto compose = [&handoff](const QStringList &files) {
        bool result = false;
        handoff.findRoute([&](EmailHandoff::Route route) {
            handoff.compose(route, files, [&](bool ok, const QString &) { result = ok; });
        });
        return result;   // the recording stand-ins answer at once
    };
    EXPECT_EQ(handoff.route(), EmailHandoff::None);
    // With no route, compose still gets called with None and must report failure without starting
    // anything.
    EXPECT_FALSE(compose({a}));
    EXPECT_TRUE(launcher.calls.isEmpty());

    launcher.installed.insert("xdg-email", "/usr/bin/xdg-email");
    // The same handoff object now gives another answer, so finding no route earlier must not be
    // remembered for good.
    EXPECT_EQ(handoff.route(), EmailHandoff::XdgEmail);
    ASSERT_TRUE(compose({a, b}));
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls[0].detached);
    EXPECT_EQ(launcher.calls[0].program, "/usr/bin/xdg-email");
    // Each file has its own "--attach" before it, in the order given, and the path goes through
    // unchanged: renaming is left to the sharing service's copies.
    EXPECT_EQ(launcher.calls[0].arguments, (QStringList{"--attach", a, "--attach", b}));
    EXPECT_TRUE(a.startsWith('/'));   // the leading "-" of the name never starts an argument

    // The portal, when it offers e-mail, takes the files as descriptors.
    bus.services.insert("org.freedesktop.portal.Desktop");
    bus.interfacesWithVersion.insert("org.freedesktop.portal.Email");
    // xdg-email is still installed at this point, so the portal takes precedence when both routes
    // exist.
    EXPECT_EQ(handoff.route(), EmailHandoff::Portal);
    ASSERT_TRUE(compose({a}));
    const QList<QDBusMessage> calls = bus.methodCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member(), "ComposeEmail");
    EXPECT_EQ(launcher.calls.size(), 1);   // xdg-email not used again
}
