#include "storage/PIRUNLogListModel.h"

#include "core/Clock.h"
#include "core/SpreadsheetText.h"
#include "core/WholeFileWriter.h"
#include "storage/PIRUNDatabase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

#include <utility>

namespace {

constexpr qint64 logPeriodMSecs = 1000;

// Neighbouring entries of one station and type made within the same second become one entry
// with several lines; the earlier time and seen flag stay.
std::vector<LogMessage> mergeNeighbours(const std::vector<LogMessage> &batch)
{
    std::vector<LogMessage> merged;
    merged.reserve(batch.size());
    for (const LogMessage &entry : batch) {
        if (!merged.empty()) {
            LogMessage &last = merged.back();
            if (last.time.secsTo(entry.time) == 0 && last.type == entry.type && last.phone == entry.phone
                && last.stationName == entry.stationName) {
                last.message += entry.message;
                continue;
            }
        }
        merged.push_back(entry);
    }
    return merged;
}

QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

PIRUNLogListModel::PIRUNLogListModel(PIRUNDatabase &database, QObject *parent)
    : QAbstractListModel(parent)
    , database(database)
    , logBatcher(logPeriodMSecs, [this](const std::vector<LogMessage> &batch) { writeBatch(batch); })
{
    loadLog();
    // Entries made for one profile are stored in that profile, never in the next one.
    connect(&database, &PIRUNDatabase::aboutToChangeProfile, this, &PIRUNLogListModel::drainPending,
            Qt::DirectConnection);
    connect(&database, &PIRUNDatabase::dbOpened, this, &PIRUNLogListModel::loadLog);
}

// The batcher, declared last, goes first: it writes what is still queued before the rest of
// the model is destroyed.
PIRUNLogListModel::~PIRUNLogListModel() = default;

int PIRUNLogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant PIRUNLogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(rows.size()))
        return {};
    const LogMessage &row = rows[size_t(index.row())];
    switch (role) {
    case PhoneRole: return row.phone;
    case StationNameRole: return row.stationName;
    case TypeRole: return LogMessage::typeToString(row.type);
    case MessageRole: return row.message.join(QLatin1Char('\n'));
    case TimeRole: return row.time;
    case SeenRole: return row.seen;
    default: return {};
    }
}

bool PIRUNLogListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != SeenRole || !index.isValid() || index.row() < 0 || index.row() >= int(rows.size()))
        return false;
    LogMessage &row = rows[size_t(index.row())];
    const bool wasCounted = row.countsAsUnseen();
    row.seen = value.toBool();
    const bool isCounted = row.countsAsUnseen();

    // The count is the number of unseen errors and alerts: only those rows move it.
    if (row.seen) {
        auto count = unseenCounts.find(row.phone);
        if (count != unseenCounts.end()) {
            if (wasCounted && *count > 0)
                --*count;
            emit unseenAlertCountChanged(row.phone, *count);
        }
    } else if (isCounted && !wasCounted) {
        emit unseenAlertCountChanged(row.phone, ++unseenCounts[row.phone]);
    }

    database.updateLogEntry(row);
    emit dataChanged(index, index, {SeenRole});
    return true;
}

QHash<int, QByteArray> PIRUNLogListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {PhoneRole, "phone"}, {StationNameRole, "stationName"}, {TypeRole, "type"},
        {MessageRole, "message"}, {TimeRole, "time"}, {SeenRole, "seen"},
    };
    return names;
}

void PIRUNLogListModel::logMessage(const QString &type, const QString &phone, const QString &station,
                                   const QString &message)
{
    log(LogMessage::typeFromString(type), phone, station, message);
}

int PIRUNLogListModel::unseenAlertsCountForPhone(const QString &phone) const
{
    return unseenCounts.value(phone, 0);
}

bool PIRUNLogListModel::clearLog()
{
    bool deleted = false;
    {
        // As in loadLog: a batch is stored either before the deletion or under the new generation.
        QMutexLocker lock(&rowsMutex);
        deleted = database.clearLogEntries();
        if (deleted)
            ++generation;
    }
    // Cleared from the list only once deleted from storage: they would come back at the next
    // start otherwise.
    if (!deleted) {
        qWarning("System log: the stored entries could not be deleted; the log is left as it is");
        return false;
    }
    beginResetModel();
    {
        QMutexLocker lock(&rowsMutex);
        rows.clear();
    }
    endResetModel();
    const QHash<QString, int> cleared = std::exchange(unseenCounts, {});
    for (auto it = cleared.cbegin(); it != cleared.cend(); ++it)
        emit unseenAlertCountChanged(it.key(), 0);
    return true;
}

void PIRUNLogListModel::seenForPhone(const QString &phone)
{
    std::vector<LogMessage> changed;
    std::vector<int> changedRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].phone == phone && !rows[i].seen) {
            rows[i].seen = true;
            changed.push_back(rows[i]);
            changedRows.push_back(int(i));
        }
    }
    {
        QMutexLocker lock(&rowsMutex);
        database.updateLogEntries(changed);
    }
    for (int row : changedRows)
        emit dataChanged(index(row), index(row), {SeenRole});
    auto count = unseenCounts.find(phone);
    if (count != unseenCounts.end()) {
        *count = 0;
        emit unseenAlertCountChanged(phone, 0);
    }
}

void PIRUNLogListModel::logInfo(const QString &phone, const QString &station, const QString &text)
{
    log(LogMessage::Info, phone, station, text);
}

void PIRUNLogListModel::logError(const QString &phone, const QString &station, const QString &text)
{
    log(LogMessage::Error, phone, station, text);
}

