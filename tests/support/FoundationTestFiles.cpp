/*
 * Writes test files and stamps their times; a failed ASSERT leaves only the helper, not the
 * calling test. Call setMtime() after touch(), since writing updates the modification time.
 */
#include "FoundationTestFiles.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace filetest {

void touch(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(content);
}

void setMtime(const QString &path, qint64 sec, qint64 nsec)
{
    struct timespec times[2] = {{time_t(sec), long(nsec)}, {time_t(sec), long(nsec)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << qPrintable(path);
}

} // namespace filetest
