// The program (its application manager with its own window) in the data home the environment
// names, for the map's full-disk script: "prepare" adds a station with a lamp, two poles and a
// line from the lamp to the first pole; "edit FILE" starts on the free disk (a profile database
// cannot even be read where its shared-memory file cannot be made), fills the disk with FILE as a
// disk fills while the program runs, shows the map page and makes every kind of map edit. Each
// must leave the lamps and lines as stored and be told once, in the window's error dialog.
// Exit code 0 when so, 1 otherwise; what each edit told, and what went wrong, is printed.
#include "ObjectFinder.h"
#include "app/PIRUNManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kPhone = QStringLiteral("+79001230001");

// Every row of a list model with all its roles, a line a row.
QString shown(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (int role : model.roleNames().keys())
            values.append(model.data(model.index(row, 0), role).toString());
        values.sort();
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

QString uidOf(const MapLampsListModel &lamps, int row)
{
    return lamps.data(lamps.index(row), MapLampsListModel::UidRole).toString();
}

// Writes the file until the file system has no block left; false when it never refused.
bool fillDisk(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, '\0');
    for (qint64 written = 0; written < qint64(1) << 32; written += block.size()) {
        if (filler.write(block) != block.size() || !filler.flush())
            return true;
    }
    return false;
}

int fail(const char *what)
{
    std::printf("FAIL: %s\n", what);
    return 1;
}

int prepare(PIRUNManager &manager, MapLampsListModel &lamps, MapLinesListModel &lines)
{
    QSignalSpy lampsFailed(&lamps, &MapLampsListModel::writeFailed);
    QSignalSpy linesFailed(&lines, &MapLinesListModel::writeFailed);
    if (!manager.stationsList().addStation(QStringLiteral("Шкаф у моста"), kPhone, QStringLiteral("1234"), 0))
        return fail("the station was not stored on a free disk");
    lamps.addLamp(kPhone, 55.75, 37.6, QColor(Qt::red), 150, QStringLiteral("У моста"));
    lamps.addPole(kPhone, 55.751, 37.601, QColor(Qt::blue));
    lamps.addPole(kPhone, 55.752, 37.601, QColor(Qt::blue));
    lines.addLine(kPhone, uidOf(lamps, 0), uidOf(lamps, 1));
    if (!lampsFailed.isEmpty() || !linesFailed.isEmpty() || lamps.rowCount() != 3 || lines.rowCount() != 1)
        return fail("the map was not stored on a free disk");
    return 0;
}

int edit(PIRUNManager &manager, MapLampsListModel &lamps, MapLinesListModel &lines, const QString &filler)
{
    if (lamps.rowCount() != 3 || lines.rowCount() != 1)
        return fail("the stored map was not read");
    QObject *window = manager.engine().rootObjects().value(0);
    QObject *nav = TestSupport::findObject(window, QStringLiteral("nav"));
    QObject *dialog = TestSupport::findObject(window, QStringLiteral("errorDialog"));
    if (!nav || !dialog)
        return fail("the window has no navigator or error dialog");
    QVariant page;
    QMetaObject::invokeMethod(nav, "show", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, QStringLiteral("map")),
                              Q_ARG(QVariant, QVariantMap()));
    if (page.value<QObject *>() == nullptr)
        return fail("the map page did not open");
    if (!fillDisk(filler))
        return fail("the disk could not be filled");

    const QString lampUid = uidOf(lamps, 0);
    const QString poleUid = uidOf(lamps, 1);
    const QString secondPoleUid = uidOf(lamps, 2);
    struct Edit
    {
        const char *name;
        std::function<void()> make;
        QString told;  // the start of the message
    };
    const std::vector<Edit> edits{
        {"add lamp", [&] { lamps.addLamp(kPhone, 55.752, 37.602, QColor(Qt::green), 90, QString()); },
         QStringLiteral("Не удалось сохранить новый светильник")},
        {"add pole", [&] { lamps.addPole(kPhone, 55.752, 37.602, QColor(Qt::green)); },
         QStringLiteral("Не удалось сохранить новую опору")},
        {"move lamp",
         [&] {
             lamps.changeLamp(lamps.indexByUid(lampUid), 55.7505, 37.6005, QColor(Qt::red), 150,
                              QStringLiteral("У моста"));
         },
         QStringLiteral("Не удалось сохранить изменения светильника «У моста»")},
        {"lamp made pole", [&] { lamps.changePole(lamps.indexByUid(lampUid), 55.75, 37.6, QColor(Qt::red)); },
         QStringLiteral("Не удалось сохранить изменения светильника «У моста»")},
        {"remove pole", [&] { lamps.remove(lamps.indexByUid(poleUid)); },
         QStringLiteral("Не удалось удалить опору")},
        {"add line", [&] { lines.addLine(kPhone, poleUid, secondPoleUid); },
         QStringLiteral("Не удалось сохранить новую линию")},
        {"remove line", [&] { lines.removeLine(0); }, QStringLiteral("Не удалось удалить линию")}};

    const QString storedLamps = shown(lamps);
    const QString storedLines = shown(lines);
    QSignalSpy lampsFailed(&lamps, &MapLampsListModel::writeFailed);
    QSignalSpy linesFailed(&lines, &MapLinesListModel::writeFailed);
    QSignalSpy opened(dialog, SIGNAL(opened()));
    int result = 0;
    for (const Edit &edit : edits) {
        const qsizetype toldBefore = lampsFailed.size() + linesFailed.size();
        const qsizetype openedBefore = opened.size();
        edit.make();
        const bool dialogOpened = QTest::qWaitFor([&] { return opened.size() > openedBefore; }, 10000);
        QTest::qWait(100);  // a second message would have come by now
        const QString text = dialog->property("label").toString();
        std::printf("%s: told %lld time(s): %s\n", edit.name,
                    static_cast<long long>(lampsFailed.size() + linesFailed.size() - toldBefore), qPrintable(text));
        if (shown(lamps) != storedLamps || shown(lines) != storedLines) {
            std::printf("FAIL: %s changed the map on screen\n", edit.name);
            result = 1;
        }
        if (lampsFailed.size() + linesFailed.size() != toldBefore + 1 || !dialogOpened
            || opened.size() != openedBefore + 1 || !text.startsWith(edit.told)) {
            std::printf("FAIL: %s was not told once in the error dialog\n", edit.name);
            result = 1;
        }
        QMetaObject::invokeMethod(dialog, "close");
        if (!QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 10000))
            return fail("the error dialog did not close");
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true);
    if (!manager.sceneLoaded())
        return fail("the window did not load");
    QQmlContext *context = manager.engine().rootContext();
    auto *lamps = qobject_cast<MapLampsListModel *>(context->contextProperty("mapLampsListModel").value<QObject *>());
    auto *lines = qobject_cast<MapLinesListModel *>(context->contextProperty("mapLinesListModel").value<QObject *>());
    if (!lamps || !lines)
        return fail("the map models are not published");
    return mode == QLatin1String("prepare") ? prepare(manager, *lamps, *lines)
                                            : edit(manager, *lamps, *lines, app.arguments().value(2));
}
