#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// Writes a file whole or not at all: the text goes to a temporary file beside the target that
// takes the target's place only when every write, the flush and the commit succeeded. On any
// failure the writing is cancelled and the old file stays as it was.
class WholeFileWriter
{
public:
    // Who may read the file: private files (settings, profile lists) are the owner's alone.
    enum class Access { Shared, OwnerOnly };

    explicit WholeFileWriter(const QString &path, Access access = Access::Shared);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    bool open();
    // False, and every later write and the commit fail, once a write came up short.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Puts the file in place; false (the old file kept) when anything failed on the way.
    bool commit();
    // Why the last step failed, for a message to the operator.
    QString errorString() const { return m_error; }

    // open, write and commit in one go.
    static bool writeFile(const QString &path, const QByteArray &data, Access access, QString *error = nullptr);

    // Tests: makes every writer fail at a stage as a full disk would (Stage::None: real writing).
    enum class Stage { None, Open, Write, Commit };
    static void failForTesting(Stage stage);
    // Tests: writers opened from now on refuse every write past this many bytes (-1: never).
    static void failWritesAfterForTesting(qint64 bytes);

private:
    bool fail(const QString &error);

    QSaveFile m_file;
    Access m_access;
    QString m_error;
    qint64 m_written = 0;
    qint64 m_failAfter = -1;
    bool m_failed = false;
};
