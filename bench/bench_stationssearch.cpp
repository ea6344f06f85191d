// A keystroke in the stations page's search at 50,000 stations: the page's filter model (the
// text filter over the phone and name roles) over the real stations list, against a SQLite LIKE
// over the same names and phones in the same process. The text is typed, shortened and typed
// again as an operator would; the figure is the median keystroke against the median LIKE over
// the same texts. The first keystroke, which folds every station's texts once, is shown apart.
#include "BenchFigures.h"
#include "BenchProcess.h"
#include "ProfileGenerator.h"

#include "core/RuntimePermissionsManager.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "qml/SortFilterProxyModel/SortFilterProxyModel.h"
#include "qml/SortFilterProxyModel/TextSearchFilter.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStations = 50000;

// The rows of a LIKE over names and phones, read to the end.
int likeRows(sqlite3 *db, const QString &text)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM Stations WHERE phone_number LIKE ?1 OR name LIKE ?1", -1, &statement,
                           nullptr) != SQLITE_OK)
        return -1;
    const QByteArray pattern = (QLatin1Char('%') + text + QLatin1Char('%')).toUtf8();
    sqlite3_bind_text(statement, 1, pattern.constData(), -1, SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    prepareLikeTheProgram(data);
    QGuiApplication app(argc, argv);
    quietLikeTheProgram();

    RuntimePermissionsManager permissions;
    ProfilesManager profiles(QStringLiteral("search"), nullptr);
    ProfileDatabase database(profiles);
    PIRUNSettings settings(profiles, nullptr);
    settings.setLoraEnabled(false);
    if (!TestSupport::ProfileGenerator::fill(database, kStations)) {
        std::fprintf(stderr, "could not generate the stations\n");
        return 1;
    }
    PIRUNLogListModel logModel(database, nullptr);
    ModemManager modemManager(&permissions, &settings, true, nullptr);
    StationsListModel list(permissions, database, settings, modemManager, logModel, profiles);

    // As the stations page declares it.
    qqsfpm::QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&list);
    auto *search = new qqsfpm::TextSearchFilter(&proxy);
    search->setRoleNames({QStringLiteral("phone"), QStringLiteral("name")});
    proxy.appendFilter(search);

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database.path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return 1;

    const QStringList texts{"4",     "49",    "499",   "4991",  "499",   "49",       "4",         "",
                            "+",     "+7",    "+79",   "+790",  "+7900", "+79000",   "+790001",   "+7900012",
                            "+79000", "Ст",   "Стан",  "Станция 3", "Станция 31", "Станция 3", "Станция", ""};
    std::vector<double> keystrokes;
    std::vector<double> likes;
    double first = 0;
    QElapsedTimer timer;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        timer.restart();
        search->setText(texts.at(i));
        const int shown = proxy.rowCount();
        const double keystroke = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const int liked = likeRows(db, texts.at(i));
        likes.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (i == 0)
            first = keystroke;
        else
            keystrokes.push_back(keystroke);
        // LIKE folds ASCII letters only; digits and "+" find the same rows.
        if (!texts.at(i).contains(QStringLiteral("Ст")) && shown != liked) {
            std::fprintf(stderr, "\"%s\": the search shows %d stations, LIKE finds %d\n", qPrintable(texts.at(i)),
                         shown, liked);
            return 1;
        }
    }
    sqlite3_close(db);

    const double like = median(likes);
    printFigure("first search keystroke, 50000 stations (folds every station's phone and name once)", first, "ms",
                like, "median SQLite LIKE over the same names and phones");
    printTargetFigure("search keystroke, 50000 stations, median", median(keystrokes), "ms", median(keystrokes) / like,
                      "median SQLite LIKE over the same names and phones", 2.0);
    return 0;
}
