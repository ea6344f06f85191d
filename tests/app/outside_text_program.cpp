/*
 * Starts the program with a station whose name holds markup and a log message with markup of its
 * own, both naming a picture on a local server, and checks that the markup stays readable as plain
 * text. One window is taken through the station page and then the sidebar's pages; on each, a
 * shown text must hold the marker and every text holding it must be in plain format. The server
 * has to run before the name is built, since its address goes into the markup. A last request by
 * the test itself then proves that no picture was asked for.
 */
#include "ObjectFinder.h"
#include "ProgramUnderTest.h"
#include "TileFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

constexpr int longWait = 20000;
// QQuickText's value of Text.PlainText.
constexpr int plainText = 0;

// The text items of the window (popups included) whose text holds `marker`.
QList<QQuickItem *> textsHolding(QQuickWindow *window, const QString &marker)
{
    QList<QQuickItem *> texts;
    findObject(window, [&](QObject *object) {
        if (object->inherits("QQuickText") && object->property("text").toString().contains(marker))
            texts.append(qobject_cast<QQuickItem *>(object));
        // Never reporting a match keeps the search going through the whole window.
        return false;
    });
    return texts;
}

// opacity() is an item's own value, not multiplied by its parents', so each ancestor is asked: a
// text of opacity 1 in a popup of opacity 0 is not shown.
bool isShown(QQuickItem *item)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || up->opacity() <= 0)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

} // namespace

// Text from outside the program (a station list file, an imported profile, a cabinet) is shown
// as it stands: markup in a station's name or a log message is text on every page, and the
// pictures it names are never fetched.
class OutsideTextProgram : public QObject
{
    Q_OBJECT

private slots:
    void markupShowsAsText();

private:
    void checkPage(ProgramUnderTest &program, const QString &page, const QString &marker);
};

// The text property holds the raw markup whatever the format is, so finding the marker proves
// little by itself; the textFormat check tells literal text from rendered markup. Hidden items are
// checked too.
void OutsideTextProgram::checkPage(ProgramUnderTest &program, const QString &page, const QString &marker)
{
    const auto shown = [&] {
        const QList<QQuickItem *> texts = textsHolding(program.window(), marker);
        return std::any_of(texts.cbegin(), texts.cend(), isShown);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shown(), qPrintable(page + QStringLiteral(" shows no text holding ") + marker), longWait);
    for (QQuickItem *text : textsHolding(program.window(), marker)) {
        const QString where = page + QStringLiteral(": ") + text->parentItem()->metaObject()->className() + " "
            + text->objectName();
        QVERIFY2(text->property("textFormat").toInt() == plainText, qPrintable(where));
    }
    const QString shots = qEnvironmentVariable("DRAVIN_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        program.window()->grabWindow().save(shots + QStringLiteral("/outside-text-") + page + QStringLiteral(".png"));
    }
}

void OutsideTextProgram::markupShowsAsText()
{
    TileFixture server;
    QVERIFY(server.start());
    const QString picture = QStringLiteral("/outside.png");
    // mid(1) drops the picture's leading slash because the server's address already ends in one,
    // as the sentinel URL below relies on too.
    const QString name = QStringLiteral("<font size=\"7\">X</font><img src=\"%1\">").arg(server.address() + picture.mid(1));
    const QString message = QStringLiteral("<b>Авария</b><img src=\"%1\">").arg(server.address() + picture.mid(1));
    const QString phone = QStringLiteral("+79990000001");

    ProgramUnderTest program;
    QVERIFY(program.manager().sceneLoaded());
    program.window()->resize(1280, 800);
    QQuickItem *stationPage = program.openStationPage(name, phone);
    QVERIFY(stationPage);
    QObject *station = stationPage->property("object").value<QObject *>();
    QVERIFY(station);
    // The map page visited below needs a place for the station to show its label.
    station->setProperty("coordinates", QVariantList{55.7558, 37.6173});
    QObject *log = program.contextObject("logListModel");
    QVERIFY(QMetaObject::invokeMethod(log, "logMessage", Q_ARG(QString, QStringLiteral("error")), Q_ARG(QString, phone),
                                      Q_ARG(QString, name), Q_ARG(QString, message)));
    checkPage(program, QStringLiteral("station"), QStringLiteral("<font"));

    QObject *nav = program.window()->findChild<QObject *>(QStringLiteral("nav"));
    QVERIFY(nav);
    const QStringList links{QStringLiteral("stations"), QStringLiteral("mass_operations"), QStringLiteral("map"),
                            QStringLiteral("log")};
    for (const QString &link : links) {
        QVariant page;
        QVERIFY(QMetaObject::invokeMethod(nav, "show", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, link),
                                          Q_ARG(QVariant, QVariantMap())));
        // The wait keeps checkPage from finding the marker on the page being left.
        QTRY_VERIFY_WITH_TIMEOUT(program.currentPage() == page.value<QObject *>(), longWait);
        if (link == QLatin1String("map")) {
            // Chosen in the sidebar, the station comes into the map's view with its label.
            QQuickItem *row = ProgramUnderTest::findItem(program.currentPage(), QStringLiteral("stationRow"));
            QVERIFY(row);
            program.click(row);
        }
        // The log row is given the name as well as the message, so the log page is searched for
        // "<b>", which only the message holds.
        checkPage(program, link, link == QLatin1String("log") ? QStringLiteral("<b>") : QStringLiteral("<font"));
    }

    // Whatever was asked of the server reaches its log before a request made afterwards.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(server.address() + "sentinel"))));
    QTRY_VERIFY_WITH_TIMEOUT(server.requestedPaths().contains(QStringLiteral("/sentinel")), longWait);
    // Comparing the whole list, not just its last entry, makes any earlier picture request fail
    // the test.
    QCOMPARE(server.requestedPaths(), QStringList{QStringLiteral("/sentinel")});
}

QTEST_MAIN(OutsideTextProgram)
#include "outside_text_program.moc"
