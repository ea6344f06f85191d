// Export of a profile into one file and import of such a file as a new profile.
#include "profile/ProfileExport.h"

#include "core/OperatorNotices.h"
#include "core/OwnerOnly.h"
#include "core/WholeFileWriter.h"
#include "profile/ProfilesManager.h"
#include "storage/DatabaseFile.h"
#include "storage/DbManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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

    enum class Result { Complete, Damaged, TooManyEntries, TooLarge };

    Result scan(QList<Entry> *entries)
    {
        qint64 total = 0;
        QSet<QString> names;
        while (!m_file.atEnd()) {
            if (entries->size() == ProfilesManager::kMaxImportEntries)
                return Result::TooManyEntries;
            Entry entry;
            // An export names each file once; a name twice is no export of a profile.
            if (!readEntry(&entry) || names.contains(entry.name))
                return Result::Damaged;
            names.insert(entry.name);
            total += entry.size;
            if (total > ProfileExport::kMaxTotalUncompressedSize) {
                qWarning().noquote() << QStringLiteral("Profile import: the file unpacks to more than %1 bytes")
                                            .arg(ProfileExport::kMaxTotalUncompressedSize);
                return Result::TooLarge;
            }
            entries->append(entry);
        }
        return Result::Complete;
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
    if (output.error() != QFileDevice::NoError)
        return false; // the disk refused it: the caller says so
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

    // Move the write-ahead journal into the database file first, so the exported database holds
    // every committed change. A damaged database is never written to: it is exported as it lies.
    const QDir folder(root.filePath(name));
    const QString database = folder.filePath(databaseFileName());
    if (QFileInfo::exists(database) && DatabaseFile::inspect(database).state == DatabaseFile::State::Sound) {
        DbManager manager(folder, databaseFileName(), DbManager::Wal);
        DbManager::Client client = manager.open();
        if (!client.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            return false;
    }
    const QStringList files = profileFiles(root, name);

    const QString outputPath = localPath(filePath);
    WholeFileWriter output(outputPath);
    bool written = output.open() && output.write(ProfileExport::kSignature);
    for (const QString &path : files) {
        if (!written)
            break;
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << QStringLiteral("Can not read %1 for the profile export").arg(path);
            return false;
        }
        const QByteArray fileName = QFileInfo(path).fileName().toUtf8();
        const QByteArray data = qCompress(input.readAll(), 9);
        written = output.write(lengthField(fileName.size()) + fileName + lengthField(data.size()) + data);
    }
    if (written && output.commit())
        return true;
    OperatorNotices::warn(tr("Не удалось записать файл экспорта профиля «%1»: %2")
                              .arg(QDir::toNativeSeparators(outputPath), output.errorString()));
    return false;
}

bool ProfilesManager::refuseImport(const QString &reason)
{
    m_importError = reason;
    return false;
}

bool ProfilesManager::importProfile(const QUrl &fileUrl, const QString &profile)
{
    m_importError.clear();
    if (!isValidProfileName(profile))
        return refuseImport(tr("Недопустимое название профиля «%1»").arg(profile));
    if (m_profileNames.contains(profile))
        return refuseImport(tr("Профиль «%1» уже существует").arg(profile));
    QFile input(fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString());
    if (!input.open(QIODevice::ReadOnly))
        return refuseImport(tr("Не удалось открыть файл: %1").arg(input.errorString()));
    if (input.read(ProfileExport::kSignature.size()) != ProfileExport::kSignature)
        return refuseImport(tr("Файл не является файлом профиля"));

    QList<Entry> entries;
    switch (EntryScanner(input).scan(&entries)) {
    case EntryScanner::Result::Complete:
        break;
    case EntryScanner::Result::Damaged:
        return refuseImport(tr("Файл профиля повреждён"));
    case EntryScanner::Result::TooManyEntries:
        return refuseImport(tr("В файле больше %1 записей: это не файл профиля").arg(kMaxImportEntries));
    case EntryScanner::Result::TooLarge:
        return refuseImport(tr("Файл профиля распаковывается больше чем в %1 ГиБ")
                                .arg(ProfileExport::kMaxTotalUncompressedSize >> 30));
    }

    const QDir root = profilesRoot();
    const bool folderExisted = root.exists(profile);
    if (!folderExisted && !OwnerOnly::makeFolder(root.filePath(profile)))
        return refuseImport(tr("Не удалось создать папку профиля «%1»").arg(profile));
    QDir folder(root.filePath(profile));
    QStringList written; // each name once: the scan refused repeated names
    const auto fail = [&](const QString &reason) {
        // Leave nothing of a refused file behind; a folder that was there stays.
        for (const QString &name : std::as_const(written))
            folder.remove(name);
        if (!folderExisted)
            folder.removeRecursively();
        return refuseImport(reason);
    };

    for (const Entry &entry : std::as_const(entries)) {
        QFile file(folder.filePath(entry.name));
        written.append(entry.name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(tr("Не удалось записать файл «%1»: %2").arg(entry.name, file.errorString()));
        if (!unpackEntry(input, entry, file))
            return fail(file.error() == QFileDevice::NoError
                            ? tr("Файл профиля повреждён")
                            : tr("Не удалось записать файл «%1»: %2").arg(entry.name, file.errorString()));
        if (!file.flush())
            return fail(tr("Не удалось записать файл «%1»: %2").arg(entry.name, file.errorString()));
    }
    rescan();
    emit profilesChanged();
    return true;
}
