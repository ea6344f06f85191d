#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written whole or not at all: the bytes go to a temporary file beside it, which
// replaces the file only when every write succeeded and the data reached the disk. On any
// failure the file stays as it was and errorString() says why.
class WholeFile
{
public:
    explicit WholeFile(const QString &path);

    bool open();
    // False once any write has failed; later writes are ignored.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Replaces the file; false (the old file kept) when anything failed.
    bool commit();
    QString errorString() const;

    // The whole text in one go.
    static bool save(const QString &path, const QByteArray &data, QString *error = nullptr);

    // For tests: files opened from now on refuse every write past this many bytes, as a full
    // disk would (-1: never).
    static void failWritesAfterForTests(qint64 bytes);

private:
    QSaveFile m_file;
    qint64 m_written = 0;
    qint64 m_failAfter = -1;
    bool m_failed = false;
    QString m_error;
};
