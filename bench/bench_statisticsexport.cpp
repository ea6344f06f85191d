// The hourly average-power export by phases of 100 stations over a year (8,760 rows by 400
// value columns), as XLSX and as CSV: the whole job, its reads alone, and the table filled and
// saved from series already read (each station's series read on its own), beside the same cells written through plain libxlsxwriter
// calls and the same CSV bytes written through a plain buffered file. Peak memory per figure.
#include "ProcessMemory.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "statistics/SpreadsheetExport.h"
#include "statistics/SpreadsheetWriters.h"
#include "statistics/StatisticsExportJobs.h"
#include "storage/PIRUNDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// With three phases and their sum, this gives 400 value columns beside the time column.
constexpr int kStations = 100;
// The number of hourly intervals in the 365 days of 2023. It takes one more reading than this to
// bound them all.
constexpr int kHours = 8760;
constexpr int kRounds = 3;  // for the figures without reads

const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);

// Pads to seven digits, so station 42 is +79000000042. main registers the stations under these
// phones and seed finds them again by the same text, so both must go through this function.
QString phoneOf(int station)
{
    return QStringLiteral("+7900%1").arg(station, 7, 10, QLatin1Char('0'));
}

// Resets the peak resident size, so each figure gets its own peak.
void resetPeak()
{
    // On Linux this brings the peak down to the current resident size, not to zero. Memory already
    // held, such as the series and prepared cells, is therefore part of each later peak.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Time is in milliseconds and peak memory in MiB. After several rounds the two may come from
// different runs.
struct Figure
{
    double ms;
    double peak;
};

// The least disturbed of a few runs, and the largest peak among them.
Figure measure(const std::function<void()> &work, int rounds = 1)
{
    Figure best{0, 0};
    for (int round = 0; round < rounds; ++round) {
        // Done before the clock starts, so the write to /proc is not timed.
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        // The first round replaces the initial zero, which would otherwise win each comparison.
        // Rounds of 120, 100 and 110 ms with peaks of 300, 310 and 305 MiB give 100 ms and 310
        // MiB.
        best.ms = round == 0 ? ms : std::min(best.ms, ms);
        best.peak = std::max(best.peak, processMemoryKiB("VmHWM") / 1024);
    }
    return best;
}

// A null reference leaves out the ratio, and referenceName is then not read, so it may be null
// too.
void print(const char *figure, const Figure &value, const Figure *reference, const char *referenceName)
{
    if (reference)
        std::printf("%s: %.0f ms (ratio %.2f to %s), peak %.0f MiB\n", figure, value.ms, value.ms / reference->ms,
                    referenceName, value.peak);
    else
        std::printf("%s: %.0f ms, peak %.0f MiB\n", figure, value.ms, value.peak);
    // Shows each figure as soon as it is ready, even when the output goes to a pipe or file and is
    // fully buffered.
    std::fflush(stdout);
}

// A year of hourly readings per station, through the SQLite C API in one transaction.
void seed(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The caller's ProfileDatabase is open on the same file, so a held lock is waited for rather
    // than reported at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    // The station id is looked up by phone within the insert. A phone that is not in Stations
    // selects no row and inserts nothing, so the stations must be added before this runs.
    sqlite3_prepare_v2(db,
                       "INSERT INTO AccumStatisticsSum (timedate, P1, P2, P3, num_phases, station_id)"
                       " SELECT ?1, ?2, ?3, ?4, 3, id FROM Stations WHERE phone_number = ?5",
                       -1, &insert, nullptr);
    for (int station = 0; station < kStations; ++station) {
        const QByteArray phone = phoneOf(station).toUtf8();
        double p[3] = {1000, 2000, 3000};
        // The upper bound is included: 8,761 readings enclose 8,760 hourly intervals.
        for (int hour = 0; hour <= kHours; ++hour) {
            // Counters only rise, by 300 to 799.5 a step, and the remainder varies the step by
            // hour, station and phase. Hour 1 of station 2 adds 300 + (7 + 26 + 31) + 0.25 =
            // 364.25 to phase 1.
            for (int phase = 0; phase < 3; ++phase)
                p[phase] += 300 + (hour * 7 + station * 13 + phase * 31) % 500 + 0.25 * phase;
            sqlite3_bind_int64(insert, 1, kStart.toSecsSinceEpoch() + qint64(hour) * 3600);
            for (int phase = 0; phase < 3; ++phase)
                sqlite3_bind_double(insert, 2 + phase, p[phase]);
            sqlite3_bind_text(insert, 5, phone.constData(), int(phone.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The cells of the power table, prepared for the reference writers.
struct RawCells
{
    std::vector<std::string> header;  // first-column header, then the column names
    std::vector<std::string> keys;    // row names
    // The cell at (row, column) is at row * columns + column, where columns is the header size
    // less one for the time column. noData runs parallel to it under the same index.
    std::vector<double> values;       // row by row
    std::vector<bool> noData;         // written as the integer 0
    // One width per header entry, the time column included, in characters.
    std::vector<double> widths;
};

// Each entry of series must belong to the station at the same position and have as many points as
// the first, whose times name the rows. An empty series vector is not allowed, because the first
// entry is read unconditionally.
RawCells rawCells(const QList<ExportedStation> &stations, const std::vector<QList<StatisticsPoint>> &series)
{
    RawCells cells;
    const QStringList captions{QStringLiteral("Фаза A, кВт-ч"), QStringLiteral("Фаза B, кВт-ч"),
                               QStringLiteral("Фаза C, кВт-ч"), QStringLiteral("Сумма, кВт-ч")};
    cells.header.push_back(QStringLiteral("Время").toStdString());
    cells.widths.push_back(18);
    for (const ExportedStation &station : stations) {
        for (const QString &caption : captions) {
            cells.header.push_back((station.name + QLatin1Char('\n') + caption).toStdString());
            // The header has two lines, so the longer one sets the width: an 11-character name
            // over a 13-character caption gives 15. The lengths are taken from the QStrings, since
            // the UTF-8 form counts two bytes for each Cyrillic letter.
            cells.widths.push_back(std::max(station.name.size(), caption.size()) + 2);
        }
    }
    const QList<StatisticsPoint> &first = series.front();
    for (const StatisticsPoint &point : first)
        cells.keys.push_back(point.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
    for (int row = 0; row < first.size(); ++row) {
        for (const QList<StatisticsPoint> &points : series) {
            const StatisticsPoint &point = points.at(row);
            // The order of addition is spelled out because floating-point sums can differ in the
            // last digit when regrouped, and main compares the resulting CSV files byte by byte.
            const double values[] = {point.p1, point.p2, point.p3, (point.p1 + point.p2) + point.p3};
            for (double value : values) {
                cells.values.push_back(point.noData ? 0 : StatisticsExportJobs::scaled(value));
                cells.noData.push_back(point.noData);
            }
        }
    }
    return cells;
}

bool rawXlsx(const RawCells &cells, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    // The first option turns on constant-memory mode, in which starting a new row flushes the
    // previous one to a temporary file in the given directory. Cells must therefore be written row
    // by row from the top, as the loops below do.
    lxw_workbook_options options{LXW_TRUE, const_cast<char *>(tmpDir.constData()), LXW_FALSE};
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    // The header cells hold a station name and a caption on separate lines, so the row is made
    // taller before the data rows begin.
    worksheet_set_row(sheet, 0, 28, nullptr);
    for (size_t column = 0; column < cells.widths.size(); ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), cells.widths[column], nullptr);
    for (size_t column = 0; column < cells.header.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), cells.header[column].c_str(), nullptr);
    const size_t columns = cells.header.size() - 1;
    // Row 0 and column 0 of the sheet hold the headers and times, so data moves by one each way:
    // with 400 columns, row 2 and column 5 take values[805] and land in sheet row 3, column 6.
    for (size_t row = 0; row < cells.keys.size(); ++row) {
        worksheet_write_string(sheet, lxw_row_t(row + 1), 0, cells.keys[row].c_str(), nullptr);
        for (size_t column = 0; column < columns; ++column)
            worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column + 1), cells.values[row * columns + column],
                                   nullptr);
    }
    // Closing is what assembles and writes the workbook, so this result tells whether the file was
    // saved. It also frees the workbook and its sheets.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

bool rawCsv(const RawCells &cells, const QString &path)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    // The stream uses this 1 MiB buffer until fclose, so it must outlive the file, and it has to
    // be set before the first write.
    std::vector<char> buffer(1 << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    // The first column is written bare, and the others as a comma, a space and a quoted value. The
    // quotes also keep the line break inside a header cell from ending the record.
    std::fputs(cells.header[0].c_str(), file);
    for (size_t column = 1; column < cells.header.size(); ++column) {
        std::fputs(", \"", file);
        std::fputs(cells.header[column].c_str(), file);
        std::fputc('"', file);
    }
    const size_t columns = cells.header.size() - 1;
    for (size_t row = 0; row < cells.keys.size(); ++row) {
        // The line break comes before each row, so the file ends without one.
        std::fputc('\n', file);
        std::fputs(cells.keys[row].c_str(), file);
        for (size_t column = 0; column < columns; ++column) {
            const size_t index = row * columns + column;
            // The shortest form, as Qt writes it for numbers of this size.
            char text[32];
            // std::to_chars adds no terminating zero, so the text is written by length from the
            // end pointer.
            const std::to_chars_result end = cells.noData[index]
                ? std::to_chars(text, text + sizeof text, 0)
                : std::to_chars(text, text + sizeof text, cells.values[index]);
            std::fputs(", \"", file);
            std::fwrite(text, 1, size_t(end.ptr - text), file);
            std::fputc('"', file);
        }
    }
    // Closing flushes the rest of the buffer, so a late write error, such as a full disk, shows up
    // here.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false\ndefault.debug=false"));
    QTemporaryDir home;
    // Set before the profile objects are created, so that a data path they look up through Qt on
    // Linux falls in the temporary directory. That directory is declared before them and so is
    // removed after they are destroyed.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QTemporaryDir out;

    ProfilesManager profiles(QStringLiteral("bench"));
    ProfileDatabase database(profiles);
    // One request serves both whole-job figures, with only its format and file changed between
    // them. The same dates and interval also drive the separate reads and the table grid.
    StatisticsExportRequest request;
    request.kind = StatisticsExportRequest::AveragePower;
    request.from = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
    request.to = QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    request.byPhases = true;
    request.intervalSecs = 3600;
    for (int station = 0; station < kStations; ++station) {
        Station record;
        record.name = QStringLiteral("Станция %1").arg(station + 1, 3, 10, QLatin1Char('0'));
        record.phone = phoneOf(station);
        record.password = QStringLiteral("1");
        database.addStation(record);
        // The order of this list becomes the order of series below and of the columns in both
        // outputs.
        request.stations.append({record.name, record.phone});
        request.filter.append(record.phone);
    }
    seed(database.path());

    // The reads alone, kept for the figures without them.
    std::vector<QList<StatisticsPoint>> series;
    // Runs for a single round, since the work appends to series and a second pass would store each
    // station twice.
    const Figure reads = measure([&] {
        for (const ExportedStation &station : request.stations)
            series.push_back(database.getPowerStatistics(station.phone, request.from.date().startOfDay(),
                                                         request.to.date().endOfDay(), request.intervalSecs));
    });
    print("reads of 100 hourly power series", reads, nullptr, nullptr);

    const RawCells cells = rawCells(request.stations, series);
    // Builds a new table on each call, so the grid, the filling and the saving are all timed, but
    // not the reads. The range and interval must be those used for the reads, so that the points
    // fit the grid.
    const auto fillAndSave = [&](SpreadsheetExport::FileFormat format, const QString &path) {
        const QDateTime from = request.from.date().startOfDay();
        const QDateTime to = request.to.date().endOfDay();
        StatisticsExportJobs::PowerTable table(request.stations, PIRUNDatabase::powerGrid(from, to, request.intervalSecs),
                                               true, request.intervalSecs);
        for (qsizetype station = 0; station < request.stations.size(); ++station)
            table.add(request.stations.at(station).phone, series[size_t(station)]);
        const bool saved = format == SpreadsheetExport::Csv ? SpreadsheetWriters::writeCsv(table, path)
                                                            : SpreadsheetWriters::writeXlsx(table, path);
        if (!saved)
            std::printf("save failed: %s\n", qPrintable(path));
    };

    const QString rawCsvPath = out.filePath(QStringLiteral("raw.csv"));
    const QString csvPath = out.filePath(QStringLiteral("table.csv"));
    const Figure rawCsvFigure = measure([&] { rawCsv(cells, rawCsvPath); }, kRounds);
    print("raw buffered CSV writes", rawCsvFigure, nullptr, nullptr);
    const Figure csv = measure([&] { fillAndSave(SpreadsheetExport::Csv, csvPath); }, kRounds);
    print("CSV fill + save (target ratio <= 2)", csv, &rawCsvFigure, "raw CSV writes");
    request.format = SpreadsheetExport::Csv;
    request.fileUrl = QUrl::fromLocalFile(out.filePath(QStringLiteral("job.csv")));
    // Run once, with its own database reads. The ratio still divides by the raw writing alone, so
    // read time raises it above what the saving itself costs.
    const Figure csvJob = measure([&] { StatisticsExportJobs::run(request, database); });
    print("CSV whole job with reads", csvJob, &rawCsvFigure, "raw CSV writes");
    // Opened only after all three writers have finished and closed their files. The raw bytes are
    // kept because they are compared twice, with the filled table first and the whole job's file
    // second.
    QFile a(rawCsvPath), b(csvPath), c(out.filePath(QStringLiteral("job.csv")));
    a.open(QIODevice::ReadOnly), b.open(QIODevice::ReadOnly), c.open(QIODevice::ReadOnly);
    const QByteArray rawBytes = a.readAll();
    std::printf("CSV bytes equal to the raw writer's: %s (%.0f MiB)\n",
                rawBytes == b.readAll() && rawBytes == c.readAll() ? "yes" : "NO", rawBytes.size() / 1048576.0);

    // The raw workbook is written from the same prepared cells as the raw CSV, so the conversion
    // done by rawCells is outside both reference times.
    const Figure rawXlsxFigure = measure([&] { rawXlsx(cells, out.filePath(QStringLiteral("raw.xlsx"))); }, kRounds);
    print("raw libxlsxwriter calls", rawXlsxFigure, nullptr, nullptr);
    const Figure xlsx = measure([&] { fillAndSave(SpreadsheetExport::Xlsx, out.filePath(QStringLiteral("table.xlsx"))); }, kRounds);
    print("XLSX fill + save (target ratio <= 2)", xlsx, &rawXlsxFigure, "raw libxlsxwriter");
    // The request is switched over before the job runs; the CSV job above has already finished
    // with it.
    request.format = SpreadsheetExport::Xlsx;
    request.fileUrl = QUrl::fromLocalFile(out.filePath(QStringLiteral("job.xlsx")));
    const Figure xlsxJob = measure([&] { StatisticsExportJobs::run(request, database); });
    print("XLSX whole job with reads", xlsxJob, &rawXlsxFigure, "raw libxlsxwriter");
    return 0;
}
