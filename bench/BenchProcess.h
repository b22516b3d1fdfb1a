#pragma once
// Small helpers every benchmark program shares (each bench/*.cpp is a program
// of its own, so they live in a header): a process's peak resident memory
// and waiting on the event loop for a condition.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <functional>

namespace bench {

// VmHWM of a process ("self" for this one) in MB; 0 when it cannot be read.
inline double peakMemoryMB(const QString &pid = QStringLiteral("self"))
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs the event loop until done() holds (true) or the time is up (false).
inline bool waitUntil(const std::function<bool()> &done, double seconds, int sliceMs = 5)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

} // namespace bench
