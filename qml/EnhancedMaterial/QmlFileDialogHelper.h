#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the file dialog asks of the platform: the machine's drive roots, the folder and name
// parts of a file URL, and opening a file with the program the desktop associates with it.
// One instance per engine, the QML singleton `QmlFileDialogHelper`.
class QmlFileDialogHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit QmlFileDialogHelper(QObject *parent = nullptr);

    // The absolute path of every root (one per drive letter on Windows, "/" elsewhere).
    Q_INVOKABLE QStringList getDrives() const;
    // The absolute path of the folder holding the URL's local file.
    Q_INVOKABLE QString getFolder(const QUrl &url) const;
    Q_INVOKABLE QUrl getFolderUrl(const QUrl &url) const;
    // The last part of the URL's path, decoded ("a b.txt").
    Q_INVOKABLE QString getFileName(const QUrl &url) const;
    // Opens the URL with its associated program; false when the desktop could not.
    Q_INVOKABLE bool openFileExternally(const QUrl &url) const;
};
