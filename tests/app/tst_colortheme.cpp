/*
 * Checks the brightness scale, the fixed colours, the logged theme property and the mixing of two
 * colours. The scale and the mixing are table-driven: a function ending in _data fills rows, and
 * Qt Test runs the slot of the same name once for each row. Every test makes its own ColorTheme,
 * so no theme carries over from one to the next. QColor needs no window system, so the program
 * runs with a core application only.
 */
#include "app/ColorTheme.h"

#include <QSignalSpy>
#include <QtTest>

class TestColorTheme : public QObject
{
    Q_OBJECT
private slots:
    void brightnessToColor_data();
    void brightnessToColor();
    void constants();
    void themeWrite();
    void blend_data();
    void blend();
    void blendOutOfRange();
};

// Expected colours follow the scale's rule: point 0 is #f24841 darkened by half its HSV value
// (#792420), and between two points each channel is upper × (1 − t) + lower × t in single
// precision, cut toward zero.
void TestColorTheme::brightnessToColor_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("expected");

    struct Row
    {
        int brightness;
        const char *light;
        const char *dark;
    };
    // The scale's points lie 20 apart. Brightness 10 is halfway between #792420 and #f24841: red
    // (121 + 242) / 2 = 181.5 is cut to 181 (b5), green is 54 (36) and blue 48.5 is cut to 48
    // (30), giving #b53630. At 0 and below the theme's own off colour is expected, the one place
    // where light and dark differ; above 100 the colour of 100 stays.
    const Row rows[] = {
        {-5, "#d0d5d9", "#b2b7bb"},  {0, "#d0d5d9", "#b2b7bb"},   {1, "#7f2521", "#7f2521"},
        {10, "#b53630", "#b53630"},  {19, "#eb463f", "#eb463f"},  {20, "#f24841", "#f24841"},
        {25, "#f55430", "#f55430"},  {30, "#f86020", "#f86020"},  {40, "#ff7900", "#ff7900"},
        {50, "#ff9400", "#ff9400"},  {60, "#ffb000", "#ffb000"},  {70, "#ffca00", "#ffca00"},
        {75, "#ffd700", "#ffd700"},  {80, "#ffe500", "#ffe500"},  {90, "#7fd425", "#7fd425"},
        {95, "#3fcb37", "#3fcb37"},  {99, "#0cc446", "#0cc446"},  {100, "#00c34a", "#00c34a"},
        {250, "#00c34a", "#00c34a"},
    };
    for (const Row &row : rows) {
        QTest::addRow("light %d", row.brightness) << int(ColorTheme::ThemeLight) << row.brightness
                                                  << QString::fromLatin1(row.light);
        QTest::addRow("dark %d", row.brightness) << int(ColorTheme::ThemeDark) << row.brightness
                                                 << QString::fromLatin1(row.dark);
    }
}

void TestColorTheme::brightnessToColor()
{
    QFETCH(int, theme);
    QFETCH(int, brightness);
    QFETCH(QString, expected);

    ColorTheme colors;
    // Qt Test fails a test whose announced message does not come, so this also requires setTheme
    // to log when the light theme, already the default, is set again.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Theme ")));
    colors.setTheme(ColorTheme::Theme(theme));
    const QColor color = colors.brightnessToColor(brightness);
    QCOMPARE(color.name(), expected);
    // name() leaves alpha out, so opacity needs a check of its own.
    QCOMPARE(color.alpha(), 255);
}

void TestColorTheme::constants()
{
    const ColorTheme colors;
    QCOMPARE(colors.blue().name(), QStringLiteral("#1483dc"));
    QCOMPARE(colors.grey().name(), QStringLiteral("#dde1e4"));
    QCOMPARE(colors.green().name(), QStringLiteral("#00a84c"));
    QCOMPARE(colors.red().name(), QStringLiteral("#99110a"));
    QCOMPARE(colors.yellow().name(), QStringLiteral("#e1e500"));
    QCOMPARE(colors.orange().name(), QStringLiteral("#ff7900"));
    QCOMPARE(colors.theme(), ColorTheme::ThemeLight);
}

