#include "storage/DatabaseFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QtEndian>

namespace DatabaseFile {

namespace {

constexpr int kHeaderSize = 100;

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFile", text);
}

// The tables the program's schema creates; one of them in a file of version 0 means the
// version is wrong, not that the file is new.
const QStringList &programTables()
{
    static const QStringList tables{
        QStringLiteral("Stations"),          QStringLiteral("Schedules"),
        QStringLiteral("Statistics"),        QStringLiteral("AccumStatisticsSum"),
        QStringLiteral("StationsSortOrder"), QStringLiteral("StationsSentMessages"),
        QStringLiteral("SystemLog"),         QStringLiteral("StationsTarifficators"),
        QStringLiteral("MapLamps"),          QStringLiteral("MapLines"),
    };
    return tables;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

Inspection damaged(const QString &reason)
{
    return {State::Damaged, -1, reason};
}

// Only SQLite's own verdict on the content counts as damage: a file that cannot be opened now
// (a full disk, a lock, no rights) is not damaged, and its schema is left to the opening itself.
Inspection unreadable(const QSqlError &error)
{
    constexpr int kCorrupt = 11;  // SQLITE_CORRUPT
    constexpr int kNotADatabase = 26;  // SQLITE_NOTADB
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    if (isNumber && (code == kCorrupt || code == kNotADatabase))
        return damaged(error.databaseText());
    return {State::Sound, -1, {}};
}

// What the 100-byte header tells without SQLite; empty when nothing is wrong with it.
QString headerFault(const QString &path, qint64 size, bool walHasFrames)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return tr("файл не является базой данных");
    const uchar *bytes = reinterpret_cast<const uchar *>(header.constData());
    const quint32 rawPageSize = qFromBigEndian<quint16>(bytes + 16);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return tr("заголовок базы данных повреждён");
    // The page count in the header holds only when the counter beside it matches; pages still
    // in the write-ahead log may legitimately lie beyond the file's end.
    const quint32 pageCount = qFromBigEndian<quint32>(bytes + 28);
    const bool countValid = qFromBigEndian<quint32>(bytes + 92) == qFromBigEndian<quint32>(bytes + 24);
    if (countValid && !walHasFrames && size < qint64(pageCount) * pageSize)
        return tr("файл усечён: %1 байт из %2").arg(size).arg(qint64(pageCount) * pageSize);
    return {};
}

// Reads the version and the table names through a read-only connection; the companion files
// it had to create are taken away again when the file turns out damaged.
Inspection readSchema(const QString &path)
{
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool hadWal = QFile::exists(wal);
    const bool hadShm = QFile::exists(shm);

    Inspection result{State::Sound, 0, {}};
    const QString name = QStringLiteral("inspect") + QUuid::createUuid().toString(QUuid::WithBraces);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QStringList tables;
        if (!database.open()) {
            result = unreadable(database.lastError());
        } else {
            QSqlQuery query(database);
            if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
                result = unreadable(query.lastError());
            } else {
                result.version = query.value(0).toInt();
                if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                    while (query.next())
                        tables << query.value(0).toString();
                }
                if (query.lastError().isValid())
                    result = unreadable(query.lastError());
            }
            query.finish();
        }
        database.close();
        if (result.state == State::Sound && result.version == 0) {
            for (const QString &table : programTables()) {
                if (tables.contains(table, Qt::CaseInsensitive)) {
                    result = {State::Unversioned, 0,
                              tr("версия схемы равна 0, но в файле есть таблицы программы (%1)").arg(table)};
                    break;
                }
            }
            if (result.state == State::Sound && tables.isEmpty())
                result.state = State::New;
        }
    }
    QSqlDatabase::removeDatabase(name);

    if (result.state == State::Damaged) {
        if (!hadWal && fileSize(wal) == 0)
            QFile::remove(wal);
        if (!hadShm)
            QFile::remove(shm);
    }
    return result;
}

} // namespace

Inspection inspect(const QString &path)
{
    if (!QFile::exists(path))
        return {State::New, 0, {}};
    const qint64 size = fileSize(path);
    const bool walHasFrames = fileSize(path + QStringLiteral("-wal")) > 0;
    if (size == 0 && !walHasFrames)
        return {State::New, 0, {}};
    if (size > 0) {
        const QString fault = headerFault(path, size, walHasFrames);
        if (!fault.isEmpty())
            return damaged(fault);
    }
    return readSchema(path);
}

} // namespace DatabaseFile
