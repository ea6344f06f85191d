#pragma once

#include "core/Batcher.h"
#include "storage/LogMessage.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMutex>
#include <QUrl>

#include <atomic>
#include <vector>

class PIRUNDatabase;

// The system log for QML and the one place where log entries are made. Entries are collected
// by a batcher and written once a second, as one batch, to the current profile's database;
// the model keeps every stored entry in memory and counts per station the errors and alerts
// the operator has not seen yet.
class PIRUNLogListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        PhoneRole = Qt::UserRole + 1,
        StationNameRole,
        TypeRole,
        MessageRole,
        TimeRole,
        SeenRole,
    };

    enum ExportFormat { CsvFile = 0, TextFile = 1, TextClipboard = 2 };

    explicit PIRUNLogListModel(PIRUNDatabase &database, QObject *parent = nullptr);
    ~PIRUNLogListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void logMessage(const QString &type, const QString &phone, const QString &station,
                                const QString &message);
    Q_INVOKABLE bool saveToFile(const QUrl &fileUrl, int format);
    Q_INVOKABLE int unseenAlertsCountForPhone(const QString &phone) const;
    // False (with a warning) when the stored entries could not be deleted; the list stays.
    Q_INVOKABLE bool clearLog();
    Q_INVOKABLE void seenForPhone(const QString &phone);

    // An entry of one kind about a station, given by its phone and name (both empty for none).
    void logInfo(const QString &phone, const QString &station, const QString &text);
    void logError(const QString &phone, const QString &station, const QString &text);
    void logAlert(const QString &phone, const QString &station, const QString &text);
    void logSuccess(const QString &phone, const QString &station, const QString &text);
    void logSystem(const QString &phone, const QString &station, const QString &text);

    // Hands an entry to the batcher; it is stored and listed on the next flush.
    void addEntry(const LogMessage &entry);

    // Writes everything queued so far at once, into the database that is open now. Run before
    // the database switches to another profile, so no entry lands in the wrong profile.
    void drainPending();

signals:
    void countChanged();
    void unseenAlertCountChanged(const QString &phone, int count);

private slots:
    void loadLog();

private:
    // The export text of the rows for a format (CSV or plain text).
    QString exportText(int format) const;
    void log(int type, const QString &phone, const QString &station, const QString &text);
    void writeBatch(const std::vector<LogMessage> &batch);
    void appendWritten(const std::vector<LogMessage> &entries, quint64 writtenGeneration);

    QMutex rowsMutex;
    PIRUNDatabase &database;
    std::vector<LogMessage> rows;
    QHash<QString, int> unseenCounts;
    // Raised whenever the rows are replaced (reload, clear): a batch written before that is
    // already part of the new rows (or gone with them) and must not be appended again.
    std::atomic<quint64> generation{0};
    Batcher<LogMessage> logBatcher;
};
