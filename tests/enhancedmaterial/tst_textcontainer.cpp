// The painted field container: its outline and label gap drawn into an image, the progress
// it keeps for each style and focus, and its warning when it has no parent item.

#include "qml/EnhancedMaterial/EnhancedMaterialTextContainer.h"
#include "qml/QmlModules.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// Any two of these differ by 255 in two channels, far more than the tolerance in drawnIn, so one
// can't be taken for another.
const QColor fill(0, 0, 255);
const QColor outline(0, 255, 0);
const QColor focused(255, 0, 0);

// A 240 x 56 container in plain, opaque colours, as a field of that size would be.
std::unique_ptr<EnhancedMaterialTextContainer> makeContainer(bool filled)
{
    // The pixel positions in the tests rest on these numbers: 239 is the last column, 55 the last
    // row, and padding 16 with label width 60 places the gap. Text and focus are left unset, so a
    // test can set the progress by hand.
    auto container = std::make_unique<EnhancedMaterialTextContainer>();
    container->setSize(QSizeF(240, 56));
    container->setFilled(filled);
    container->setFillColor(fill);
    container->setOutlineColor(outline);
    container->setFocusedOutlineColor(focused);
    container->setHorizontalPadding(16);
    container->setPlaceholderTextWidth(60);
    return container;
}

