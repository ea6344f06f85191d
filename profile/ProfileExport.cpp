// Export of a profile into one file and import of such a file as a new profile.
#include "profile/ProfileExport.h"

#include "profile/ProfilesManager.h"
#include "storage/DbManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace {

QString localPath(const QString &fileUrlOrPath)
{
    const QUrl url(fileUrlOrPath);
    return url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath;
}

QByteArray lengthField(qint64 length)
{
    QByteArray field(8, '\0');
    qToLittleEndian<qint64>(length, field.data());
    return field;
}

// A name that can only name a file directly inside the new profile's folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// One entry of an export file, as the scan found it.
struct Entry
{
    QString name;
    qint64 dataOffset = 0; // where its data (the 4-byte size, then the zlib stream) starts
    qint64 dataLength = 0;
    qint64 size = 0;       // uncompressed, as announced
};

// Reads an export file strictly: nothing beyond what the file holds, nothing unbounded.
// The whole file is scanned before anything is unpacked, so a file that announces more than
// the limits allow is refused before a byte is written.
class EntryScanner
{
public:
    explicit EntryScanner(QFile &file) : m_file(file) {}

    bool scan(QList<Entry> *entries)
    {
        qint64 total = 0;
        while (!m_file.atEnd()) {
            Entry entry;
            if (!readEntry(&entry))
                return false;
            total += entry.size;
            if (total > ProfileExport::kMaxTotalUncompressedSize) {
                qWarning().noquote() << QStringLiteral("Profile import: the file unpacks to more than %1 bytes")
                                            .arg(ProfileExport::kMaxTotalUncompressedSize);
                return false;
            }
            entries->append(entry);
        }
        return true;
    }

private:
    bool readEntry(Entry *entry)
    {
        qint64 nameLength = 0;
        if (!readLength(&nameLength) || nameLength <= 0 || nameLength > ProfileExport::kMaxNameLength)
            return false;
        const QByteArray nameBytes = m_file.read(nameLength);
        if (nameBytes.size() != nameLength)
            return false;
        entry->name = QString::fromUtf8(nameBytes);
        if (!isPlainFileName(entry->name) || entry->name.toUtf8() != nameBytes)
            return false;

        if (!readLength(&entry->dataLength) || entry->dataLength < 4)
            return false;
        entry->dataOffset = m_file.pos();
        const QByteArray header = m_file.read(4);
        if (header.size() != 4)
            return false;
        entry->size = qFromBigEndian<quint32>(header.constData());
        if (entry->size > ProfileExport::kMaxUncompressedSize || (entry->size == 0 && entry->dataLength != 4))
            return false;
        return m_file.seek(entry->dataOffset + entry->dataLength);
    }

    bool readLength(qint64 *length)
    {
        const QByteArray field = m_file.read(8);
        if (field.size() != 8)
            return false;
        *length = qFromLittleEndian<qint64>(field.constData());
        return *length <= m_file.size() - m_file.pos();
    }

    QFile &m_file;
};

// Unpacks one entry into output a piece at a time: memory stays bounded whatever the entry
// holds, and a stream that yields more than its announced size is cut off there.
bool unpackEntry(QFile &input, const Entry &entry, QFile &output)
{
    if (entry.size == 0)
        return true;
    if (!input.seek(entry.dataOffset + 4))
        return false;
    constexpr qint64 chunk = 64 * 1024;
    QByteArray in(chunk, Qt::Uninitialized);
    QByteArray out(chunk, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    qint64 unread = entry.dataLength - 4;
    qint64 produced = 0;
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const qint64 count = unread > 0 ? input.read(in.data(), std::min(chunk, unread)) : 0;
            if (count <= 0) {
                ok = false; // the stream ends before its end
                break;
            }
            unread -= count;
            stream.next_in = reinterpret_cast<Bytef *>(in.data());
            stream.avail_in = uInt(count);
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && stream.avail_in == 0)) {
            ok = false;
            break;
        }
        const qint64 have = chunk - qint64(stream.avail_out);
        produced += have;
        ok = produced <= entry.size && output.write(out.constData(), have) == have;
    }
    inflateEnd(&stream);
    if (ok && produced == entry.size)
        return true;
    qWarning().noquote() << QStringLiteral("Profile import: the entry \"%1\" is damaged or larger than it says")
                                .arg(entry.name);
    return false;
}

} // namespace

bool ProfilesManager::exportProfile(const QString &profile, const QString &filePath)
{
    const QDir root = profilesRoot();
    const QString name = profile.isEmpty() ? QStringLiteral("default") : profile;
    if (profileFiles(root, name).isEmpty())
        return false;

    // Move the write-ahead journal into the database file first, so the exported
    // database holds every committed change.
    const QString database = root.filePath(name + QLatin1Char('/') + databaseFileName());
    if (QFileInfo::exists(database)) {
        DbManager manager(QDir(root.filePath(name)), databaseFileName(), DbManager::Wal);
        DbManager::Client client = manager.open();
        if (!client.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            return false;
    }
    const QStringList files = profileFiles(root, name);

    QSaveFile output(localPath(filePath));
    if (!output.open(QIODevice::WriteOnly))
        return false;
    output.write(ProfileExport::kSignature);
    for (const QString &path : files) {
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << QStringLiteral("Can not read %1 for the profile export").arg(path);
            output.cancelWriting();
            return false;
        }
        const QByteArray fileName = QFileInfo(path).fileName().toUtf8();
        const QByteArray data = qCompress(input.readAll(), 9);
        output.write(lengthField(fileName.size()) + fileName + lengthField(data.size()) + data);
    }
    return output.commit();
}

bool ProfilesManager::importProfile(const QUrl &fileUrl, const QString &profile)
{
    if (!isValidProfileName(profile) || m_profileNames.contains(profile))
        return false;
    QFile input(fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString());
    if (!input.open(QIODevice::ReadOnly))
        return false;
    if (input.read(ProfileExport::kSignature.size()) != ProfileExport::kSignature)
        return false;

    QList<Entry> entries;
    if (!EntryScanner(input).scan(&entries))
        return false;

    const QDir root = profilesRoot();
    const bool folderExisted = root.exists(profile);
    if (!folderExisted && !root.mkpath(profile))
        return false;
    QDir folder(root.filePath(profile));
    QStringList written;
    const auto fail = [&] {
        // Leave nothing of a refused file behind; a folder that was there stays.
        for (const QString &name : written)
            folder.remove(name);
        if (!folderExisted)
            folder.removeRecursively();
        return false;
    };

    for (const Entry &entry : std::as_const(entries)) {
        QFile file(folder.filePath(entry.name));
        if (!written.contains(entry.name))
            written << entry.name;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !unpackEntry(input, entry, file)
            || !file.flush())
            return fail();
    }
    rescan();
    emit profilesChanged();
    return true;
}
