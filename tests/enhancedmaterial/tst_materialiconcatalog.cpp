// The icon catalogue behind MaterialIconsListModel: every name of the icon font once, filed
// under the sixteen categories in their order, sorted within each by the upper-cased name.

#include "qml/EnhancedMaterial/Private/MaterialIconCatalog.h"
#include "qml/Fluid/Core/MaterialIconTable.h"

#include <QSet>
#include <QtTest>

class TestMaterialIconCatalog : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryFontIconOnce();
    void ordersByCategoryThenUpperCasedName();
    void filesNames_data();
    void filesNames();
};

// Three checks work together: as many icons as the font table has entries, a codepoint for each
// name, and no name twice. A missing icon would therefore show up as a wrong count, a repeated one
// as a smaller set.
void TestMaterialIconCatalog::listsEveryFontIconOnce()
{
    const QStringList icons = MaterialIconCatalog::icons();
    QCOMPARE(qsizetype(icons.size()), qsizetype(MaterialIconTable::entryCount));
    QSet<QString> names;
    for (const QString &icon : icons) {
        // An entry is "category/name", such as "file/folder_open", and must split into exactly two
        // parts.
        const QStringList parts = icon.split(QLatin1Char('/'));
        QCOMPARE(parts.size(), 2);
        QVERIFY2(MaterialIconCatalog::categories().contains(parts[0]), qPrintable(icon));
        // A codepoint of 0 counts as a name the font does not have.
        QVERIFY2(MaterialIconTable::codepoint(parts[1].toLatin1().constData()) != 0, qPrintable(icon));
        names.insert(parts[1]);
    }
    QCOMPARE(qsizetype(names.size()), icons.size());
}

void TestMaterialIconCatalog::ordersByCategoryThenUpperCasedName()
{
    const QStringList categories = MaterialIconCatalog::categories();
    QCOMPARE(categories,
             (QStringList{"alert", "hardware", "action", "av", "communication", "content", "device", "editor", "file",
                          "image", "maps", "navigation", "notification", "places", "social", "toggle"}));

    const QStringList icons = MaterialIconCatalog::icons();
    QSet<QString> used;
    // Compares neighbours, which is enough to prove the order of the whole list. Starting at 1
    // means that only `after` is recorded in `used`, so the first icon's category is added after
    // the loop.
    for (int i = 1; i < icons.size(); ++i) {
        const QStringList before = icons[i - 1].split(QLatin1Char('/'));
        const QStringList after = icons[i].split(QLatin1Char('/'));
        // The position in `categories` is the sort key. An unknown category would give -1 here;
        // listsEveryFontIconOnce checks that there is none.
        const int categoryBefore = categories.indexOf(before[0]);
        const int categoryAfter = categories.indexOf(after[0]);
        QVERIFY2(categoryBefore <= categoryAfter, qPrintable(icons[i]));
        // Strictly less, so two equal upper-cased names in one category fail as well.
        if (categoryBefore == categoryAfter)
            QVERIFY2(before[1].toUpper() < after[1].toUpper(), qPrintable(icons[i - 1] + " " + icons[i]));
        used.insert(after[0]);
    }
    used.insert(icons.first().split(QLatin1Char('/')).first());
    QCOMPARE(used.size(), categories.size()); // no category is left empty

    // "_" sorts after the letters.
    QVERIFY(icons.indexOf("hardware/devices_other") < icons.indexOf("hardware/device_hub"));
    // Compared as "PHONELINK" and "PHONE_ANDROID": at the sixth character "L" (0x4C) comes before
    // "_" (0x5F). In lower case "l" (0x6C) would come after it and the order would turn round, so
    // this pair shows that the upper-cased name is the key.
    QVERIFY(icons.indexOf("hardware/phonelink") < icons.indexOf("hardware/phone_android"));
}

void TestMaterialIconCatalog::filesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    // Classic names where they always were, including those the library's own files use.
    QTest::newRow("add_alert") << "add_alert" << "alert";
    // The category need not be suggested by the name: "sort" is filed under content, and "star"
    // below under toggle.
    QTest::newRow("sort") << "sort" << "content";
    QTest::newRow("arrow_back") << "arrow_back" << "navigation";
    QTest::newRow("folder_open") << "folder_open" << "file";
    QTest::newRow("insert_drive_file") << "insert_drive_file" << "editor";
    QTest::newRow("search") << "search" << "action";
    QTest::newRow("star") << "star" << "toggle";
    // Newer names by their words.
    QTest::newRow("battery_5_bar") << "battery_5_bar" << "device";
    QTest::newRow("folder_zip") << "folder_zip" << "file";
    QTest::newRow("keyboard_command_key") << "keyboard_command_key" << "hardware";
    QTest::newRow("sports_soccer") << "sports_soccer" << "social";
    QTest::newRow("turn_left") << "turn_left" << "maps";
    QTest::newRow("12mp") << "12mp" << "image";
    QTest::newRow("no keyword") << "swipe" << "action";
}

void TestMaterialIconCatalog::filesNames()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    // Takes the bare name, without the "category/" prefix that entries of icons() carry.
    QCOMPARE(MaterialIconCatalog::categoryOf(name), category);
}

QTEST_GUILESS_MAIN(TestMaterialIconCatalog)
#include "tst_materialiconcatalog.moc"
