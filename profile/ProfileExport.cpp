// Export of a profile into one file and import of such a file as a new profile.
#include "profile/ProfileExport.h"

#include "profile/ProfilesManager.h"
#include "storage/DbManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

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

// Reads an export file strictly: nothing beyond what the file holds, nothing unbounded.
class EntryReader
{
public:
    explicit EntryReader(QFile &file) : m_file(file) {}

    bool atEnd() const { return m_file.atEnd(); }

    bool readEntry(QString *name, QByteArray *content)
    {
        qint64 nameLength = 0;
        if (!readLength(&nameLength) || nameLength <= 0 || nameLength > ProfileExport::kMaxNameLength)
            return false;
        const QByteArray nameBytes = m_file.read(nameLength);
        if (nameBytes.size() != nameLength)
            return false;
        *name = QString::fromUtf8(nameBytes);
        if (!isPlainFileName(*name) || name->toUtf8() != nameBytes)
            return false;

        qint64 dataLength = 0;
        if (!readLength(&dataLength) || dataLength < 4)
            return false;
        const QByteArray header = m_file.peek(4);
        if (header.size() != 4)
            return false;
        const qint64 size = qFromBigEndian<quint32>(header.constData());
        if (size > ProfileExport::kMaxUncompressedSize)
            return false;
        const QByteArray data = m_file.read(dataLength);
        if (data.size() != dataLength)
            return false;
        if (size == 0) {
            content->clear();
            return dataLength == 4;
        }
        *content = qUncompress(data);
        return content->size() == size;
    }

private:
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

    EntryReader reader(input);
    while (!reader.atEnd()) {
        QString name;
        QByteArray content;
        if (!reader.readEntry(&name, &content))
            return fail();
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return fail();
        if (!written.contains(name))
            written << name;
    }
    rescan();
    emit profilesChanged();
    return true;
}