// Every write is logged; only a different value is stored and announced.
void TestColorTheme::themeWrite()
{
    ColorTheme colors;
    // The spy counts only signals sent after it is made, so it comes before the first write.
    QSignalSpy changed(&colors, &ColorTheme::themeChanged);

    QTest::ignoreMessage(QtDebugMsg, "Theme ColorTheme::ThemeDark");
    colors.setTheme(ColorTheme::ThemeDark);
    QCOMPARE(colors.theme(), ColorTheme::ThemeDark);
    QCOMPARE(changed.count(), 1);

    // One announcement is used up by one message, so each write needs its own, and it must come
    // before the write.
    QTest::ignoreMessage(QtDebugMsg, "Theme ColorTheme::ThemeDark");
    colors.setTheme(ColorTheme::ThemeDark);
    QCOMPARE(changed.count(), 1);

    QTest::ignoreMessage(QtDebugMsg, "Theme ColorTheme::ThemeLight");
    // Writes by property name, as QML does; setProperty returns true only for a declared property
    // that took the value.
    QVERIFY(colors.setProperty("theme", int(ColorTheme::ThemeLight)));
    QCOMPARE(colors.theme(), ColorTheme::ThemeLight);
    QCOMPARE(changed.count(), 2);
}

void TestColorTheme::blend_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("mix");
    QTest::addColumn<QColor>("expected");

    // Half of 255 is no whole number, so the expected colour is built from fractions instead of
    // 8-bit channels.
    QTest::newRow("black-white half") << QColor(Qt::black) << QColor(Qt::white) << 0.5
                                      << QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    QTest::newRow("mix 0 gives first") << QColor(0x12, 0x34, 0x56) << QColor(0xab, 0xcd, 0xef) << 0.0
                                       << QColor(0x12, 0x34, 0x56);
    QTest::newRow("mix 1 gives second") << QColor(0x12, 0x34, 0x56) << QColor(0xab, 0xcd, 0xef) << 1.0
                                        << QColor(0xab, 0xcd, 0xef);
    // Channels mix independently and colour is not weighted by alpha: red is 1 × 0.75, blue 1 ×
    // 0.25 and alpha 0 × 0.75 + 1 × 0.25.
    QTest::newRow("alpha blends too") << QColor(255, 0, 0, 0) << QColor(0, 0, 255, 255) << 0.25
                                      << QColor::fromRgbF(0.75f, 0.0f, 0.25f, 0.25f);
}

void TestColorTheme::blend()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, mix);
    QFETCH(QColor, expected);

    const ColorTheme colors;
    const QColor result = colors.blend(first, second, mix);
    QVERIFY(result.isValid());
    QCOMPARE(result.redF(), expected.redF());
    QCOMPARE(result.greenF(), expected.greenF());
    QCOMPARE(result.blueF(), expected.blueF());
    QCOMPARE(result.alphaF(), expected.alphaF());
}

// Opaque colours mixed beyond 0 to 1 leave the channel range, yet stay valid colours (in the
// extended RGB form), so a page never receives an invalid colour from them.
void TestColorTheme::blendOutOfRange()
{
    const ColorTheme colors;
    // The weights are 1 − 1.5 = −0.5 and 1.5, so white's channel gives 1.5, while two opaque
    // alphas give −0.5 + 1.5 = 1 and stay in range.
    const QColor beyond = colors.blend(QColor(Qt::black), QColor(Qt::white), 1.5);
    QVERIFY(beyond.isValid());
    QCOMPARE(beyond.redF(), 1.5f);
    QCOMPARE(beyond.alphaF(), 1.0f);

    const QColor before = colors.blend(QColor(Qt::black), QColor(Qt::white), -0.5);
    QVERIFY(before.isValid());
    QCOMPARE(before.redF(), -0.5f);
    QCOMPARE(before.alphaF(), 1.0f);
}

QTEST_GUILESS_MAIN(TestColorTheme)
#include "tst_colortheme.moc"
