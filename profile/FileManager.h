#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <vector>

// One way to name, resolve, create and search the program's data folders.
namespace FileManager {

struct Location
{
    enum Base { GenericData = 0, ProgramFolder = 1 };

    int base = GenericData;
    QString appFolder;  // the application's folder inside the base (GenericData only)
    QString subFolder;

    // The resolved folder; it need not exist.
    QDir toDir() const;
    void ensureExists() const;
};

void ensureDir(const QDir &dir);

// Every file below root whose name matches one of the filters, as a path relative to
// root ("/"-separated); a folder's own files come before those of its sub-folders.
std::vector<QString> findFiles(const QDir &root, const QStringList &nameFilters);

} // namespace FileManager
