/*
 * Exercises StationsListModel against a real database, settings, profiles and log model. The list
 * loads its stations when it is made, so the tests store records first and call makeList
 * afterwards. Requests to stations end up in the shared call log of RecordingStationSync, which
 * tests clear before counting. Import chunks, row announcements, log entries and queued writes
 * need the event loop, so many checks wait with a timeout, while others deliberately look before
 * the loop has run.
 */
#include "RecordingStationSync.h"
#include "SqliteProbe.h"
#include "StationFixture.h"

#include "stations/StationImport.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNLogListModel.h"

#include <QAbstractItemModelTester>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;

// The stations list: loading order, moves, import, removal, refreshes and the modem summary.
class TestStationsListModel : public QObject
{
    Q_OBJECT

private:
    // The list is made on request and held by the test, not by the fixture, so stations can be
    // stored before it loads. The tester stays with the fixture and outlives the list.
    struct ListFixture : StationFixture
    {
        std::unique_ptr<StationsListModel> makeList()
        {
            auto list = std::make_unique<StationsListModel>(permissions, database, settings, modemManager, logModel,
                                                            profiles, nullptr);
            tester = std::make_unique<QAbstractItemModelTester>(
                list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            return list;
        }
        std::unique_ptr<QAbstractItemModelTester> tester;
    };

    // Reads the rows through data(), as a view would, and not through the list's own phones().
    static QStringList phones(const StationsListModel &list)
    {
        QStringList result;
        for (int row = 0; row < list.rowCount(); ++row)
            result.append(list.data(list.index(row), StationsListModel::PhoneRole).toString());
        return result;
    }

