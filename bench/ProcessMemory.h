#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A memory figure of a process, in KiB, from a line of /proc/<pid>/status ("VmRSS" for the
// resident size, "VmHWM" for its peak); pid 0 is this process. Negative when it cannot be read.
inline double processMemoryKiB(const char *field = "VmRSS", qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}
