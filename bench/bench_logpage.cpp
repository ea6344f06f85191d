// The log page over the program's own log model holding 10,000 and 100,000 stored entries:
// first frame, delegates alive and memory, scrolling from the end upwards, and the time to
// apply a type box and a search text. Each figure at 100,000 is printed against 10,000.
#include "BenchFigures.h"
#include "ProcessMemory.h"
#include "ObjectFinder.h"

#include "core/Clock.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "qml/QmlModules.h"
#include "storage/PIRUNLogListModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The page in a window of its own, with the window's objects it calls.
const char *scene = R"(
import QtQuick
import Fluid.Controls 1.1 as FLC
import "qrc:/" as Main

FLC.ApplicationWindow {
    width: 1000
    height: 700
    visible: true
    QtObject {
        id: leftSidebar
        property bool mobileAspect: false
        function open() {}
    }
    QtObject {
        id: snackbar
        function open(text) {}
    }
    Component.onCompleted: pageStack.push(page)
    Component {
        id: page
        Main.LogPage {}
    }
}
)";

// What one measure() call found at one size. The figures stay at zero from the point where the
// scene or its log view could not be had.
struct Figures
{
    double firstFrameMs = 0;
    int delegates = 0;
    // Growth of the process from just before the page is created to its first frame, divided by
    // the entries. What the model took in its constructor is already in the starting value.
    double bytesPerEntry = 0;
    double scrollFrameMs = 0;
    double typeBoxMs = 0;
    double searchMs = 0;
};

