#include "core/WholeFile.h"

#include <QFileInfo>

#include <atomic>

namespace {
std::atomic<qint64> failAfterForTests{-1};
}

WholeFile::WholeFile(const QString &path)
    : m_file(path)
{
}

bool WholeFile::open()
{
    m_failAfter = failAfterForTests.load();
    // A device or a pipe cannot be replaced whole, and must not be replaced by a plain file.
    const QFileInfo existing(m_file.fileName());
    if (existing.exists() && !existing.isFile()) {
        m_failed = true;
        m_error = QStringLiteral("Not a regular file");
        return false;
    }
    if (m_file.fileName().isEmpty() || !m_file.open(QIODevice::WriteOnly)) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool WholeFile::write(const char *data, qint64 size)
{
    if (m_failed)
        return false;
    if (m_failAfter >= 0 && m_written + size > m_failAfter) {
        m_failed = true;
        m_error = QStringLiteral("No space left on device");
        m_file.cancelWriting();
        return false;
    }
    if (m_file.write(data, size) != size) {
        m_failed = true;
        m_error = m_file.errorString();
        m_file.cancelWriting();
        return false;
    }
    m_written += size;
    return true;
}

bool WholeFile::commit()
{
    // A failed file is discarded with its temporary file when it goes.
    if (m_failed)
        return false;
    // QSaveFile flushes, syncs and renames; a write error caught only now cancels it.
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

QString WholeFile::errorString() const
{
    return m_error;
}

bool WholeFile::save(const QString &path, const QByteArray &data, QString *error)
{
    WholeFile file(path);
    const bool saved = file.open() && file.write(data) && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return saved;
}

void WholeFile::failWritesAfterForTests(qint64 bytes)
{
    failAfterForTests.store(bytes);
}