void PIRUNLogListModel::logAlert(const QString &phone, const QString &station, const QString &text)
{
    log(LogMessage::Alert, phone, station, text);
}

void PIRUNLogListModel::logSuccess(const QString &phone, const QString &station, const QString &text)
{
    log(LogMessage::Success, phone, station, text);
}

void PIRUNLogListModel::logSystem(const QString &phone, const QString &station, const QString &text)
{
    log(LogMessage::System, phone, station, text);
}

void PIRUNLogListModel::addEntry(const LogMessage &entry)
{
    logBatcher.add(entry);
}

void PIRUNLogListModel::drainPending()
{
    logBatcher.drain();
}

void PIRUNLogListModel::log(int type, const QString &phone, const QString &station, const QString &text)
{
    addEntry(LogMessage(phone, station, type, {text}, Clock::currentDateTime()));
}

void PIRUNLogListModel::loadLog()
{
    beginResetModel();
    {
        // Under the lock a batch is either stored before this read (and so part of it) or
        // after it under the new generation (and appended later): never both, never neither.
        QMutexLocker lock(&rowsMutex);
        ++generation;
        rows = database.getLogEntries();
    }
    unseenCounts.clear();
    for (const LogMessage &row : rows) {
        if (row.countsAsUnseen())
            ++unseenCounts[row.phone];
    }
    endResetModel();
    // One announcement per phone with its final count (not one per entry: a reload during a
    // profile switch would otherwise wake every station object once per stored alert).
    for (auto it = unseenCounts.cbegin(); it != unseenCounts.cend(); ++it)
        emit unseenAlertCountChanged(it.key(), it.value());

    log(LogMessage::Success, QString(), tr("Система"), tr("Загружена сохраненная конфигурация"));
}

// Runs on the batcher's worker (or on the GUI thread when drained).
void PIRUNLogListModel::writeBatch(const std::vector<LogMessage> &batch)
{
    std::vector<LogMessage> merged = mergeNeighbours(batch);
    quint64 writtenGeneration = 0;
    {
        QMutexLocker lock(&rowsMutex);
        writtenGeneration = generation.load();
        const std::vector<qint64> ids = database.addLogEntries(merged);
        if (ids.size() == merged.size()) {
            for (size_t i = 0; i < merged.size(); ++i)
                merged[i].id = ids[i];
        } else {
            qWarning().noquote() << QStringLiteral("System log: %1 entries could not be stored; they stay listed")
                                        .arg(merged.size());
        }
    }
    QMetaObject::invokeMethod(
        this, [this, merged = std::move(merged), writtenGeneration] { appendWritten(merged, writtenGeneration); },
        Qt::QueuedConnection);
}

void PIRUNLogListModel::appendWritten(const std::vector<LogMessage> &entries, quint64 writtenGeneration)
{
    if (writtenGeneration != generation.load() || entries.empty())
        return;
    QSet<QString> changedPhones;
    beginInsertRows(QModelIndex(), int(rows.size()), int(rows.size() + entries.size()) - 1);
    for (const LogMessage &entry : entries) {
        rows.push_back(entry);
        if (entry.countsAsUnseen()) {
            ++unseenCounts[entry.phone];
            changedPhones.insert(entry.phone);
        }
    }
    endInsertRows();
    for (const QString &phone : std::as_const(changedPhones))
        emit unseenAlertCountChanged(phone, unseenCounts.value(phone));
    emit countChanged();
}

QString PIRUNLogListModel::exportText(int format) const
{
    const bool csv = format != TextFile && format != TextClipboard;
    QStringList lines;
    if (csv)
        lines << QStringLiteral("TIME, TYPE, PHONE, NAME, MESSAGE");
    const QString textPattern = QStringLiteral("%1 %2 [%3 | %4]: %5");
    for (const LogMessage &row : rows) {
        const QString time = row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString type = LogMessage::typeToString(row.type);
        for (const QString &line : row.message) {
            if (csv) {
                // Every field quoted and its quotes doubled, so an address or name holding a
                // quote or a comma cannot break the file; addresses, names and messages that a
                // spreadsheet would take for a formula are marked as text.
                lines << csvField(time) + QStringLiteral(", ") + csvField(type) + QStringLiteral(", ")
                             + csvField(spreadsheetSafeText(row.phone)) + QStringLiteral(", ")
                             + csvField(spreadsheetSafeText(row.stationName)) + QStringLiteral(", ")
                             + csvField(spreadsheetSafeText(line)) + QLatin1Char(',');
            } else {
                // One pass of arg(): a "%1" inside a name or a line stays as it is.
                lines << textPattern.arg(time, type.rightJustified(7, QLatin1Char(' ')), row.phone, row.stationName,
                                         line);
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool PIRUNLogListModel::saveToFile(const QUrl &fileUrl, int format)
{
    if (format != TextFile && format != TextClipboard)
        format = CsvFile;
    const QString text = exportText(format);
    if (format == TextClipboard) {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            qWarning("System log: no clipboard without a GUI application");
            return false;
        }
        QGuiApplication::clipboard()->setText(text);
        return true;
    }
    const QString path = fileUrl.toLocalFile();
    QString error;
    if (WholeFileWriter::writeFile(path, text.toUtf8(), WholeFileWriter::Access::Shared, &error))
        return true;
    // Whatever stood under that name stays as it was.
    qWarning().noquote() << QStringLiteral("System log: can not write %1: %2").arg(path, error);
    log(LogMessage::Error, QString(), tr("Система"), tr("Не удалось записать файл журнала %1: %2").arg(path, error));
    return false;
}
