// The program's arguments: help and version, files, the end of options, and
// whether a display can be reached before Qt is started.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

using CommandLine::Request;

// Each row holds the arguments without the program's name, the expected kind and the files left
// over. Help wins even after a file and then reports no files, a lone dash is a file, and a Qt
// option that lacks its value is an error.
TEST(CommandLine, HelpVersionFilesAndUnknownOptions)
{
    struct Case { QStringList args; Request::Kind kind; QStringList files; };
    const Case cases[] = {
        {{}, Request::Run, {}},
        {{"a.jpg", "photos"}, Request::Run, {"a.jpg", "photos"}},
        {{"--help"}, Request::Help, {}},
        {{"a.jpg", "-h"}, Request::Help, {}},
        {{"--version"}, Request::Version, {}},
        {{"-v"}, Request::Version, {}},
        {{"--", "--help", "-x.jpg"}, Request::Run, {"--help", "-x.jpg"}},
        {{"-"}, Request::Run, {"-"}},
        {{"--fullscreen"}, Request::Error, {}},
        // Qt's own options are taken, with their values, and are no files.
        {{"-platform", "offscreen", "a.jpg"}, Request::Run, {"a.jpg"}},
        {{"-display", ":3", "-reverse", "a.jpg"}, Request::Run, {"a.jpg"}},
        {{"-style=fusion", "--style", "fusion", "-geometry", "800x600", "a.jpg"}, Request::Run, {"a.jpg"}},
        {{"-qwindowtitle", "T", "-widgetcount"}, Request::Run, {}},
        {{"--", "-platform"}, Request::Run, {"-platform"}},
        {{"-platform"}, Request::Error, {}},
    };
    for (const Case &c : cases) {
        const Request r = CommandLine::parse(c.args);
        // The rows have no names, so the joined arguments tell which one failed.
        EXPECT_EQ(r.kind, c.kind) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.files, c.files) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(CommandLine::parse({"--fullscreen"}).message.contains("--fullscreen"));
    // One dash or two makes no difference, and the values taken from Qt's options are kept for the
    // caller.
    const Request qt = CommandLine::parse({"-platform", "xcb", "--display", ":7"});
    EXPECT_EQ(qt.qtPlatform, "xcb");
    EXPECT_EQ(qt.qtDisplay, ":7");
    EXPECT_TRUE(CommandLine::helpText("vitrine").contains("--version"));
    EXPECT_EQ(CommandLine::versionText("0.1"), "Vitrine 0.1\n");
}

TEST(CommandLine, ADisplayIsNeededUnlessThePlatformNeedsNone)
{
    // The arguments are the platform, the X display and the Wayland display; naming xcb or wayland
    // alone does not count as having a display.
    EXPECT_FALSE(CommandLine::displayNamed("", "", ""));
    EXPECT_FALSE(CommandLine::displayNamed("xcb", "", ""));
    EXPECT_FALSE(CommandLine::displayNamed("wayland", "", ""));
    EXPECT_TRUE(CommandLine::displayNamed("", ":0", ""));
    EXPECT_TRUE(CommandLine::displayNamed("", "", "wayland-0"));
    // Offscreen draws without any display, so the empty names do not matter.
    EXPECT_TRUE(CommandLine::displayNamed("offscreen", "", ""));
    // Parameters after the colon must not hide the platform's name: this still counts as vnc.
    EXPECT_TRUE(CommandLine::displayNamed("vnc:size=800x600", "", ""));
}
