/*
 * Checks the statistics table whose rows are keyed by time, through its public calls and the bytes
 * it saves. Values go in by column, time and text; the table turns the time into a row name
 * according to its date format, and the saved file is compared whole, so row order, quoting and
 * footers are covered together. The last test reaches the same type from a QML scene loaded by the
 * application manager. Locale, data home, clock and message handler are shared by the whole
 * process, so each is set before the table or manager that depends on it is used.
 */
#include "TestSupport.h"
#include "XlsxProbe.h"

#include "app/LogOutput.h"
#include "app/PIRUNManager.h"
#include "statistics/CsvStatisticsTable.h"

#include <QDir>
#include <QLocale>
#include <QtTest>

using namespace TestSupport;

namespace {

using Call = QPair<QDateTime, QString>;  // a value of the column "v" at a time

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Saves into a temporary folder that is deleted on return, so the bytes are read before that. A
// refused save gives the text "not saved", which no expected table equals, while an unreadable
// file gives an empty array.
QByteArray savedCsv(const CsvStatisticsTable &table)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    if (table.save(path) != path)
        return "not saved";
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QFETCH and addColumn need the list known to the meta-type system. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Call>)

// The pages' statistics table: rows keyed by time in four forms, formats and saving.
class TestCsvStatisticsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program sets it: month names do not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void rowKeys_data()
    {
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QList<Call>>("calls");
        QTest::addColumn<QByteArray>("csv");
        // The third call is earlier than the first and falls on the same day and month but at
        // another hour, so each format shows both whether it merges the calls and whether it sorts
        // them.
        const QList<Call> yearEnd{{local(2023, 12, 31, 23, 30), "1"},
                                  {local(2024, 1, 1, 0, 10), "2"},
                                  {local(2023, 12, 31, 10, 0), "3"}};
        // The 18:00 call replaces "1" with "2" in the row of 5 November. That row stays above 4
        // November because rows keep the order of their first call.
        QTest::newRow("day: one row per day, the later call wins")
            << int(CsvStatisticsTable::Day)
            << QList<Call>{{local(2023, 11, 5, 10, 0), "1"}, {local(2023, 11, 5, 18, 0), "2"},
                           {local(2023, 11, 4, 9, 0), "3"}}
            << QByteArray("Время, \"v\"\n05.11.2023, \"2\"\n04.11.2023, \"3\"");
        // The row name keeps the minutes, so 23:30 and 10:00 on the same date stay two rows.
        QTest::newRow("hour: rows in call order across the year's end") << int(CsvStatisticsTable::Hour) << yearEnd
            << QByteArray("Время, \"v\"\n31.12.23 23:30, \"1\"\n01.01.24 00:10, \"2\"\n31.12.23 10:00, \"3\"");
        // Both December calls share the name "дек. 2023", so "3" replaces "1" in the first row.
        QTest::newRow("month: the default locale's short name") << int(CsvStatisticsTable::Month) << yearEnd
            << QString("Время, \"v\"\nдек. 2023, \"3\"\nянв. 2024, \"2\"").toUtf8();
        QTest::newRow("full") << int(CsvStatisticsTable::Full) << yearEnd
            << QByteArray("Время, \"v\"\n31.12.2023 23:30, \"1\"\n01.01.2024 00:10, \"2\"\n31.12.2023 10:00, \"3\"");
        // A format number outside the four forms still gives a row name. Its English day and month
        // show that the Russian default locale plays no part in it.
        QTest::newRow("unknown: Qt's text form") << 7 << QList<Call>{{local(2023, 12, 31, 23, 30), "1"}}
            << QByteArray("Время, \"v\"\nSun Dec 31 23:30:00 2023, \"1\"");
    }

    void rowKeys()
    {
        QFETCH(int, dateFormat);
        QFETCH(QList<Call>, calls);
        QFETCH(QByteArray, csv);
        CsvStatisticsTable table;
        table.setDateFormat(dateFormat);
        for (const Call &call : calls)
            table.setValue(QStringLiteral("v"), call.first, call.second);
        QCOMPARE(savedCsv(table), csv);
        // Only the last call is looked up, since an earlier one may have been replaced under the
        // same row name.
        QCOMPARE(table.getValue(QStringLiteral("v"), calls.last().first), calls.last().second);
    }

    void valuesFootersAndClear()
    {
        CsvStatisticsTable table;
        QSignalSpy dateFormatChanged(&table, &CsvStatisticsTable::dateFormatChanged);
        QSignalSpy fileFormatChanged(&table, &CsvStatisticsTable::fileFormatChanged);
        QCOMPARE(table.dateFormat(), int(CsvStatisticsTable::Hour));
        QCOMPARE(table.fileFormat(), int(CsvStatisticsTable::Csv));
        // Setting the value already held must emit nothing, hence the zero sum of both signal
        // counts.
        table.setDateFormat(CsvStatisticsTable::Hour);
        table.setFileFormat(CsvStatisticsTable::Csv);
        QCOMPARE(dateFormatChanged.count() + fileFormatChanged.count(), 0);
        table.setDateFormat(CsvStatisticsTable::Day);
        table.setDateFormat(CsvStatisticsTable::Day);
        QCOMPARE(dateFormatChanged.count(), 1);

        QCOMPARE(table.getLatestValue(QStringLiteral("a")), QString());
        table.setValue(QStringLiteral("a"), local(2023, 11, 5, 1, 0), QStringLiteral("1.5"));
        table.setValue(QStringLiteral("b"), local(2023, 11, 6, 1, 0), QStringLiteral("7"));
        table.setValue(QStringLiteral("a"), local(2023, 11, 4, 1, 0), QStringLiteral("0.5"));
        // Latest means the row added last, not the latest time: 4 November was set after 5
        // November, so its "0.5" is returned.
        QCOMPARE(table.getLatestValue(QStringLiteral("a")), QStringLiteral("0.5"));
        QCOMPARE(table.getLatestValue(QStringLiteral("b")), QStringLiteral("7"));
        // The row of 5 November exists through column "a", but it has no cell in "b", so the
        // answer is an empty string.
        QCOMPARE(table.getValue(QStringLiteral("b"), local(2023, 11, 5, 1, 0)), QString());
        table.setFooter(QStringLiteral("Итого"), QStringLiteral("a"), QStringLiteral("2"));
        QCOMPARE(savedCsv(table), QByteArray("Время, \"a\", \"b\"\n05.11.2023, \"1.5\", \"\"\n06.11.2023, \"\", \"7\"\n"
                                             "04.11.2023, \"0.5\", \"\"\nИтого, \"2\", \"\""));

        table.setFileFormat(CsvStatisticsTable::Xlsx);
        QCOMPARE(fileFormatChanged.count(), 1);
        table.clear();
        // clear() puts the date format back to Hour without a signal, so the count stays at 1, and
        // it leaves the file format alone.
        QCOMPARE(table.dateFormat(), int(CsvStatisticsTable::Hour));
        QCOMPARE(dateFormatChanged.count(), 1);
        QCOMPARE(table.fileFormat(), int(CsvStatisticsTable::Xlsx));
        table.setFileFormat(CsvStatisticsTable::Csv);
        // Rows, columns and footers are gone; the time column's header remains, with no line break
        // after it.
        QCOMPARE(savedCsv(table), QByteArray("Время"));
    }

    void saveToDownloadsAsXlsx()
    {
        ScopedDataHome home;
        QTemporaryDir downloads;
        QFile dirs(home.path() + QStringLiteral("/config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // QStandardPaths reads the download folder from this file on Linux, so it must be written
        // and closed before the save asks for the folder.
        dirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(downloads.path()) + "\"\n");
        dirs.close();
        ScopedClock clock(local(2024, 1, 2, 3, 4));

        CsvStatisticsTable table;
        table.setFileFormat(CsvStatisticsTable::Xlsx);
        table.setValue(QStringLiteral("Север\nкВт-ч"), local(2024, 1, 1, 0, 0), QStringLiteral("1.5"));
        const QString expected = downloads.path() + QStringLiteral("/Станция_1_20240102030400.xlsx");
        // The slash in the base name becomes an underscore, and the fixed clock, 3:04:00 on 2
        // January 2024, gives the stamp 20240102030400.
        QCOMPARE(table.saveToDownloads(QStringLiteral("Станция/1")), expected);
        const QJsonObject probe = probeXlsx(expected);
        QCOMPARE(probe.value("rows").toArray(),
                 (QJsonArray{QJsonArray{"Время", "Север\nкВт-ч"}, QJsonArray{"01.01.24 00:00", "1.5"}}));
        // The last column's name has two lines, at 14 points each.
        QCOMPARE(probe.value("height").toDouble(), 28.0);
    }

    // The application manager registers the type for the pages.
    void registeredForThePages()
    {
        ScopedDataHome home;
        {
            // The inner block destroys the manager, its engine and the table before the message
            // handler is reset below.
            PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr,
                                 QUrl::fromLocalFile(sourceDir()
                                                     + QStringLiteral("/tests/statistics/fixtures/statistics_table_scene.qml")));
            QVERIFY(manager.sceneLoaded());
            QObject *root = manager.engine().rootObjects().value(0);
            QVariant result;
            QVERIFY(QMetaObject::invokeMethod(root, "fill", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, QStringLiteral("v")),
                                              Q_ARG(QVariant, local(2023, 11, 5, 10, 0)),
                                              Q_ARG(QVariant, QStringLiteral("4"))));
            QCOMPARE(result.toList(), (QVariantList{"4", "4", 3, 1}));
            auto *table = root->property("table").value<CsvStatisticsTable *>();
            QVERIFY(table);
            // A new table starts with Hour, so Day shows that the scene's own setting reached the
            // C++ object.
            QCOMPARE(table->dateFormat(), int(CsvStatisticsTable::Day));
        }
        // Both settings outlive the manager: a null handler brings back Qt's default one, and the
        // log path is emptied.
        qInstallMessageHandler(nullptr);
        LogOutput::setLogFilePath(QString());
    }
};

QTEST_MAIN(TestCsvStatisticsTable)
#include "tst_csvstatisticstable.moc"
