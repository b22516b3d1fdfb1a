/*
 * Re-runs the current gtest case in a second process of the same program, started under
 * dbus-run-session with a changed environment. An environment variable tells the two apart: the
 * first call of enter() starts the child and waits for it, and the same call inside the child
 * returns Child at once. The folders live in a temporary directory owned by the parent, so they
 * exist until the child has ended.
 */
#include "support/PrivateSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace PrivateSession {

Where enter()
{
    // Without this check the child would start a child of its own, and so on.
    if (qgetenv("VITRINE_PRIVATE_SESSION") == "1")
        return Child;
    const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (runner.isEmpty())
        return Unavailable;
    QTemporaryDir root;
    const QDir r(root.path());
    for (const char *sub : {"home", "data", "config", "cache", "system"})
        r.mkpath(QString::fromLatin1(sub));
    // XDG_DATA_DIRS will name only this folder, so these links are what lets the child find MIME
    // types and bus services.
    QFile::link(QStringLiteral("/usr/share/mime"), r.filePath(QStringLiteral("system/mime")));
    QFile::link(QStringLiteral("/usr/share/dbus-1"), r.filePath(QStringLiteral("system/dbus-1")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VITRINE_PRIVATE_SESSION"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), r.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), r.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), r.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), r.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), r.filePath(QStringLiteral("system")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // This is null outside a running test, so enter() has to be called from a test body.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The "--" ends the runner's own options; the filter then reaches the test program and limits
    // it to this one test.
    child.start(runner, {QStringLiteral("--"), QCoreApplication::applicationFilePath(), filter});
    EXPECT_TRUE(child.waitForFinished(300000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test failed in its private session";
    // The session's services may still write their last files as they end.
    for (int attempt = 0; attempt < 20 && !root.remove(); ++attempt)
        QThread::msleep(100);
    return Parent;
}

QString systemDataDir()
{
    return qEnvironmentVariable("XDG_DATA_DIRS");
}

}