    // The call log is shared by all stations, so this counts the status requests of every one of
    // them since the log was last cleared.
    static QStringList statusRequests()
    {
        return RecordingStationSync::calls().filter(QStringLiteral("requestStatus"));
    }

private slots:
    void storedOrder()
    {
        ListFixture fixture;
        for (const QString &phone : QStringList{"A", "B", "C"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        // Only B and A are given a place. C has none and must come after the placed ones.
        fixture.database.setStationsSortOrder({{"B", 0}, {"A", 1}});
        auto list = fixture.makeList();
        QCOMPARE(phones(*list), (QStringList{"B", "A", "C"}));
        QCOMPARE(list->roleNames().value(StationsListModel::ObjectRole), QByteArray("object"));
        QCOMPARE(list->data(list->index(0), StationsListModel::NameRole).toString(), QStringLiteral("Station B"));
        // Three rows end at index 2, so row 3 must give an invalid value.
        QVERIFY(!list->data(list->index(3), StationsListModel::NameRole).isValid());
        QCOMPARE(list->getDummyStation()->parent(), list.get());
    }

    void moves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // The target is the row where the station ends up, not the gap it is dropped into: A moved
        // from 0 to 2 has B and C before it.
        QTest::newRow("down") << 0 << 2 << QStringList{"B", "C", "A", "D"};
        QTest::newRow("up") << 3 << 1 << QStringList{"A", "D", "B", "C"};
        QTest::newRow("same") << 1 << 1 << QStringList{"A", "B", "C", "D"};
        // With four rows, 4 is one past the end. Such a move is refused as a whole, not cut down
        // to the last row.
        QTest::newRow("outside") << 0 << 4 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("negative") << -1 << 2 << QStringList{"A", "B", "C", "D"};
    }

    void moves()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        ListFixture fixture;
        for (const QString &phone : QStringList{"A", "B", "C", "D"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        auto list = fixture.makeList();
        list->moveStation(from, to);
        QCOMPARE(phones(*list), expected);
        // Moving a row onto itself counts as no move, just like the refused ones.
        const bool moved = expected != QStringList{"A", "B", "C", "D"};
        // A real move numbers all the stations by their rows, 0 to 3. Without one nothing may be
        // written, and the order of every station reads -1.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(fixture.database.getStationSortOrder(expected.at(i)), moved ? i : -1);
        // Reloading gives the stored order back.
        list->repopulateFromDb();
        QCOMPARE(phones(*list), expected);
    }

    // A station list file of `count` GSM stations "Шкаф 0", "Шкаф 1", ... followed by `more`.
    static bool writeStationList(QTemporaryFile &file, int count, const QByteArray &more = {})
    {
        if (!file.open())
            return false;
        // The index is padded to seven digits, so station 5 gets +79000000005 and no two lines
        // share a number.
        for (int i = 0; i < count; ++i)
            file.write(QStringLiteral("gsm;+7900%1;1;Шкаф %2\n").arg(i, 7, 10, QLatin1Char('0')).arg(i).toUtf8());
        file.write(more);
        // Closing writes the buffered lines out before the import opens the file by name; the
        // temporary file itself stays until the object is destroyed.
        file.close();
        return true;
    }

    // The arguments of the one importEnded this spy saw, waiting for it.
    static QVariantList endOf(QSignalSpy &ended)
    {
        // The end may already have come, and wait() only notices signals sent after it is called,
        // so the spy is looked at first.
        if (ended.isEmpty() && !ended.wait(30000))
            return {QStringLiteral("no end")};
        // The text stands where the tests expect numbers, so a missing or repeated end fails the
        // comparison and tells why.
        return ended.size() == 1 ? ended.first() : QVariantList{QStringLiteral("ended twice")};
    }

    // Runs an import to its end; the arguments of importEnded.
    static QVariantList imported(StationsListModel &list, const QString &path)
    {
        // The spy is set up before the import starts, so an early end is not missed. An import
        // that does not start gives an empty list.
        QSignalSpy ended(&list, &StationsListModel::importEnded);
        if (!list.importFromFile(QUrl::fromLocalFile(path)))
            return {};
        return endOf(ended);
    }

    // Starts an import and runs the event loop until its first chunk is stored, and no further.
    static bool startImport(StationsListModel &list, const QString &path)
    {
        if (!list.importFromFile(QUrl::fromLocalFile(path)))
            return false;
        QEventLoop loop;
        // The loop is the context of the connection, so the connection ends with it and later
        // progress signals don't reach the destroyed local.
        connect(&list, &StationsListModel::importProgressChanged, &loop, [&list, &loop] {
            // Progress is also announced when the import starts, with nothing stored yet; that
            // signal must not end the wait.
            if (list.importProcessed() > 0)
                loop.quit();
        });
        // Ends the wait if no chunk is ever stored; the check below then returns false.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // True only when the import was caught in the middle, with something stored and something
        // left. The tests that cut an import short rely on this.
        return list.importing() && list.importProcessed() > 0 && list.importProcessed() < list.importTotal();
    }

    // The storage refuses every new station from now on, as a full disk would.
    static bool refuseNewStations(const QString &databasePath)
    {
        // The trigger becomes part of the database itself, so it also stops inserts made through
        // the connection the list writes with.
        TestSupport::SqliteProbe probe(databasePath);
        return probe.exec(QStringLiteral("CREATE TRIGGER refuse_new_stations BEFORE INSERT ON Stations BEGIN "
                                         "SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }

    void importFile()
    {
        ListFixture fixture;
        QVERIFY(fixture.database.addStation(StationFixture::record(QStringLiteral("+79009998877"))));
        auto list = fixture.makeList();
        QTemporaryFile file;
        QVERIFY(file.open());
        // The first three lines are stored: blanks around the fields, the case of the type, an
        // unknown type (taken as GSM) and an extra field do no harm. The lines with three fields,
        // with a blank address and with nothing at all are passed over. The last four repeat a
        // cabinet already known, two of them only once blanks, brackets and hyphens are
        // disregarded.
        file.write(" LoRa ; 00 30 ; 1111 ; Радио \r\n"
                   "gsm;+79001112233;2222;Школа\r\n"
                   "x;+79004445566;3333;Other type;extra field\n"
                   "gsm;+79007778899;4444\n"
                   "gsm;   ;5555;Blank address\n"
                   "\n"
                   "gsm;+79001112233;6666;Duplicate\n"
                   "gsm;+7 900 111-22-33;7777;The same number written otherwise\n"
                   "lora;0030;8888;The same radio address\n"
                   "gsm;+7 (900) 999-88-77;9999;A stored station's number\n");
        file.close();
        // One expected warning for each of the four repeated addresses. QTest fails the test if an
        // expected message does not come, so the number of these calls is a check too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        // Of the ten lines, seven have a type, an address and the other needed fields; four of
        // those are repeats, which leaves 3 stored of 7. The final false says that the storage
        // refused nothing.
        QCOMPARE(imported(*list, file.fileName()), (QVariantList{3, 7, false}));
        // An address is stored as it was written, "00 30" with its blank, though it is compared
        // without it. Imported stations follow the one already there.
        QCOMPARE(phones(*list), (QStringList{"+79009998877", "00 30", "+79001112233", "+79004445566"}));
        const auto &stations = list->stationObjects();
        QCOMPARE(stations.at(1)->modemType(), StationEnums::Type::LoRa);
        QCOMPARE(stations.at(1)->name(), QStringLiteral("Радио"));
        QCOMPARE(stations.at(1)->password(), QStringLiteral("1111"));
        QCOMPARE(stations.at(2)->name(), QStringLiteral("Школа"));
        QCOMPARE(stations.at(3)->modemType(), StationEnums::Type::GSM);
        QCOMPARE(fixture.database.getStations().size(), 4);

        // Every station present already: nothing added, and nothing failed.
        for (int i = 0; i < 7; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        // The three stations stored by the first run are repeats as well now, so all seven usable
        // lines draw a warning.
        QCOMPARE(imported(*list, file.fileName()), (QVariantList{0, 7, false}));
        QCOMPARE(list->rowCount(), 4);
        // No file: nothing starts.
        QVERIFY(!list->importFromFile(QUrl::fromLocalFile(file.fileName() + QStringLiteral(".missing"))));

        // A file far larger than any station list is refused unread.
        QTemporaryFile huge;
        QVERIFY(huge.open());
        huge.write("gsm;+79990000000;1;Big\n");
        // One byte over the limit, while the first line is a valid station, so only the size can
        // be the reason for the refusal.
        QVERIFY(huge.resize(StationImport::kMaxFileSize + 1));
        huge.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Station import: .* is too large")));
        QVERIFY(!list->importFromFile(QUrl::fromLocalFile(huge.fileName())));
        QCOMPARE(fixture.database.getStations().size(), 4);
    }

    // A long list goes in chunks with the event loop running between them; when the storage
    // refuses a chunk the import stops there, tells how many were stored and logs an error.
    void importStopsWhenTheStorageRefuses()
    {
        ListFixture fixture;
        auto list = fixture.makeList();
        int calls = 0;
        int written = 0;
        // Stands between the list and the database: it passes chunks on and adds up their sizes,
        // but answers the third call with no value, which is how a writer reports that the storage
        // refused.
        list->setStationsWriter([&](const QList<Station> &stations) -> std::optional<QList<bool>> {
            if (++calls == 3)
                return std::nullopt;
            written += int(stations.size());
            return fixture.database.addStations(stations);
        });
        QTemporaryFile file;
        QVERIFY(writeStationList(file, 2000));
        int turns = 0;
        // A timer with interval 0 fires whenever the event loop is free, so its count shows
        // whether the loop ran during the import.
        QTimer turn;
        connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
        turn.start(0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Station import: \\d+ of 2000 stations stored"));
        const QVariantList ended = imported(*list, file.fileName());
        // No further chunk may be offered after the refused one.
        QCOMPARE(calls, 3);
        QVERIFY(written > 0 && written < 2000);
        // The first two chunks stay stored and are the number reported; the final true marks the
        // refusal.
        QCOMPARE(ended, (QVariantList{written, 2000, true}));
        QVERIFY2(turns >= 2, "the event loop ran between the chunks");
        QCOMPARE(list->rowCount(), written);
        QCOMPARE(fixture.database.getStations().size(), written);
        const QString told = QStringLiteral("записано %1 из 2000").arg(written);
        // Looks for an entry of type error that holds the stored count. The entry reaches the log
        // model later than importEnded, so the search is repeated until it succeeds or times out.
        const auto logged = [&fixture, &told] {
            for (int row = 0; row < fixture.logModel.rowCount(); ++row) {
                const QModelIndex entry = fixture.logModel.index(row);
                if (entry.data(PIRUNLogListModel::TypeRole).toString() == QStringLiteral("error")
                    && entry.data(PIRUNLogListModel::MessageRole).toString().contains(told))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged(), 10000);
    }

    // A chunk is sized by the time the last one took: a slow storage gets small chunks, and
    // every station is still stored, in the file's order.
    void slowStorageGetsSmallChunks()
    {
        ListFixture fixture;
        auto list = fixture.makeList();
        QList<qsizetype> chunks;
        // The pause falls inside the writer, so the list measures it as storage time: 50 stations
        // take at least 100 ms, which has to make the next chunk smaller.
        list->setStationsWriter([&](const QList<Station> &stations) -> std::optional<QList<bool>> {
            chunks.append(stations.size());
            // At least 2 ms per station, however fast the machine.
            QThread::usleep(2000 * quint64(stations.size()));
            return fixture.database.addStations(stations);
        });
        QTemporaryFile file;
        QVERIFY(writeStationList(file, 300));
        QSignalSpy progress(list.get(), &StationsListModel::importProgressChanged);
        QCOMPARE(imported(*list, file.fileName()), (QVariantList{300, 300, false}));
        // With fewer chunks the size check below would have next to nothing to look at, as it
        // leaves out the first one.
        QVERIFY(chunks.size() > 2);
        // The page hears of the progress once a chunk, and as the import starts and ends.
        QCOMPARE(progress.size(), chunks.size() + 2);
        QVERIFY(!list->importing());
        // 2 ms a station leaves room for no more than 20 stations in a chunk after the first.
        for (qsizetype i = 1; i < chunks.size(); ++i)
            QVERIFY2(chunks.at(i) <= 20, qPrintable(QString::number(chunks.at(i))));
        QCOMPARE(list->rowCount(), 300);
        QCOMPARE(list->data(list->index(299), StationsListModel::NameRole).toString(), QStringLiteral("Шкаф 299"));
    }

    // An import that has started is stored to its end, into the profile it was read for, when
    // the profile is switched or the list goes away in the middle of it; when the storage
    // refuses the rest, how many of how many were stored is told.
    void importCutShortIsFinished_data()
    {
        // The refuse column makes the storage fail after the first part has been stored, not from
        // the start.
        QTest::addColumn<bool>("switchProfile");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("profile switch") << true << false;
        QTest::newRow("list destroyed") << false << false;
        QTest::newRow("profile switch, storage refuses") << true << true;
        QTest::newRow("list destroyed, storage refuses") << false << true;
    }

    void importCutShortIsFinished()
    {
        QFETCH(bool, switchProfile);
        QFETCH(bool, refuse);
        constexpr int lines = 3000;
        ListFixture fixture;
        // Remembered because the test switches away and has to come back to count what was stored
        // here.
        const QString meantFor = fixture.profiles.currentProfile();
        auto list = fixture.makeList();
        QTemporaryFile file;
        QVERIFY(writeStationList(file, lines));
        // The end is expected during the profile switch or inside the list's destructor, so the
        // spy must be there beforehand; its record can still be read after the list is gone.
        QSignalSpy ended(list.get(), &StationsListModel::importEnded);
        QVERIFY(startImport(*list, file.fileName()));
        QCOMPARE(list->importTotal(), lines);
        // The event loop does not run between here and the interruption, so no chunk can be stored
        // in between and this number stays exact.
        const int storedBefore = list->importProcessed();
        if (refuse) {
            // The trigger goes into the database of the profile being imported into, before
            // anything is switched or destroyed.
            QVERIFY(refuseNewStations(fixture.database.path()));
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("Station import: %1 of %2 stations stored, the storage "
                                                           "refused the rest")
                                                .arg(storedBefore)
                                                .arg(lines)));
        }
        if (switchProfile) {
            // The switch itself has to finish the import: straight after it, without a turn of the
            // event loop, the list is idle and shows the empty other profile.
            fixture.profiles.setCurrentProfile(QStringLiteral("other"));
            QCOMPARE(list->rowCount(), 0);
            QVERIFY(!list->importing());
            QCOMPARE(fixture.database.getStations().size(), 0);
        } else {
            list.reset();
        }
        // If the storage refuses, only the part stored before the interruption counts; otherwise
        // all 3000 lines must be there.
        const int stored = refuse ? storedBefore : lines;
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first(), (QVariantList{stored, lines, refuse}));
        // Nothing more is stored afterwards.
        QTest::qWait(100);
        // The other profile must have received neither stations nor the message about the stored
        // count.
        if (switchProfile) {
            QCOMPARE(fixture.database.getStations().size(), 0);
            QVERIFY(fixture.logLines().filter(QStringLiteral("записано")).isEmpty());
            fixture.profiles.setCurrentProfile(meantFor);
            QCOMPARE(list->rowCount(), stored);
        }
        // After the switch back, or with the list gone and the profile never changed, the database
        // is again the one the import was meant for.
        QCOMPARE(fixture.database.getStations().size(), stored);
        if (refuse) {
            // The error entry is in the log of the profile the import was meant for.
            const QString told = QStringLiteral("записано %1 из %2").arg(stored).arg(lines);
            QTRY_COMPARE_WITH_TIMEOUT(fixture.logLines().filter(told).size(), 1, 10000);
        }
    }

    // The rest of an import refuses the addresses the list's stations have now, whatever was
    // added, renumbered or removed since it started, compared as the cabinet reads them.
    void importFollowsAddressesChangedMeanwhile()
    {
        ListFixture fixture;
        QVERIFY(fixture.database.addStation(StationFixture::record(QStringLiteral("+79002223344"))));
        QVERIFY(fixture.database.addStation(StationFixture::record(QStringLiteral("+79003334455"))));
        auto list = fixture.makeList();
        QTemporaryFile file;
        // The four special lines stand after a thousand ordinary ones, so they are still to come
        // when the first chunk is stored and the test changes the list.
        QVERIFY(writeStationList(file, 1000,
                                 "gsm;+7 900 111-22-33;1;Номер добавленного вручную\n"
                                 "gsm;+7 900 222-33-44;1;Номер удаленного\n"
                                 "gsm;+7 900 333-44-55;1;Прежний номер\n"
                                 "gsm;+7 900 555-66-77;1;Новый номер\n"));
        QSignalSpy ended(list.get(), &StationsListModel::importEnded);
        QVERIFY(startImport(*list, file.fileName()));
        // Three changes in the middle of the import: the first takes the number of the first
        // special line, the second frees that of the second, and the renumbering frees the third
        // and takes the fourth.
        QVERIFY(list->addStation(QStringLiteral("Вручную"), QStringLiteral("+79001112233"), QStringLiteral("1"), 0));
        QVERIFY(list->removeStationByPhone(QStringLiteral("+79002223344")));
        QVERIFY(list->getStationObject(QStringLiteral("+79003334455"))->setPhone(QStringLiteral("+79005556677")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"\\+7 900 111-22-33\" names a stored station"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"\\+7 900 555-66-77\" names a stored station"));
        // Two of the four special lines are refused, so 1000 + 2 of 1004 are stored.
        QCOMPARE(endOf(ended), (QVariantList{1002, 1004, false}));
        QStringList stored;
        for (const Station &station : fixture.database.getStations())
            stored.append(station.phone);
        // The same total for another reason: 1002 imported, one added by hand and one renumbered;
        // the removed station is gone.
        QCOMPARE(stored.size(), 1000 + 4);
        QVERIFY(stored.contains(QStringLiteral("+7 900 222-33-44")));
        QVERIFY(stored.contains(QStringLiteral("+7 900 333-44-55")));
        QVERIFY(!stored.contains(QStringLiteral("+7 900 111-22-33")));
        QVERIFY(!stored.contains(QStringLiteral("+7 900 555-66-77")));
        // The rows also have to stand in the order in which the database returns the stations.
        QCOMPARE(phones(*list), stored);
    }

    void addAndRemove()
    {
        ListFixture fixture;
        auto list = fixture.makeList();
        QVERIFY(list->addStation(QStringLiteral("Один"), QStringLiteral("+7901"), QStringLiteral("1"), 0));
        QVERIFY(list->addStation(QStringLiteral("Два"), QStringLiteral("+7902"), QStringLiteral("2"),
                                 StationEnums::Type::LoRa));
        // The phone decides, not the name: a second station with a known number is refused and
        // adds no row.
        QVERIFY(!list->addStation(QStringLiteral("Дубль"), QStringLiteral("+7901"), QString(), 0));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->indexByPhone(QStringLiteral("+7902")), 1);
        // The repeated phone and the unknown "x" are left out, so four names give two objects.
        QCOMPARE(list->getStationObjects({"+7902", "+7901", "+7901", "x"}).size(), 2);
        // The objects come in list order, whatever the order of the argument.
        QCOMPARE(list->getStationObjects({"+7902", "+7901"}).at(0).value<StationObject *>()->phone(),
                 QStringLiteral("+7901"));
        QVERIFY(list->removeStationByPhone(QStringLiteral("+7901")));
        QVERIFY(!list->removeStationByPhone(QStringLiteral("+7901")));
        QCOMPARE(phones(*list), QStringList{"+7902"});
        QCOMPARE(fixture.database.getStations().size(), 1);
        // A row outside the list is refused.
        QVERIFY(!list->removeStation(5));
    }

    // Every phone, the enabled ones only and those of some rows, in list order; the number of
    // enabled stations as stations change their state, come and go.
    void phoneLists()
    {
        ListFixture fixture;
        for (const QString &phone : QStringList{"+7901", "+7902", "+7903"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        // Only +7903 has a place, so the rows are +7903, +7901, +7902.
        fixture.database.setStationsSortOrder({{"+7903", 0}});
        auto list = fixture.makeList();
        QCOMPARE(list->enabledCount(), 3);
        // A station without a modem type counts as not enabled but stays in the list. Row 1 is
        // +7901.
        list->stationObjects().at(1)->setModemType(StationEnums::Type::None);
        QCOMPARE(list->phones(), (QStringList{"+7903", "+7901", "+7902"}));
        QCOMPARE(list->enabledPhones(), (QStringList{"+7903", "+7902"}));
        QCOMPARE(list->enabledCount(), 2);
        // Both ends of the range are included. Ends outside the list are cut to it, so -3 to 0
        // gives row 0 alone, and a range that runs backwards gives nothing.
        QCOMPARE(list->phonesOfRows(1, 2), (QStringList{"+7901", "+7902"}));
        QCOMPARE(list->phonesOfRows(-3, 0), QStringList{"+7903"});
        QCOMPARE(list->phonesOfRows(2, 9), QStringList{"+7902"});
        QCOMPARE(list->phonesOfRows(2, 1), QStringList());

        // The count must follow the kind of station removed: +7903 was enabled, so 2 becomes 1,
        // while +7901 was already off and leaves it at 1.
        QVERIFY(list->removeStationByPhone(QStringLiteral("+7903")));
        QCOMPARE(list->enabledCount(), 1);
        QVERIFY(list->removeStationByPhone(QStringLiteral("+7901")));
        QCOMPARE(list->enabledCount(), 1);
        QVERIFY(list->addStation(QStringLiteral("Четыре"), QStringLiteral("+7904"), QStringLiteral("4"), 0));
        QCOMPARE(list->enabledCount(), 2);
        // Row 0 is now +7902, the only station left from the start; turning it off and on again
        // takes the count to 1 and back to 2.
        list->stationObjects().at(0)->setModemType(StationEnums::Type::None);
        QCOMPARE(list->enabledCount(), 1);
        list->stationObjects().at(0)->setModemType(StationEnums::Type::GSM);
        QCOMPARE(list->enabledCount(), 2);
        list->repopulateFromDb();
        // After a reload the count is made anew, so it is compared with the list of enabled phones
        // and not with a fixed number.
        QCOMPARE(list->enabledCount(), int(list->enabledPhones().size()));
    }

    void refreshStations()
    {
        ListFixture fixture;
        for (const QString &phone : QStringList{"+7901", "+7902", "+7903"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        auto list = fixture.makeList();
        QSignalSpy started(list.get(), &StationsListModel::stationRefreshStarted);
        RecordingStationSync::calls().clear();
        // With no kind of refresh chosen nothing is asked of the stations, yet the start is still
        // announced, with the phones in list order and not in that of the call.
        list->refreshStations({"+7903", "+7901"}, StationsListModel::RefreshNone);
        QCOMPARE(RecordingStationSync::calls(), QStringList());
        QCOMPARE(started.takeFirst().at(0).toStringList(), (QStringList{"+7901", "+7903"}));
        // The flags can be combined; the requests go out as status, config, schedule, whatever the
        // order in which the flags are written.
        list->refreshStations({"+7902"}, StationsListModel::RefreshStatus | StationsListModel::RefreshSchedule
                                             | StationsListModel::RefreshConfig);
        QCOMPARE(RecordingStationSync::calls(), (QStringList{"requestStatus", "requestConfig", "requestSchedule 0"}));
        started.clear();
        // An unknown phone still brings the announcement, with an empty list.
        list->refreshStations({"nobody"}, StationsListModel::RefreshStatus);
        QCOMPARE(started.takeFirst().at(0).toStringList(), QStringList());
    }

    void startupRefreshOncePerRun()
    {
        ListFixture fixture;
        // Has to be on before the list is made, since the refresh is expected without the test
        // asking for it.
        fixture.settings.setRefreshStatusOnStartup(true);
        for (const QString &phone : QStringList{"+7901", "+7902"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        RecordingStationSync::calls().clear();
        auto list = fixture.makeList();
        QVERIFY(list->modemAvailable());
        // One request for each of the two stations.
        QTRY_COMPARE_WITH_TIMEOUT(statusRequests().size(), 2, 10000);
        // Both the direct call and the news of an available modem could start the refresh again;
        // neither may add a request.
        list->startStartupRefresh();
        emit fixture.modemManager.availableChanged();
        QCoreApplication::sendPostedEvents(); // the list hears of it through a queued connection
        QCOMPARE(statusRequests().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(
            fixture.logLines().count(QStringLiteral("Автоматическое обновление состояния при старте программы")), 2, 10000);
    }

    void modemSummary()
    {
        ListFixture fixture;
        // Turned off before the list is made, so that the first summary names the GSM modem alone.
        fixture.settings.setLoraEnabled(false);
        auto list = fixture.makeList();
        QCOMPARE(list->modemName(), QStringLiteral("Debug Modem"));
        QVERIFY(list->modemAvailable());
        fixture.settings.setLoraEnabled(true);
        // The names of both modems are joined with "; ". Here they are equal, so the repetition is
        // what shows that the second one has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(list->modemName(), QStringLiteral("Debug Modem; Debug Modem"), 10000);
        fixture.settings.setGsmEnabled(false);
        fixture.settings.setLoraEnabled(false);
        QTRY_VERIFY_WITH_TIMEOUT(!list->modemAvailable(), 10000);
        QCOMPARE(list->modemName(), QStringLiteral("None"));
        const QVariantMap summary = list->modemStatus().toMap();
        QCOMPARE(summary.value(QStringLiteral("queue")).toList().size(), 0);
        QCOMPARE(summary.value(QStringLiteral("omittedCount")).toInt(), 0);
    }

    void averagesAndFocus()
    {
        ListFixture fixture;
        Station a = StationFixture::record(QStringLiteral("A"));
        a.coordinates = Station::Coordinates(50.0, 30.0);
        Station b = StationFixture::record(QStringLiteral("B"));
        b.coordinates = Station::Coordinates(52.0, 40.0);
        // Coordinates of 0, 0 count as no place. The averages are therefore (50 + 52) / 2 = 51 and
        // (30 + 40) / 2 = 35; with this station included the latitude would be 34.
        Station zero = StationFixture::record(QStringLiteral("Z"));
        zero.coordinates = Station::Coordinates(0.0, 0.0);
        for (const Station &s : {a, b, zero})
            QVERIFY(fixture.database.addStation(s));
        auto list = fixture.makeList();
        QCOMPARE(list->averageLatitude(), 51.0);
        QCOMPARE(list->averageLongitude(), 35.0);
        const QGeoRectangle region = list->focusRegion().value<QGeoRectangle>();
        // The top left corner takes the greatest latitude and the least longitude, 52 and 30, so
        // it is the place of neither station.
        QCOMPARE(region.topLeft(), QGeoCoordinate(52.0, 30.0));
        QCOMPARE(region.bottomRight(), QGeoCoordinate(50.0, 40.0));
        // A station without a place gives no region at all, while a single placed station gives
        // one centred on it.
        QVERIFY(!list->getFocusRegionFor({"Z"}).isValid());
        QCOMPARE(list->getFocusRegionFor({"A"}).value<QGeoRectangle>().center(), QGeoCoordinate(50.0, 30.0));
    }

    void placeholderIsNoRow()
    {
        ListFixture fixture;
        auto list = fixture.makeList();
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        // The placeholder is a station object as well, but it has no row, so a change to it must
        // not be announced as one.
        list->getDummyStation()->setName(QStringLiteral("x"));
        QCOMPARE(list->rowCount(), 0);
        // Row changes are announced in a later pass of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
    }

    // A burst of changes (the minute tick, a modem coming or going) reaches the views as one
    // announcement per run of neighbouring rows, after the burst, with every role that changed.
    void rowChangesAreAnnouncedTogether_data()
    {
        QTest::addColumn<QList<int>>("renamed");
        QTest::addColumn<QList<int>>("ranges"); // first and last row of each announcement
        QTest::newRow("one row") << QList<int>{1} << QList<int>{1, 1};
        // Rows 0, 1 and 2 touch each other, so they make one range whatever the order of the
        // changes, and renaming row 1 twice adds nothing.
        QTest::newRow("neighbours, out of order") << QList<int>{2, 0, 1, 1} << QList<int>{0, 2};
        // Row 1 did not change and separates the others: 0 to 0 and 2 to 3.
        QTest::newRow("apart") << QList<int>{0, 3, 2} << QList<int>{0, 0, 2, 3};
    }
    void rowChangesAreAnnouncedTogether()
    {
        QFETCH(QList<int>, renamed);
        QFETCH(QList<int>, ranges);
        ListFixture fixture;
        for (const QString &phone : QStringList{"A", "B", "C", "D"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        auto list = fixture.makeList();
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        for (const int row : renamed) {
            StationObject *station = list->getStationObject(phones(*list).at(row));
            station->setName(station->name() + QStringLiteral("+"));
        }
        // The station that was renamed first also reports new unseen alerts.
        list->getStationObject(phones(*list).at(renamed.first()))->onUnseenAlertCountChanged(
            phones(*list).at(renamed.first()), 2);
        // The changes have all been made, but the event loop has not run yet, so nothing may have
        // been announced.
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), int(ranges.size() / 2), 10000);
        for (int i = 0; i < changed.count(); ++i) {
            QCOMPARE(changed.at(i).at(0).toModelIndex().row(), ranges.at(2 * i));
            QCOMPARE(changed.at(i).at(1).toModelIndex().row(), ranges.at(2 * i + 1));
            // The roles are gathered over the whole burst, not for each range: in the last case
            // only row 0 has new alerts, yet the range 2 to 3 carries that role too.
            QCOMPARE(changed.at(i).at(2).value<QList<int>>(),
                     (QList<int>{StationsListModel::NameRole, StationsListModel::UnseenAlertsCountRole}));
        }
        QCOMPARE(list->data(list->index(renamed.first()), StationsListModel::NameRole).toString().right(1),
                 QStringLiteral("+"));
    }

    // Every tick re-evaluates every station's state; only a row whose state changed is announced.
    void tickAnnouncesOnlyChangedStates()
    {
        ListFixture fixture;
        for (const QString &phone : QStringList{"A", "B", "C"})
            QVERIFY(fixture.database.addStation(StationFixture::record(phone)));
        auto list = fixture.makeList();
        StationObject *changing = list->getStationObject(QStringLiteral("B"));
        // The station must start in another state, or turning its modem type off later would
        // change nothing.
        QVERIFY(changing->syncState() != StationObject::StateDisabled);
        // This signal comes with every evaluation, even if the state stays the same, which is how
        // a tick without visible effect can be waited for.
        QSignalSpy evaluated(changing, &StationObject::syncStateChanged);
        QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
        const auto tick = [&list, &evaluated] {
            const qsizetype before = evaluated.size();
            // Fires the list's own timer once and at once instead of waiting for its period; as a
            // single shot it brings no further ticks to disturb the counts.
            list->tickTimer().setSingleShot(true);
            list->tickTimer().start(0);
            QTRY_VERIFY_WITH_TIMEOUT(evaluated.size() > before, 10000);
            // The rows are announced in a later pass of the event loop.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        tick();
        QCOMPARE(changed.count(), 0);

        // This change comes from the station and not from a tick, and it must be announced for its
        // row alone.
        changing->setModemType(StationEnums::Type::None);
        QCOMPARE(changing->syncState(), StationObject::StateDisabled);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        const int row = phones(*list).indexOf(QStringLiteral("B"));
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), row);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), row);
        QVERIFY(changed.at(0).at(2).value<QList<int>>().contains(StationsListModel::StatusTextRole));
        QCOMPARE(list->data(list->index(row), StationsListModel::StatusTextRole).toString(), changing->syncStateText());

        changed.clear();
        // The station stays disabled, so evaluating it again has nothing new to tell the views.
        tick();
        QCOMPARE(changed.count(), 0);
    }

    void copyToCurrentProfileIsRefused()
    {
        ListFixture fixture;
        QVERIFY(fixture.database.addStation(StationFixture::record(QStringLiteral("+7901"))));
        auto list = fixture.makeList();
        QVERIFY(!list->copyStationToProfile(QStringLiteral("+7901"), fixture.profiles.currentProfile()));
        // A phone that no station has is refused as well, even when the other profile is a
        // different one.
        QVERIFY(!list->copyStationToProfile(QStringLiteral("+7999"), QStringLiteral("other")));
    }

    void pendingWritesStayInTheirProfile()
    {
        ListFixture fixture;
        const QString first = fixture.profiles.currentProfile();
        QVERIFY(fixture.database.addStation(StationFixture::record(QStringLiteral("+7901"))));
        auto list = fixture.makeList();
        StationObject *station = list->getStationObject(QStringLiteral("+7901"));
        station->setName(QStringLiteral("Перед сменой"));
        station->setTemperature(12);
        // The switch follows straight after the two changes, with no turn of the event loop, so
        // their writes may still be waiting.
        fixture.profiles.setCurrentProfile(QStringLiteral("other"));
        QCOMPARE(list->rowCount(), 0);
        // A change made in the other profile goes through the same writer after the switch:
        // once it is stored, whatever was queued before it would have been stored too.
        QVERIFY(list->addStation(QStringLiteral("Маяк"), QStringLiteral("+7902"), QString(), 0));
        list->getStationObject(QStringLiteral("+7902"))->setTemperature(5);
        const auto markerStored = [&fixture] {
            // Reads the station back from the database and not from the object, whose value
            // changes before it is stored.
            const std::optional<Station> marker = fixture.storedRecord(QStringLiteral("+7902"));
            return marker && marker->status.temperature == std::optional<qint32>(5);
        };
        QTRY_VERIFY_WITH_TIMEOUT(markerStored(), 10000);
        // Only the marker belongs to this profile; a write of +7901 that went astray would show up
        // as a second station.
        QCOMPARE(fixture.database.getStations().size(), 1);
        fixture.profiles.setCurrentProfile(first);
        QCOMPARE(list->rowCount(), 1);
        // Back in the first profile, both the name and the temperature set just before the switch
        // must have been stored.
        const std::optional<Station> stored = fixture.storedRecord(QStringLiteral("+7901"));
        QCOMPARE(stored->name, QStringLiteral("Перед сменой"));
        QCOMPARE(stored->status.temperature, std::optional<qint32>(12));
    }

    void modemReportsBecomeLogEntries()
    {
        ListFixture fixture;
        QVERIFY(fixture.database.addStation(StationFixture::record(QStringLiteral("+79001112233"))));
        auto list = fixture.makeList();
        // The modem may write the number with blanks and hyphens; the entry must still get the
        // name of the station stored as +79001112233.
        list->logErrorMessage("+7 900 111-22-33", QStringLiteral("ошибка модема"));
        // A number that no station has is logged too, under the name "Unknown".
        list->logErrorMessage("+7000", QStringLiteral("чужой номер"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.logLines().contains(QStringLiteral("чужой номер")), 10000);
        const int nameRole = fixture.logModel.roleNames().key("stationName");
        const int messageRole = fixture.logModel.roleNames().key("message");
        QStringList names;
        for (int row = 0; row < fixture.logModel.rowCount(); ++row) {
            const QModelIndex index = fixture.logModel.index(row, 0);
            const QString message = fixture.logModel.data(index, messageRole).toString();
            // The log may hold other entries, so only the two messages sent above are picked out,
            // in the order of the rows.
            if (message == QStringLiteral("ошибка модема") || message == QStringLiteral("чужой номер"))
                names.append(fixture.logModel.data(index, nameRole).toString());
        }
        QCOMPARE(names, (QStringList{"Station +79001112233", "Unknown"}));
    }
};

QTEST_MAIN(TestStationsListModel)
#include "tst_stationslistmodel.moc"
