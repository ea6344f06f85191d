/*
 * Creates or tightens files and folders so that only their owner has access, setting the
 * permissions explicitly because the process's mask can narrow creation modes.
 */
#include "core/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OwnerOnly {

bool makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool makeFile(const QString &path)
{
    if (!QFile::exists(path)) {
        // NewOnly makes the open fail if another process created the file after the check above;
        // the caller then gets false.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void restrictFile(const QString &path)
{
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace OwnerOnly
