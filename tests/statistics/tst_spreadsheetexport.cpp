/*
 * Checks the spreadsheet writer at three levels: the table in memory, the exact bytes of its CSV,
 * and its workbooks as an independent Python reader sees them. A test fills a table by row and
 * column name, saves it to a temporary folder, and compares both the returned path and the
 * content; an empty returned path stands for failure. The tests of generated names first redirect
 * the download folder and fix the clock, because the name and place depend on both. One test makes
 * writes fail through a switch shared by the whole process and must turn it off again before it
 * checks anything.
 */
#include "PythonCheck.h"
#include "TestSupport.h"
#include "XlsxProbe.h"

#include "core/WholeFileWriter.h"
#include "statistics/SpreadsheetExport.h"

#include <QDir>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace TestSupport;

namespace {

// A missing or unreadable file also gives an empty array, so callers that expect an empty file
// check the result of save() first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A table with every case the CSV form has to carry: a row filled only in the second column,
// a name holding the separator and a quote, a value with a line break, and a footer that also
// fills a column no data row has.
void fillSmallTable(SpreadsheetExport &table)
{
    table.setFirstColumnHeader(QStringLiteral("Время"));
    table.setValue(QStringLiteral("r0"), QStringLiteral("a"), 1.5);
    table.setValue(QStringLiteral("r0"), QStringLiteral("b"), QStringLiteral("x\ny"));
    table.setValue(QStringLiteral("r1"), QStringLiteral("b"), 2);
    table.setValue(QStringLiteral("Имя, \"кв\""), QStringLiteral("a"), QStringLiteral("he said \"hi\", ok"));
    // No data row has column "c", so neither the column nor this value may appear in the file. The
    // footer row itself is still written, with the value for "a" set next.
    table.setFooter(QStringLiteral("Итого"), QStringLiteral("c"), QStringLiteral("never written"));
    table.setFooter(QStringLiteral("Итого"), QStringLiteral("a"), 3);
}

// Cells are separated by a comma and a space. Column names and values are always quoted, while a
// row name is quoted only when it needs it, as the one with a comma does; inner quotes are
// doubled. Missing cells become "", and no line break follows the last row.
const char kSmallTableCsv[] = "Время, \"a\", \"b\"\n"
                              "r0, \"1.5\", \"x\ny\"\n"
                              "r1, \"\", \"2\"\n"
                              "\"Имя, \"\"кв\"\"\", \"he said \"\"hi\"\", ok\", \"\"\n"
                              "Итого, \"3\", \"\"";

} // namespace

