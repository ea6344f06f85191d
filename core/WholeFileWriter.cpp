#include "core/WholeFileWriter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<WholeFileWriter::Stage> g_failingStage{WholeFileWriter::Stage::None};
std::atomic<qint64> g_failAfter{-1};

QString diskFullText()
{
    return QCoreApplication::translate("WholeFileWriter", "No space left on device");
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString &path, Access access)
    : m_file(path)
    , m_access(access)
{
}

WholeFileWriter::~WholeFileWriter()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void WholeFileWriter::failForTesting(Stage stage)
{
    g_failingStage = stage;
}

void WholeFileWriter::failWritesAfterForTesting(qint64 bytes)
{
    g_failAfter = bytes;
}

bool WholeFileWriter::fail(const QString &error)
{
    m_failed = true;
    m_error = error;
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}

bool WholeFileWriter::open()
{
    m_failed = false;
    m_error.clear();
    m_written = 0;
    m_failAfter = g_failAfter;
    if (g_failingStage == Stage::Open)
        return fail(diskFullText());
    // A device or a pipe cannot be replaced whole, and must not be replaced by a plain file.
    const QFileInfo existing(m_file.fileName());
    if (existing.exists() && !existing.isFile())
        return fail(QStringLiteral("Not a regular file"));
    if (m_file.fileName().isEmpty() || !m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    // Set on the temporary file, so the file is never readable by others, not even for a moment.
    if (m_access == Access::OwnerOnly && !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(m_file.errorString());
    return true;
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (g_failingStage == Stage::Write) {
        // As a full disk does: part of the data goes out, then the device refuses the rest.
        m_file.write(data, size / 2);
        return fail(diskFullText());
    }
    if (m_failAfter >= 0 && m_written + size > m_failAfter)
        return fail(diskFullText());
    if (m_file.write(data, size) != size)
        return fail(m_file.errorString());
    m_written += size;
    return true;
}

bool WholeFileWriter::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (g_failingStage == Stage::Commit)
        return fail(diskFullText());
    // The buffered rest may meet a full disk only here.
    if (!m_file.flush())
        return fail(m_file.errorString());
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool WholeFileWriter::writeFile(const QString &path, const QByteArray &data, Access access, QString *error)
{
    WholeFileWriter writer(path, access);
    const bool written = writer.open() && writer.write(data) && writer.commit();
    if (!written && error)
        *error = writer.errorString();
    return written;
}
