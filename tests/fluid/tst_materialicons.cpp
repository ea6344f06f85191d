/*
 * Checks the icon table against the font package's own list, then the lookup by name, the provider
 * that turns an id into an image, and the QML Icon item on top of them. An id such as
 * "navigation/close" is reduced to its name, the table gives the code point, and the provider
 * draws that glyph. The provider is called directly, without an engine; only the last test needs a
 * window, since it reads the pixels of a rendered item. Expected names and codes come from a
 * Python script, so that test needs python3.
 */
#include "PythonCheck.h"
#include "qml/Fluid/Core/MaterialIconProvider.h"
#include "qml/Fluid/Core/MaterialIconTable.h"
#include "qml/QmlModules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

// The icon table generated from the font package and the provider that draws from it.
class TestMaterialIcons : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsTheFontPackagesNames();
    void lookup_data();
    void lookup();
    void iconName_data();
    void iconName();
    void drawsTheGlyphCentred();
    void unknownNameGivesATransparentImageAndAWarning();
    void iconItemColoursTheGlyph();
};

void TestMaterialIcons::tableHoldsTheFontPackagesNames()
{
    // The script reads the path of the list from JSON on stdin and collects the lines that hold a
    // quoted name, a colon and a hexadecimal code. A line "close": e5cd, becomes the pair close
    // and 58829.
    const char *script = "import json, re, sys\n"
                         "path = json.load(sys.stdin)['v']\n"
                         "pairs = re.findall(r'^\\s*\"([^\"]+)\":\\s*([0-9a-fA-F]+),?\\s*$', open(path).read(), re.M)\n"
                         "print(json.dumps({'v': {name: int(code, 16) for name, code in pairs}}))\n";
    const QJsonObject expected =
        TestSupport::runPythonCheck(QString::fromLatin1(script), QStringLiteral(MATERIAL_ICONS_SCSS)).toObject();
    // If the script fails the object is empty, so this stops the test with a clear message before
    // the counts are compared.
    QVERIFY2(expected.size() > 2000, "python3 could not read the font package's name list");

    // Equal counts, each table name found in the list and strictly rising names, hence no repeats,
    // together prove that both hold the same names.
    QCOMPARE(int(MaterialIconTable::entryCount), expected.size());
    for (std::size_t i = 0; i < MaterialIconTable::entryCount; ++i) {
        const MaterialIconTable::Entry &entry = MaterialIconTable::entries[i];
        const QString name = QString::fromUtf8(entry.name);
        QVERIFY2(expected.contains(name), qPrintable(name));
        QCOMPARE(int(entry.codepoint), expected.value(name).toInt());
        if (i > 0)
            QVERIFY2(std::strcmp(MaterialIconTable::entries[i - 1].name, entry.name) < 0, entry.name);
    }
}

void TestMaterialIcons::lookup_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<uint>("codepoint");
    QTest::newRow("close") << QByteArray("close") << 0xe5cdu;
    QTest::newRow("arrow_back") << QByteArray("arrow_back") << 0xe5c4u;
    // Taken from the table itself, so the lookup is also tried at its very first entry.
    QTest::newRow("first name") << QByteArray(MaterialIconTable::entries[0].name)
                                << uint(MaterialIconTable::entries[0].codepoint);
    QTest::newRow("unknown") << QByteArray("no_such_icon") << 0u;
    // constData() of an empty QByteArray points to a terminating zero, so the lookup gets an empty
    // string and not a null pointer.
    QTest::newRow("empty") << QByteArray() << 0u;
    // Only a whole name counts: "clos" begins "close" but must give 0, the answer for a name that
    // is not found.
    QTest::newRow("prefix of a name") << QByteArray("clos") << 0u;
}

void TestMaterialIcons::lookup()
{
    QFETCH(QByteArray, name);
    QFETCH(uint, codepoint);
    QCOMPARE(uint(MaterialIconTable::codepoint(name.constData())), codepoint);
}

