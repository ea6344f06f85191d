#pragma once

#include <QString>

// A file of the program that could not be read as it should (not JSON, not an object) is kept
// beside itself as "<name>.damaged" before anything overwrites it, and the operator is told.
class DamagedFile
{
public:
    // what: the file's kind as the operator's messages name it ("Файл настроек").
    explicit DamagedFile(QString what);

    // The file at path was found damaged: its copy is kept now (or, failing that, before the
    // next overwrite).
    void found(const QString &path);
    // Forget about it (another file is loaded).
    void clear() { m_path.clear(); }
    // Writes the file whole (the owner's alone), once a damaged one is kept; false with the
    // reason in error when either failed, the file then as it was.
    bool writeOver(const QString &path, const QByteArray &data, QString *error);

    static QString copyPath(const QString &path) { return path + QStringLiteral(".damaged"); }

private:
    // True when nothing damaged waits to be kept; false (with the reason in error) when its copy
    // cannot be kept, so the file must not be overwritten.
    bool keepBeforeOverwrite(QString *error);
    bool keep(QString *error);

    QString m_what;
    QString m_path; // the damaged file still to be kept; empty when none
};