double msecs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Renders one frame and waits for it.
void renderFrame(QQuickWindow *window)
{
    bool swapped = false;
    // With window as the context object, a signal sent from a render thread is queued to the
    // window's own thread, so the flag is set inside processEvents() below and needs no lock.
    const QMetaObject::Connection connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    window->update();
    QElapsedTimer guard;
    guard.start();
    // The limit keeps a window that never swaps from hanging the run; such a frame then counts as
    // about 5000 ms.
    while (!swapped && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The lambda refers to the local swapped, so a later frame would write to a dead variable if
    // the connection outlived this call.
    QObject::disconnect(connection);
}

// Counts the children of the view's content item, on screen or not. Only those with both a message
// and a backgroundColor property count, which leaves out other items the view keeps there.
int aliveDelegates(QQuickItem *view)
{
    QQuickItem *content = qvariant_cast<QQuickItem *>(view->property("contentItem"));
    int count = 0;
    for (QQuickItem *child : content->childItems()) {
        if (child->property("message").isValid() && child->property("backgroundColor").isValid())
            ++count;
    }
    return count;
}

Figures measure(int entries)
{
    QTemporaryDir home;
    // Set before the profile objects are made, so that data paths looked up from here on lead into
    // this call's own temporary directory and the two sizes do not mix.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ProfilesManager profiles(QStringLiteral("bench"));
    ProfileDatabase database(profiles);
    std::vector<LogMessage> stored;
    stored.reserve(entries);
    const QDateTime now = Clock::currentDateTime();
    for (int i = 0; i < entries; ++i) {
        // Phones and names repeat every 500 entries while the number in the text is unique: i =
        // 1234 gives "+79000000234" and number 1234.
        stored.push_back(LogMessage(QStringLiteral("+7900%1").arg(i % 500, 7, 10, QLatin1Char('0')),
                                    QStringLiteral("Шкаф %1").arg(i % 500), i % 5,
                                    {QStringLiteral("Ответ станции номер %1: состояние получено").arg(i)}, now));
    }
    database.addLogEntries(stored);
    // Frees the entries' strings before the memory is first read. The vector keeps its capacity,
    // which is then in both readings and cancels out.
    stored.clear();
    PIRUNLogListModel model(database);

    Figures figures;
    // Declared after the model and before root, so the page is destroyed first, then the engine,
    // and the model they use last.
    QQmlEngine engine;
    QmlModules::install(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("logListModel"), &model);
    QQmlComponent component(&engine);
    component.setData(scene, QUrl(QStringLiteral("qrc:/bench_logpage.qml")));

    const double memoryBefore = processMemoryKiB() * 1024;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return figures;
    }
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    renderFrame(window);
    // Covers creating the page and drawing it once; storing the entries and building the model
    // came before the timer.
    figures.firstFrameMs = msecs(timer);
    QCoreApplication::processEvents();
    figures.bytesPerEntry = (processMemoryKiB() * 1024 - memoryBefore) / entries;

    auto *view =
        qobject_cast<QQuickItem *>(TestSupport::findObject(window->contentItem(), QStringLiteral("logView")));
    QObject *page = TestSupport::findObject(window->contentItem(), QStringLiteral("logPage"));
    if (!view || !page) {
        std::fprintf(stderr, "no log view\n");
        return figures;
    }

    // From the end upwards, 120 px a frame.
    const int frames = 300;
    timer.restart();
    for (int i = 0; i < frames; ++i) {
        // Setting contentY directly moves the view by an exact step with no flick animation. The
        // 300 steps cover 36,000 px, so new entries keep coming into view.
        view->setProperty("contentY", view->property("contentY").toReal() - 120);
        renderFrame(window);
    }
    figures.scrollFrameMs = msecs(timer) / frames;
    // Counted after the scrolling, so delegates that were left alive behind the view would show up
    // here.
    figures.delegates = aliveDelegates(view);

    QObject *errorsBox = TestSupport::findObject(window->contentItem(), QStringLiteral("errorsBox"));
    QObject *proxy = TestSupport::findObject(page, QStringLiteral("logProxy"));
    timer.restart();
    errorsBox->setProperty("checked", false);
    // The count is read before the timer is, so filtering that is put off until someone asks for
    // the count is still included. No frame is drawn, so drawing is not.
    const int afterBox = proxy->property("count").toInt();
    figures.typeBoxMs = msecs(timer);

    QObject *field = TestSupport::findObject(window->contentItem(), QStringLiteral("logSearchField"));
    timer.restart();
    // The stored text has the word in lower case, so this matches only if case is ignored. Of
    // 10,000 entries, 1111 have a number starting with 4 (4, 40-49, 400-499, 4000-4999), less
    // those the box already hides.
    field->setProperty("text", QStringLiteral("НОМЕР 4"));
    const int afterSearch = proxy->property("count").toInt();
    figures.searchMs = msecs(timer);
    // The box has to hide something, and the search has to leave fewer than the box did but not
    // none. Otherwise the times say nothing about filtering; the run only warns and still returns
    // them.
    if (afterBox >= entries || afterSearch <= 0 || afterSearch >= afterBox)
        std::fprintf(stderr, "filters did not apply: %d, %d of %d\n", afterBox, afterSearch, entries);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports the controls is loaded, which
    // measure() does.
    QQuickStyle::setStyle(QStringLiteral("Material"));

    const Figures small = measure(10000);
    const Figures large = measure(100000);

    std::printf("log page delegates alive: %d at 10000, %d at 100000 (target: the same)\n", small.delegates,
                large.delegates);
    printFigure("log page first frame, 10000 entries", small.firstFrameMs, "ms", 0, "-");
    // With ten times the entries, a ratio near 1 means the cost does not depend on the log's
    // length, while the filters, with 12, may grow about in step with it. The targets are only
    // label text; nothing here checks them.
    printFigure("log page first frame, 100000 entries", large.firstFrameMs, "ms", small.firstFrameMs,
                "10000 entries (target 1.5)");
    printFigure("log page memory per entry, 10000 entries", small.bytesPerEntry, "bytes", 0, "-");
    printFigure("log page memory per entry, 100000 entries", large.bytesPerEntry, "bytes", small.bytesPerEntry,
                "10000 entries");
    printFigure("log page scroll frame, 10000 entries", small.scrollFrameMs, "ms", 0, "-");
    printFigure("log page scroll frame, 100000 entries", large.scrollFrameMs, "ms", small.scrollFrameMs,
                "10000 entries (target 1.5)");
    printFigure("log page type box, 10000 entries", small.typeBoxMs, "ms", 0, "-");
    printFigure("log page type box, 100000 entries", large.typeBoxMs, "ms", small.typeBoxMs,
                "10000 entries (target 12)");
    printFigure("log page search, 10000 entries", small.searchMs, "ms", 0, "-");
    printFigure("log page search, 100000 entries", large.searchMs, "ms", small.searchMs, "10000 entries (target 12)");
    return 0;
}
