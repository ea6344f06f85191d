// Menu field with search over 1,000 and 10,000 rows: the time to open its panel (first frame
// drawn) with the number of row delegates that opening creates, and the time of one search
// keystroke (the rows filtered and the frame drawn).
#include "bench/BenchFigures.h"
#include "qml/QmlModules.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int runs = 3;
// Typed one character longer at a time, so a run makes 7 keystrokes. Letter case aside, the full
// text begins 11 names out of 1000 (12 and 120 to 129) and 111 out of 10000, where 1200 to 1299
// join them.
const QString typed = QStringLiteral("шкаф 12");

const char sceneQml[] = R"(
import QtQuick
import EnhancedMaterial 1.0 as EM
Window {
    width: 800
    height: 700
    visible: true
    property alias field: field
    EM.MenuFieldWithSearch {
        id: field
        x: 24
        y: 24
        width: 360
        label: "Станция"
        model: rowsModel
        textRole: "name"
        selectedIndex: 5
    }
}
)";

class RowsModel : public QAbstractListModel
{
public:
    // Numbered from above Qt::UserRole so that they cannot collide with Qt's own roles such as
    // Qt::DisplayRole.
    enum Roles { Name = Qt::UserRole + 1, Phone };

    explicit RowsModel(int count) : m_count(count) {}

    // A flat list: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_count; }
    // Builds the text on each call and stores nothing, so the cost of a row is paid whenever it is
    // read. Row 6 gives "Шкаф 7, Южная" (6 % 5 = 1) and the phone +79990000006. Other roles get an
    // invalid QVariant.
    QVariant data(const QModelIndex &index, int role) const override
    {
        static const char *const places[] = {"Северная", "Южная", "Заречная", "Парковая", "Вокзальная"};
        if (role == Name)
            return QStringLiteral("Шкаф %1, %2").arg(index.row() + 1).arg(QString::fromUtf8(places[index.row() % 5]));
        if (role == Phone)
            return QStringLiteral("+7999%1").arg(index.row(), 7, 10, QLatin1Char('0'));
        return {};
    }
    QHash<int, QByteArray> roleNames() const override { return {{Name, "name"}, {Phone, "phone"}}; }

private:
    int m_count;
};

struct Figures
{
    double openMs = 0;
    // The largest count over the runs, whereas the times keep the smallest.
    int openDelegates = 0;
    int rowsInView = 0;
    // Time per character, averaged over the whole typed text.
    double keystrokeMs = 0;
};

double msecs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lets the popup's transitions run until `done` holds.
template<typename Condition>
void settle(Condition done)
{
    // Gives up after 10 seconds without telling the caller, so a condition that never comes true
    // delays the benchmark but does not hang it.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

Figures measure(int count)
{
    // Declared before the engine, and so destroyed after it: the context property holds a bare
    // pointer to this model.
    RowsModel rows(count);
    QQmlEngine engine;
    QmlModules::install(engine);
    // Must come before create(), because the scene binds its model to this name.
    engine.rootContext()->setContextProperty(QStringLiteral("rowsModel"), &rows);
    QQmlComponent component(&engine);
    component.setData(sceneQml, QUrl(QStringLiteral("qrc:/bench_menufieldsearch.qml")));
    std::unique_ptr<QQuickWindow> view(qobject_cast<QQuickWindow *>(component.create()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    // Draws the window once with the panel closed, which keeps the window's own first frame out of
    // the opening time.
    view->grabWindow();

    auto *field = view->property("field").value<QObject *>();
    auto *popup = field->property("popup").value<QObject *>();
    auto *list = field->property("list").value<QQuickItem *>();

    Figures figures;
    // A start value above any real time, so the first run always replaces it.
    figures.openMs = 1e9;
    figures.keystrokeMs = 1e9;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(popup, "open");
        // Grabbing renders a frame before it returns, so the time covers the opening and its first
        // frame but not the rest of the transition, which settle() waits for below.
        view->grabWindow();
        figures.openMs = std::min(figures.openMs, msecs(timer));
        // Taken straight after the first frame, before more events run, so it counts what opening
        // itself created.
        const auto made = list->property("contentItem").value<QQuickItem *>()->childItems();
        figures.openDelegates = std::max(figures.openDelegates, int(made.size()));
        settle([&] { return popup->property("opened").toBool(); });
        // A row partly shown at either edge counts as in view.
        if (!made.isEmpty())
            figures.rowsInView = int(std::ceil(list->height() / made.first()->height())) + 1;

        auto *footer = field->property("popupFooterItem").value<QQuickItem *>();
        auto *search = footer ? footer->findChild<QObject *>(QStringLiteral("menuSearchField")) : nullptr;
        if (!search) {
            std::fprintf(stderr, "no search field\n");
            return {};
        }
        timer.restart();
        // Starts at 1 because left(0) would be empty text. Each pass draws its own frame, so no
        // two keystrokes share one.
        for (int i = 1; i <= typed.size(); ++i) {
            search->setProperty("text", typed.left(i));
            view->grabWindow();
        }
        figures.keystrokeMs = std::min(figures.keystrokeMs, msecs(timer) / typed.size());

        // The next run has to open a panel that is fully closed, so this waits for the popup to
        // vanish and draws a frame without it.
        QMetaObject::invokeMethod(popup, "close");
        settle([&] { return !popup->property("visible").toBool(); });
        view->grabWindow();
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    const Figures small = measure(1000);
    const Figures large = measure(10000);

    printFigure("menu search panel opening, 1000 rows", small.openMs, "ms", small.openMs, "1000 rows");
    // The reference is the time for 1000 rows, so the ratio is the growth over ten times the rows:
    // 2 ms against 6 ms would be 3.
    printFigure("menu search panel opening, 10000 rows", large.openMs, "ms", small.openMs,
                "1000 rows (target 12)");
    printFigure("menu search keystroke, 1000 rows", small.keystrokeMs, "ms", small.keystrokeMs, "1000 rows");
    printFigure("menu search keystroke, 10000 rows", large.keystrokeMs, "ms", small.keystrokeMs,
                "1000 rows (target 12)");
    // The reference here is the rows that fit in the panel, not the smaller model, so each size is
    // judged by its own panel height.
    printFigure("menu search delegates made on opening, 1000 rows", small.openDelegates, "items",
                small.rowsInView, "rows in view (target 1)");
    printFigure("menu search delegates made on opening, 10000 rows", large.openDelegates, "items",
                large.rowsInView, "rows in view (target 1)");
    return 0;
}