void TestMaterialIcons::iconName_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    // Both the category before the slash and anything from the question mark on are dropped.
    QTest::newRow("category and name") << "navigation/close" << "close";
    QTest::newRow("name alone") << "close" << "close";
    QTest::newRow("with a query") << "navigation/close?size=48" << "close";
}

void TestMaterialIcons::iconName()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QCOMPARE(MaterialIconProvider::iconName(id), name);
}

void TestMaterialIcons::drawsTheGlyphCentred()
{
    MaterialIconProvider provider;
    QSize size;
    const QImage image = provider.requestImage(QStringLiteral("navigation/close"), &size, QSize(48, 48));
    QCOMPARE(size, QSize(48, 48));
    QCOMPARE(image.size(), QSize(48, 48));
    // The cross meets in the middle and leaves the corners empty.
    QVERIFY(qAlpha(image.pixel(24, 24)) > 200);
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(image.pixel(46, 46)), 0);

    // An invalid QSize means that no size was asked for, so the provider falls back to defaultSize
    // and reports it through the size argument.
    const QImage defaultSized = provider.requestImage(QStringLiteral("content/add"), &size, QSize());
    QCOMPARE(size, QSize(MaterialIconProvider::defaultSize, MaterialIconProvider::defaultSize));
    QVERIFY(qAlpha(defaultSized.pixel(12, 12)) > 200);
}

void TestMaterialIcons::unknownNameGivesATransparentImageAndAWarning()
{
    MaterialIconProvider provider;
    QSize size;
    // The warning carries the full id with its category, and must be announced before the request
    // that writes it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown Material icon navigation/nothing")));
    // The image keeps the requested size even without a glyph, so an item showing it doesn't
    // change its size.
    const QImage image = provider.requestImage(QStringLiteral("navigation/nothing"), &size, QSize(32, 32));
    QCOMPARE(size, QSize(32, 32));
    QCOMPARE(qAlpha(image.pixel(16, 16)), 0);
}

void TestMaterialIcons::iconItemColoursTheGlyph()
{
    // Qt wants the style chosen before any Controls import is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlEngine engine;
    QmlModules::install(engine);
    QQmlComponent component(&engine);
    component.setData("import Fluid.Controls 1.1\n"
                      "Icon { name: \"navigation/close\"; color: \"red\"; size: 48 }",
                      QUrl(QStringLiteral("qrc:/tst_materialicons/RedIcon.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *icon = qobject_cast<QQuickItem *>(object.get());
    QQuickWindow window;
    window.resize(100, 100);
    // Sets only the visual parent; the object pointer still owns the icon. An item can be grabbed
    // only while it is in a window.
    icon->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The image may load after creation, and a grab taken too early could be blank.
    QTRY_COMPARE_WITH_TIMEOUT(icon->property("status").toInt(), 1 /* Image.Ready */, 10000);

    // The grab is finished later by the render loop. The shared pointer must live until ready is
    // emitted, and the spy is connected before the event loop runs again, so the signal can't be
    // missed.
    const QSharedPointer<QQuickItemGrabResult> grab = icon->grabToImage();
    QVERIFY(grab);
    QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait(10000));
    const QImage image = grab->image().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(48, 48));
    const QColor middle = image.pixelColor(24, 24);
    QVERIFY2(middle.red() > 230 && middle.green() < 25 && middle.blue() < 25 && middle.alpha() > 230,
             qPrintable(middle.name(QColor::HexArgb)));
    // Transparent corners show that the colour went to the glyph alone and not to the square
    // around it.
    for (const QPoint corner : {QPoint(1, 1), QPoint(46, 1), QPoint(1, 46), QPoint(46, 46)})
        QCOMPARE(image.pixelColor(corner).alpha(), 0);
}

QTEST_MAIN(TestMaterialIcons)
#include "tst_materialicons.moc"