// The spreadsheet writer: the table, its CSV and XLSX files and the generated file names.
class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void tableKeepsFirstOrderAndReplaces()
    {
        SpreadsheetExport table;
        table.setFirstColumnHeader(QStringLiteral("H"));
        table.setValue(QStringLiteral("r1"), QStringLiteral("a"), 1);
        table.setValue(QStringLiteral("r2"), QStringLiteral("a"), 2);
        // Replaces 1 with 10 without moving the row: "r1" stays above "r2" in the CSV below.
        table.setValue(QStringLiteral("r1"), QStringLiteral("a"), 10);
        table.setValue(QStringLiteral("r2"), QStringLiteral("b"), 20);
        table.setValue(QStringLiteral("R1"), QStringLiteral("a"), 30);  // names are case-sensitive
        QCOMPARE(table.getValue(QStringLiteral("r1"), QStringLiteral("a")), QVariant(10));
        // A missing cell, row or column reads as an empty string, not as an invalid QVariant.
        QCOMPARE(table.getValue(QStringLiteral("r1"), QStringLiteral("b")), QVariant(QString()));
        QCOMPARE(table.getValue(QStringLiteral("nope"), QStringLiteral("a")), QVariant(QString()));
        // The answer follows the order in which rows were added. "R1" came last in "a", and
        // setting "r1" again did not move that row to the end.
        QCOMPARE(table.getLastFilledRow(QStringLiteral("a")), QStringLiteral("R1"));
        QCOMPARE(table.getLastFilledRow(QStringLiteral("b")), QStringLiteral("r2"));
        QCOMPARE(table.getLastFilledRow(QStringLiteral("zzz")), QString());
        table.setFooter(QStringLiteral("f"), QStringLiteral("a"), 99);
        // Footers are kept apart from the data: the footer "f" is written to the file but
        // getValue() does not find it.
        QCOMPARE(table.getValue(QStringLiteral("f"), QStringLiteral("a")), QVariant(QString()));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        QCOMPARE(readAll(path), QByteArray("H, \"a\", \"b\"\nr1, \"10\", \"\"\nr2, \"2\", \"20\"\nR1, \"30\", \"\"\nf, \"99\", \"\""));

        table.clear();
        // clear() drops rows, columns and footers but keeps the first column's header, so the next
        // file holds just "H".
        QCOMPARE(table.getFirstColumnHeader(), QStringLiteral("H"));
        QCOMPARE(table.getLastFilledRow(QStringLiteral("a")), QString());
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        QCOMPARE(readAll(path), QByteArray("H"));
        table.setFirstColumnHeader(QString());
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        // With no header either, the file is empty, yet the save succeeds and returns its path. An
        // empty table is not a failure.
        QCOMPARE(readAll(path), QByteArray());
    }

    void csvBytesAndReadBack()
    {
        SpreadsheetExport table;
        fillSmallTable(table);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("small.csv"));
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        QCOMPARE(readAll(path), QByteArray(kSmallTableCsv));

        // Python's csv module gives a second opinion on the quoting. skipinitialspace is needed
        // because a space follows each comma; without it the opening quote would count as part of
        // the text. newline='' keeps the line break inside "x\ny" as it was written.
        const QJsonValue rows = runPythonCheck(QStringLiteral(
            "import csv, json, sys\n"
            "path = json.load(sys.stdin)['v']\n"
            "with open(path, encoding='utf-8', newline='') as f:\n"
            "    rows = list(csv.reader(f, skipinitialspace=True))\n"
            "print(json.dumps({'v': rows}))\n"), path);
        // CSV carries no types, so the numbers 1.5, 2 and 3 come back as text and missing cells as
        // empty strings.
        const QJsonArray expected{
            QJsonArray{"Время", "a", "b"},
            QJsonArray{"r0", "1.5", "x\ny"},
            QJsonArray{"r1", "", "2"},
            QJsonArray{"Имя, \"кв\"", "he said \"hi\", ok", ""},
            QJsonArray{"Итого", "3", ""},
        };
        QCOMPARE(rows, QJsonValue(expected));
    }

    // Values are written in Qt's own text form of the variant.
    void csvValueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("fraction") << QVariant(1.234);
        QTest::newRow("negative") << QVariant(-0.001);
        QTest::newRow("whole double") << QVariant(6.0);
        QTest::newRow("large") << QVariant(1e21);
        QTest::newRow("small") << QVariant(1.5e-7);
        QTest::newRow("int") << QVariant(-42);
        // 2 to the power 40 is 1099511627776, too large for a 32-bit int, so a narrowing
        // conversion would show.
        QTest::newRow("long long") << QVariant(qint64(1) << 40);
        QTest::newRow("date") << QVariant(QDate(2023, 11, 5));
        QTest::newRow("bool") << QVariant(true);
    }

    void csvValueTexts()
    {
        QFETCH(QVariant, value);
        SpreadsheetExport table;
        table.setValue(QStringLiteral("r"), QStringLiteral("c"), value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.csv"));
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        // No header was set, so the first line starts right at the separator. The expected text
        // comes from the variant itself, which ties the writer to QVariant::toString() for every
        // row of the data table.
        QCOMPARE(readAll(path), ", \"c\"\nr, \"" + value.toString().toUtf8() + '"');
    }

    // Numbers of every size and sign read as Qt's text of them, as QML would show them.
    void csvNumbersOfEverySize()
    {
        // The fixed seed gives the same 20000 values on each run, so a failure can be repeated.
        QRandomGenerator random(32);
        SpreadsheetExport table;
        QByteArray expected = ", \"v\"";
        for (int row = 0; row < 20000; ++row) {
            // The mantissa lies from -1 up to 1 and the exponent from -40 to 39, so the values
            // cover both signs and about eighty powers of ten.
            const double mantissa = random.generateDouble() * 2 - 1;
            const int exponent = int(random.bounded(80)) - 40;
            double value = mantissa * std::pow(10.0, exponent);
            if (row % 3 == 0)
                value = std::floor(value * 1000) / 1000;  // the scaled energies of the exports
            // Row names are the loop's numbers and never repeat, so each value gets its own row
            // and the expected text can be built in the same order.
            const QString name = QString::number(row);
            table.setValue(name, QStringLiteral("v"), value);
            expected += '\n' + name.toUtf8() + ", \"" + QVariant(value).toString().toUtf8() + '"';
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.csv"));
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        QCOMPARE(readAll(path), expected);
    }

    // Unlike CSV, a workbook keeps types: numbers must come back as numbers, the date as a date
    // with its format, and text as text.
    void xlsxCells()
    {
        SpreadsheetExport table;
        table.setFirstColumnHeader(QStringLiteral("Устройство"));
        table.setValue(QStringLiteral("Север"), QStringLiteral("Дата"), QDate(2023, 11, 5));
        table.setValue(QStringLiteral("Север"), QStringLiteral("Число"), 1.234);
        table.setValue(QStringLiteral("Юг"), QStringLiteral("Число"), 7);
        table.setValue(QStringLiteral("Юг"), QStringLiteral("Текст"), QStringLiteral("Нет данных"));
        table.setFooter(QStringLiteral("Итого"), QStringLiteral("Число"), 8.234);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
        QCOMPARE(table.save(SpreadsheetExport::Xlsx, path), path);

        const QJsonObject probe = probeXlsx(path);
        // The form in which the probe reports a date cell: the day together with the cell's number
        // format.
        const QJsonObject date{{"date", "2023-11-05"}, {"format", "yyyy-mm-dd"}};
        // Columns stand in the order they were first used, not grouped by row: "Текст" comes last
        // because only the second row brought it in. Unfilled cells read as null, where the CSV
        // has empty text.
        const QJsonArray expected{
            QJsonArray{"Устройство", "Дата", "Число", "Текст"},
            QJsonArray{"Север", date, 1.234, QJsonValue::Null},
            QJsonArray{"Юг", QJsonValue::Null, 7, "Нет данных"},
            QJsonArray{"Итого", QJsonValue::Null, 8.234, QJsonValue::Null},
        };
        QCOMPARE(probe.value("rows").toArray(), expected);
        QVERIFY(probe.value("formats").toArray().contains("yyyy-mm-dd"));
        // The probe keys widths by the column's number as text, counting from 1. Column 1 holds
        // the row names, so three value columns make four.
        const QJsonObject widths = probe.value("widths").toObject();
        for (int column = 1; column <= 4; ++column)
            QVERIFY2(widths.value(QString::number(column)).toDouble() > 0, qPrintable(QString::number(column)));
        // The widest cell of each column decides: "Устройство" (10) and "Нет данных" (10) are
        // wider than the defaults, a date needs at least its ten characters.
        QVERIFY(widths.value("1").toDouble() >= 10);
        QVERIFY(widths.value("2").toDouble() >= 10);
        QVERIFY(widths.value("4").toDouble() >= 10);
    }

    // Row 1 is 14 points per line of the last column's name.
    void xlsxHeaderHeight_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<double>("height");
        // With no value set there is no last column name, and the header still gets the height of
        // one line.
        QTest::newRow("no column") << QStringList{} << 14.0;
        QTest::newRow("single lines") << QStringList{"a", "b"} << 14.0;
        // The first name has three lines, but the last has one, so the height is 14 and not 42.
        QTest::newRow("only an earlier name has lines") << QStringList{"a\nb\nc", "x"} << 14.0;
        QTest::newRow("last name has two lines") << QStringList{"x", "Север\nФаза A, кВт-ч"} << 28.0;
        QTest::newRow("last name has three lines") << QStringList{"x", "a\nb\nc"} << 42.0;
    }

    void xlsxHeaderHeight()
    {
        QFETCH(QStringList, columns);
        QFETCH(double, height);
        SpreadsheetExport table;
        table.setFirstColumnHeader(QStringLiteral("Время"));
        for (const QString &column : columns)
            table.setValue(QStringLiteral("r"), column, 1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.xlsx"));
        QCOMPARE(table.save(SpreadsheetExport::Xlsx, path), path);
        const QJsonObject probe = probeXlsx(path);
        // The probe reports the height under two keys, and both readings have to agree with the
        // expected one.
        QCOMPARE(probe.value("height").toDouble(), height);
        QCOMPARE(probe.value("openpyxlHeight").toDouble(), height);
        QCOMPARE(probe.value("rows").toArray().first().toArray().first().toString(), QStringLiteral("Время"));
        const QJsonObject widths = probe.value("widths").toObject();
        // One more than the listed columns, for the column of row names.
        for (int column = 1; column <= columns.size() + 1; ++column)
            QVERIFY(widths.value(QString::number(column)).toDouble() > 0);
    }

    void saveToLocationNames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // Format 1 gives an .xlsx file and format 0 a .csv file. Each replaced character becomes
        // one underscore, and another one joins the name to the time stamp.
        QTest::newRow("separators") << 1 << "a/b:c" << "a_b_c_20231105143009.xlsx";
        // Cyrillic letters, spaces, dots, hyphens and underscores pass through unchanged.
        QTest::newRow("kept") << 0 << "Отчёт 2023.11-05 по_станциям" << "Отчёт 2023.11-05 по_станциям_20231105143009.csv";
        // Runs are not merged: the six characters after "z" give six underscores, and the one
        // before the stamp makes seven.
        QTest::newRow("replaced") << 0 << "x*y?z|<>\"'\\" << "x_y_z_______20231105143009.csv";
        // A suffix in the base name is treated as part of the name, so the stamp and the real
        // suffix follow it.
        QTest::newRow("suffix kept") << 0 << "report.csv" << "report.csv_20231105143009.csv";
        QTest::newRow("tab and newline") << 1 << "a\tb\nc" << "a_b_c_20231105143009.xlsx";
    }

    void saveToLocationNames()
    {
        QFETCH(int, format);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        ScopedDataHome home;
        QTemporaryDir downloads;
        // The folder setting is written inside the private home, so that home has to exist first,
        // and the setting has to be in place before the save.
        writeDownloadDir(home.path(), downloads.path());
        ScopedClock clock(QDateTime(QDate(2023, 11, 5), QTime(14, 30, 9)));
        SpreadsheetExport table;
        table.setValue(QStringLiteral("r"), QStringLiteral("c"), 1);

        const QString written =
            table.saveToLocation(SpreadsheetExport::FileFormat(format), QStandardPaths::DownloadLocation, base);
        QCOMPARE(written, downloads.path() + QLatin1Char('/') + expected);
        // The folder holds the finished file and nothing else, so no temporary file stays beside
        // it.
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList{expected});
        QVERIFY(QFileInfo(written).size() > 0);
    }

    void failedSavesReturnNothing()
    {
        SpreadsheetExport table;
        table.setValue(QStringLiteral("r"), QStringLiteral("c"), 1);
        QTemporaryDir dir;
        // 2 is neither of the two formats, Csv (0) or Xlsx (1), and must be refused by both ways
        // of saving.
        QCOMPARE(table.save(SpreadsheetExport::FileFormat(2), dir.filePath(QStringLiteral("x"))), QString());
        QCOMPARE(table.saveToLocation(SpreadsheetExport::FileFormat(2), QStandardPaths::TempLocation,
                                      QStringLiteral("x")),
                 QString());
        // On Linux this device refuses every write as if the disk were full, which tests a failure
        // other than a path that cannot be opened.
        QCOMPARE(table.save(SpreadsheetExport::Csv, QStringLiteral("/dev/full")), QString());
        QCOMPARE(table.save(SpreadsheetExport::Csv, QString()), QString());
        QCOMPARE(table.save(SpreadsheetExport::Xlsx, QString()), QString());
        // The parent folder does not exist. The save must fail and not create it, which the
        // listing at the end confirms.
        QCOMPARE(table.save(SpreadsheetExport::Csv, dir.filePath(QStringLiteral("missing/x.csv"))), QString());
        QCOMPARE(table.save(SpreadsheetExport::Xlsx, dir.filePath(QStringLiteral("missing/x.xlsx"))), QString());
        QCOMPARE(table.save(SpreadsheetExport::Xlsx, QStringLiteral("/dev/full")), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Names and texts a spreadsheet would take for formulas get a leading apostrophe; numbers,
    // dates and plain texts are written as they are.
    void csvMarksFormulasAsText()
    {
        SpreadsheetExport table;
        table.setFirstColumnHeader(QStringLiteral("Устройство"));
        // The row name starts with "=" and gets the apostrophe. The column name "+E" gets one too,
        // inside its quotes, but the number -0.001 stays bare although it starts with a minus.
        table.setValue(QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("+E"), -0.001);
        // The text "-1.5" reads as a number, so its leading minus does not make it a formula; "@x"
        // is marked.
        table.setValue(QStringLiteral("@x"), QStringLiteral("+E"), QStringLiteral("-1.5"));
        table.setValue(QStringLiteral("\tTab"), QStringLiteral("+E"), QStringLiteral("=1+1"));
        // The row name "-5" is a plain number and stays. The phone number starts with a plus but
        // is not a number as a whole, so it is marked.
        table.setValue(QStringLiteral("-5"), QStringLiteral("+E"), QStringLiteral("+7 900 111-22-33"));
        // A minus inside the name does not count, only one at its start, and a date is written as
        // 2023-01-02.
        table.setValue(QStringLiteral("Шкаф -1"), QStringLiteral("+E"), QDate(2023, 1, 2));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.csv"));
        QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
        QCOMPARE(QString::fromUtf8(readAll(path)), QStringLiteral("Устройство, \"'+E\"\n"
                                                                   "'=cmd|' /C calc'!A0, \"-0.001\"\n"
                                                                   "'@x, \"-1.5\"\n"
                                                                   "'\tTab, \"'=1+1\"\n"
                                                                   "-5, \"'+7 900 111-22-33\"\n"
                                                                   "Шкаф -1, \"2023-01-02\""));
    }

    // A file the disk refuses part of is not written at all: the old file stays as it was and
    // no temporary file is left behind.
    void refusedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << int(SpreadsheetExport::Csv);
        QTest::newRow("xlsx") << int(SpreadsheetExport::Xlsx);
    }

    void refusedWriteKeepsTheOldFile()
    {
        QFETCH(int, format);
        SpreadsheetExport table;
        // 2000 rows make both formats larger than the limit of 1000 bytes set below, so the
        // failure comes partway through the file.
        for (int row = 0; row < 2000; ++row)
            table.setValue(QStringLiteral("r%1").arg(row), QStringLiteral("c"), row * 1.5);
        QTemporaryDir dir;
        // The name has no suffix: the format comes from the argument to save() and not from the
        // path.
        const QString path = dir.filePath(QStringLiteral("old"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old export");
        }
        // The limit applies to the whole process. It is lifted right after the save and before the
        // comparisons, because a failed QCOMPARE leaves the function at once and would let the
        // limit spoil later tests.
        WholeFileWriter::failWritesAfterForTesting(1000);
        const QString saved = table.save(SpreadsheetExport::FileFormat(format), path);
        WholeFileWriter::failWritesAfterForTesting(-1);
        QCOMPARE(saved, QString());
        QCOMPARE(readAll(path), QByteArray("the old export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old"});
        // Written whole, it replaces the old file.
        QCOMPARE(table.save(SpreadsheetExport::FileFormat(format), path), path);
        // Confirms that the complete file is larger than the limit, so the refused save did stop
        // before its end.
        QVERIFY(readAll(path).size() > 1000);
    }

    // The type registers itself when the application starts; QML passes both enumerations.
    void qmlType()
    {
        QTemporaryDir dir;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The number 7 has two roles here: as a format it is unknown, so the second call returns
        // an empty string, while as a location it is valid and the third call returns a path.
        component.setData("import SpreadsheetExport 1.0\n"
                          "SpreadsheetExport {\n"
                          "    function run(path) {\n"
                          "        setFirstColumnHeader('H'); setValue('r', 'c', 2.5)\n"
                          "        return [save(SpreadsheetExport.Csv, path), save(7, path + '.x'),\n"
                          "                saveToLocation(SpreadsheetExport.Csv, 7, 'q')]\n"
                          "    }\n"
                          "}\n",
                          QUrl());
        // create() hands the object to the caller. Declared after the engine and the component, it
        // is destroyed before them.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVariant result;
        const QString path = dir.filePath(QStringLiteral("qml.csv"));
        // Functions written in QML take and return QVariant when called from C++, hence the
        // wrapped path and result.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, path)));
        const QVariantList results = result.toList();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.mid(0, 2), (QVariantList{path, QString()}));
        // Location 7 is the temporary folder.
        const QString temporary = results.at(2).toString();
        // Removing the file proves that it was written and cleans the shared temporary folder. It
        // comes before the comparisons below, which could end the test early and leave the file
        // there.
        QVERIFY(QFile::remove(temporary));
        QCOMPARE(QFileInfo(temporary).path(), QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        QCOMPARE(readAll(path), QByteArray("H, \"c\"\nr, \"2.5\""));
    }

private:
    // Points the download folder at a folder of the test's own.
    static void writeDownloadDir(const QString &home, const QString &folder)
    {
        // Qt reads this file for the user's folders on Linux. The home passed in must be the
        // private one, or the setting of the real user would be overwritten.
        QFile dirs(home + QStringLiteral("/config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(folder) + "\"\n");
        dirs.close();
        // Asks Qt for the folder again to show that the redirect works. The file is closed first
        // so that the line is on disk and not still in a buffer.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), folder);
    }
};

QTEST_MAIN(TestSpreadsheetExport)
#include "tst_spreadsheetexport.moc"