// Calls paint() directly, with no window or scene. The image starts transparent, so alpha 0 in the
// result means that nothing was drawn there. The painter is ended before the image is converted
// and read.
QImage paint(EnhancedMaterialTextContainer &container)
{
    QImage image(container.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    container.paint(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Accepts a pixel that is nearly opaque and less than 40 away in each channel, which leaves room
// for antialiasing. A transparent pixel fails whatever its colour.
bool drawnIn(const QImage &image, int x, int y, const QColor &colour)
{
    const QColor pixel = image.pixelColor(x, y);
    return pixel.alpha() > 200 && qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
           && qAbs(pixel.blue() - colour.blue()) < 40;
}

// Gives the colour as #AARRGGBB, so a failure message also shows whether the pixel was drawn at
// all.
QString describe(const QImage &image, int x, int y)
{
    return QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(image.pixelColor(x, y).name(QColor::HexArgb));
}

} // namespace

// The drawing tests set up a container with makeContainer and read pixels; the progress tests use
// bare containers and read only focusAnimationProgress.
class TestTextContainer : public QObject
{
    Q_OBJECT

private slots:
    void outlinedTopEdgeOpensForTheLabel_data();
    void outlinedTopEdgeOpensForTheLabel();
    void filledBottomLineGrowsFromTheCentre();
    void focusedOutlineIsTwoPixelsWide();
    void nothingIsDrawnWithoutASize();
    void progressFollowsTextFocusAndStyle_data();
    void progressFollowsTextFocusAndStyle();
    void focusAnimationRunsToItsEnd();
    void warnsWithoutAParentItem();
};

void TestTextContainer::outlinedTopEdgeOpensForTheLabel_data()
{
    QTest::addColumn<qreal>("progress");
    QTest::addColumn<int>("gapFrom"); // first and last open pixel of the top row, -1 when closed
    QTest::addColumn<int>("gapTo");
    // At progress 1 the gap runs from 16 - 4 - 1 = 11 to 16 + 60 + 4 = 80 (shifted by half
    // the pen); at 0.5 from 16 + 15 - 5 = 26 to 16 + 45 + 4 = 65.
    QTest::newRow("open") << qreal(1) << 12 << 79;
    // The expected pixels lie one inside the computed ends: 26 to 65 becomes 27 to 64, because an
    // end pixel may be partly covered.
    QTest::newRow("half open") << qreal(0.5) << 27 << 64;
    // With -1 no pixel counts as open, so the whole checked row must show the outline.
    QTest::newRow("closed") << qreal(0) << -1 << -1;
}

void TestTextContainer::outlinedTopEdgeOpensForTheLabel()
{
    QFETCH(qreal, progress);
    QFETCH(int, gapFrom);
    QFETCH(int, gapTo);
    auto container = makeContainer(false);
    // Sets the progress outright, so the image shows one fixed moment and no animation has to run.
    container->setFocusAnimationProgress(progress);
    const QImage image = paint(*container);

    // Six pixels at either end, 0 to 5 and 234 to 239, are left out to keep the corners out of the
    // check.
    for (int x = 6; x < 234; ++x) {
        const bool open = gapFrom >= 0 && x >= gapFrom && x <= gapTo;
        // The pixel just outside each end of the gap is not checked, as it may be half covered:
        // for the half open row these are 26 and 65.
        if (open)
            QVERIFY2(image.pixelColor(x, 0).alpha() == 0, qPrintable(describe(image, x, 0)));
        else if (gapFrom < 0 || x < gapFrom - 1 || x > gapTo + 1)
            QVERIFY2(drawnIn(image, x, 0, outline), qPrintable(describe(image, x, 0)));
    }
    // The other edges stay whole, and the inside is not filled.
    for (const QPoint point : {QPoint(0, 28), QPoint(239, 28), QPoint(120, 55)})
        QVERIFY2(drawnIn(image, point.x(), point.y(), outline), qPrintable(describe(image, point.x(), point.y())));
    QCOMPARE(image.pixelColor(120, 28).alpha(), 0);
}

void TestTextContainer::filledBottomLineGrowsFromTheCentre()
{
    auto container = makeContainer(true);
    // centreFocused tells whether the middle of the bottom line has the focused colour, endsPlain
    // whether its ends still have the outline colour. Only at 0.5 are both true, which shows that
    // the line grows outwards from the centre.
    struct Case {
        qreal progress;
        bool centreFocused;
        bool endsPlain;
    };
    for (const Case &step : {Case{0, false, true}, Case{0.5, true, true}, Case{1, true, false}}) {
        // The same container is painted at each step, so a later image must depend on the new
        // progress alone.
        container->setFocusAnimationProgress(step.progress);
        const QImage image = paint(*container);
        const QString at = QStringLiteral("progress %1: ").arg(step.progress);
        QCOMPARE(drawnIn(image, 120, 55, focused), step.centreFocused);
        // The comparison above would also hold at progress 0 if nothing were drawn; this one
        // demands that the plain outline is there instead.
        QVERIFY2(drawnIn(image, 120, 55, step.centreFocused ? focused : outline),
                 qPrintable(at + describe(image, 120, 55)));
        for (const int x : {2, 237})
            QVERIFY2(drawnIn(image, x, 55, step.endsPlain ? outline : focused) || (!step.endsPlain && x == 237),
                     qPrintable(at + describe(image, x, 55)));
        // At half progress the focused line spans the middle half: 60 to 180.
        if (step.progress == 0.5) {
            // Half of 240 is 120 pixels around the centre at 120. Pixel 65 is 5 inside the left
            // end and 50 is 10 outside it, both clear of a blurred edge.
            QVERIFY2(drawnIn(image, 65, 55, focused), qPrintable(at + describe(image, 65, 55)));
            QVERIFY2(drawnIn(image, 50, 55, outline), qPrintable(at + describe(image, 50, 55)));
        }
        // The box is tinted with the fill colour and has no outline along its top.
        QVERIFY2(image.pixelColor(120, 28).blue() > 200, qPrintable(at + describe(image, 120, 28)));
        QVERIFY2(drawnIn(image, 120, 0, fill), qPrintable(at + describe(image, 120, 0)));
    }
}

void TestTextContainer::focusedOutlineIsTwoPixelsWide()
{
    auto container = makeContainer(false);
    container->setControlHasText(true); // keeps the gap open, so focus changes only the pen
    container->setPlaceholderHasText(true);
    // With label and text set the progress is 1 before and after the focus arrives, so the image
    // can be painted at once without waiting for an animation.
    container->setControlHasActiveFocus(true);
    const QImage image = paint(*container);
    // Columns 0 and 1 carry the pen and column 3 must be empty. Column 2 is left unchecked, as the
    // edge of the pen may touch it.
    QVERIFY2(drawnIn(image, 0, 28, focused) && drawnIn(image, 1, 28, focused), qPrintable(describe(image, 1, 28)));
    QCOMPARE(image.pixelColor(3, 28).alpha(), 0);
    // 150 lies to the right of the gap, which ends near 80, while 40 lies within it: the focused
    // pen must leave the same opening.
    QVERIFY2(drawnIn(image, 150, 0, focused), qPrintable(describe(image, 150, 0)));
    QCOMPARE(image.pixelColor(40, 0).alpha(), 0);
}

void TestTextContainer::nothingIsDrawnWithoutASize()
{
    auto container = makeContainer(false);
    container->setSize(QSizeF(0, 56));
    // The paint helper takes its image size from the container, and a painter can't work on an
    // image of zero width, so this test brings a full-sized image of its own.
    QImage image(240, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    container->paint(&painter);
    painter.end();
    // Samples the top row at 0, 7, 14 and so on up to 238.
    for (int x = 0; x < 240; x += 7)
        QCOMPARE(image.pixelColor(x, 0).alpha(), 0);
}

void TestTextContainer::progressFollowsTextFocusAndStyle_data()
{
    // The expected progress is read straight after the setters, with no event loop in between. The
    // rows therefore hold only states that are reached without an animation; gaining focus in an
    // empty field with a label is left to focusAnimationRunsToItsEnd.
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("label");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<qreal>("progress");
    // Outlined: a value with a label keeps the gap open; without a label it never opens.
    QTest::newRow("outlined, label and text") << false << true << true << false << qreal(1);
    QTest::newRow("outlined, label and text, focused") << false << true << true << true << qreal(1);
    QTest::newRow("outlined, no label, text") << false << false << true << false << qreal(0);
    // Focus alone does not open the gap, since there is no label to make room for.
    QTest::newRow("outlined, no label, focused") << false << false << false << true << qreal(0);
    QTest::newRow("outlined, empty") << false << true << false << false << qreal(0);
    // Filled: with text the focused line shows at once; it goes at once on focus out.
    QTest::newRow("filled, text, focused") << true << true << true << true << qreal(1);
    // The styles part here: text without focus gives 1 when outlined, but 0 when filled.
    QTest::newRow("filled, text") << true << true << true << false << qreal(0);
    QTest::newRow("filled, empty") << true << true << false << false << qreal(0);
}

void TestTextContainer::progressFollowsTextFocusAndStyle()
{
    QFETCH(bool, filled);
    QFETCH(bool, label);
    QFETCH(bool, text);
    QFETCH(bool, focus);
    QFETCH(qreal, progress);

    // The properties arrive in the order a field binds them (style last and first).
    for (const bool styleFirst : {true, false}) {
        // A fresh container for each order, so the second pass can't inherit the progress of the
        // first.
        EnhancedMaterialTextContainer container;
        if (styleFirst)
            container.setFilled(filled);
        container.setPlaceholderHasText(label);
        container.setControlHasText(text);
        container.setControlHasActiveFocus(focus);
        // When the style comes last, text and focus were handled under the default style, and
        // setFilled has to bring the progress to the value of the new one.
        if (!styleFirst)
            container.setFilled(filled);
        QCOMPARE(container.focusAnimationProgress(), progress);
    }
}

void TestTextContainer::focusAnimationRunsToItsEnd()
{
    for (const bool filled : {false, true}) {
        EnhancedMaterialTextContainer container;
        container.setFilled(filled);
        // Without a label the outlined gap would stay shut and the wait for 1 would time out.
        container.setPlaceholderHasText(true);
        container.setAnimationDuration(120);
        // No text is set, so the focus has to move the progress from 0 to 1 by itself.
        container.setControlHasActiveFocus(true);
        // The wait runs the event loop, which the animation needs to advance. Ten seconds is only
        // an upper limit for slow machines.
        QTRY_COMPARE_WITH_TIMEOUT(container.focusAnimationProgress(), qreal(1), 10000);
        container.setControlHasActiveFocus(false);
        if (filled)
            QCOMPARE(container.focusAnimationProgress(), qreal(0)); // no animation on the way out
        // For the outlined style this waits for the gap to close; for the filled one the value is
        // 0 already.
        QTRY_COMPARE_WITH_TIMEOUT(container.focusAnimationProgress(), qreal(0), 10000);
        // Finished animations must not stay behind as children, or they would pile up with each
        // change of focus.
        QTRY_VERIFY_WITH_TIMEOUT(container.findChildren<QAbstractAnimation *>().isEmpty(), 10000);
    }
}

void TestTextContainer::warnsWithoutAParentItem()
{
    QQmlEngine engine;
    QmlModules::install(engine);
    QQmlComponent component(&engine);
    // The container is the root object here, so it has no parent item when the component
    // completes.
    component.setData("import EnhancedMaterial 1.0 as EM\n"
                      "EM.MaterialTextContainer { width: 240; height: 56 }",
                      QUrl(QStringLiteral("qrc:/tst_textcontainer/Orphan.qml")));
    // Has to be registered before create(), which writes the warning. The test also fails if the
    // message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Expected parent item by component completion!")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    // With a parent item nothing is written.
    QQmlComponent nested(&engine);
    nested.setData("import QtQuick\nimport EnhancedMaterial 1.0 as EM\n"
                   "Item { EM.MaterialTextContainer { width: 240; height: 56 } }",
                   QUrl(QStringLiteral("qrc:/tst_textcontainer/Nested.qml")));
    // Set only now, because it holds for the rest of the test function and the first half expects
    // this very warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Expected parent item")));
    std::unique_ptr<QObject> parent(nested.create());
    QVERIFY2(parent, qPrintable(nested.errorString()));
}

QTEST_MAIN(TestTextContainer)
#include "tst_textcontainer.moc"
