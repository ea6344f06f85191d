/*
 * Resolves a named location to a folder, creates missing folders, and lists the files below a
 * root. The search goes depth first, and one set of visited folders and one result list are shared
 * by the whole recursion.
 */
#include "FileManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace FileManager {

QDir Location::toDir() const
{
    switch (base) {
    case GenericData:
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
                    + appFolder + QLatin1Char('/') + subFolder);
    case ProgramFolder:
        return QDir(QCoreApplication::applicationDirPath() + QLatin1Char('/') + subFolder);
    default:
        return QDir(QString());
    }
}

void Location::ensureExists() const
{
    ensureDir(toDir());
}

void ensureDir(const QDir &dir)
{
    // mkpath on "." creates the folder itself together with any missing parents.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
}

namespace {

void collectFiles(const QDir &root, const QDir &folder, const QStringList &nameFilters,
                  QSet<QString> &visited, std::vector<QString> &result)
{
    // Links may point back up the tree: each real folder is walked once.
    const QString canonical = folder.canonicalPath();
    // The canonical path is empty for a folder that does not exist, such as the target of a broken
    // link.
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    const QFileInfoList files = folder.entryInfoList(nameFilters, QDir::Files, QDir::NoSort);
    // Paths stay relative to the search root at every depth: a/b.json below it gives "a/b.json".
    for (const QFileInfo &file : files)
        result.push_back(root.relativeFilePath(file.absoluteFilePath()));

    // The filters passed in are for files: with "*.json" a folder named "old" is still entered.
    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &sub : folders)
        collectFiles(root, QDir(sub.absoluteFilePath()), nameFilters, visited, result);
}

} // namespace

std::vector<QString> findFiles(const QDir &root, const QStringList &nameFilters)
{
    std::vector<QString> result;
    QSet<QString> visited;
    if (root.exists())
        collectFiles(root, root, nameFilters, visited, result);
    return result;
}

} // namespace FileManager
