#pragma once
// A file's modification time at the file system's full precision (seconds and
// nanoseconds since 1970-01-01 UTC), so that two saves within one second still
// compare as different times.
#include <QDateTime>
#include <QtGlobal>
#include <compare>
#include <ctime>

struct ZBFileDate {
    qint64 seconds = 0;       // since 1970-01-01 00:00:00 UTC
    qint64 nanoseconds = 0;   // 0 to 999999999

    static ZBFileDate fromTimespec(const struct timespec &ts) { return {qint64(ts.tv_sec), qint64(ts.tv_nsec)}; }
    static ZBFileDate fromSecsSinceEpoch(qint64 secs) { return {secs, 0}; }

    double timeIntervalSince1970() const { return double(seconds) + double(nanoseconds) / 1e9; }
    QDateTime toDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
    }

    friend auto operator<=>(const ZBFileDate &, const ZBFileDate &) = default;
    friend bool operator==(const ZBFileDate &, const ZBFileDate &) = default;
};
