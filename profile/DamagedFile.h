#pragma once

#include <QString>
#include <QVariantMap>

// A JSON file of the program (settings, the profile list) is never saved over while what it held
// is not known. One that exists but cannot be read (no right to it, an I/O error) is left as it
// is until it can be read again; one that could be read but not as it should (not JSON, not an
// object) is kept beside itself, as "<name>.damaged" (later ones as "<name>.damaged-1", ...),
// before anything overwrites it. The operator is told either way.
class DamagedFile
{
public:
    // what: the file's kind as the operator's messages name it ("Файл настроек").
    explicit DamagedFile(QString what);

    // The top-level object of the file at path. Empty when the file is missing, and when it
    // cannot be read or is damaged: then the operator is told and the file is guarded until kept.
    QVariantMap read(const QString &path);
    // What the operator was told about the file read last when it could not be read; empty
    // when it was read, or has been kept since.
    QString readError() const { return m_readError; }
    // Writes the file whole (the owner's alone), once a damaged or unread one is kept; false
    // with the reason in error when either failed, the file then as it was.
    bool writeOver(const QString &path, const QByteArray &data, QString *error);

private:
    // The file at path could not be read as it should: its copy is kept now (or, failing that,
    // before the next overwrite).
    void found(const QString &path);
    // The file at path could not be read at all: it waits untouched until it can be.
    void unreadable(const QString &path, const QString &reason);
    // True when nothing waits to be kept; false (with the reason in error) when its copy
    // cannot be kept, so the file must not be overwritten.
    bool keepBeforeOverwrite(QString *error);
    bool keep(QString *error);
    // Where a copy of the file at path holding content goes: a copy that holds the same already
    // (keptBefore then true; the same damage found at every start is kept once), else the first
    // free name.
    static QString copyPath(const QString &path, const QByteArray &content, bool *keptBefore);

    QString m_what;
    QString m_path; // the damaged or unread file still to be kept; empty when none
    QString m_readError;
};
