/*
 * Answers the file dialog's questions through thin wrappers, without state of their own, around
 * Qt's file, URL and desktop classes.
 */
#include "QmlFileDialogHelper.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

QmlFileDialogHelper::QmlFileDialogHelper(QObject *parent)
    : QObject(parent)
{
}

QStringList QmlFileDialogHelper::getDrives() const
{
    QStringList drives;
    for (const QFileInfo &drive : QDir::drives())
        drives << drive.absoluteFilePath();
    return drives;
}

QString QmlFileDialogHelper::getFolder(const QUrl &url) const
{
    // Drops the last part of the path, so "/tmp/a/b.txt" gives "/tmp/a".
    return QFileInfo(url.toLocalFile()).absolutePath();
}

QUrl QmlFileDialogHelper::getFolderUrl(const QUrl &url) const
{
    return QUrl::fromLocalFile(getFolder(url));
}

QString QmlFileDialogHelper::getFileName(const QUrl &url) const
{
    return url.fileName(QUrl::FullyDecoded);
}

bool QmlFileDialogHelper::openFileExternally(const QUrl &url) const
{
    // An invalid URL stops at the first test and is never passed to the desktop.
    return url.isValid() && QDesktopServices::openUrl(url);
}
