// The two component modules as the resources ship them: the EnhancedMaterial type list and
// the Roboto faces that RobotoFontLoader loads, checked against fontconfig's reading of the
// same files.

#include "qml/QmlModules.h"

#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The first test reads the qmldir files as plain text; the other two create a RobotoFontLoader in
// an engine of their own, so no loaded state passes between them.
class TestEnhancedMaterialModule : public QObject
{
    Q_OBJECT

private slots:
    void qmldirNamesTheModule();
    void fontLoaderReportsTheFamilies_data();
    void fontLoaderReportsTheFamilies();
    void fontLoaderLoadsEveryFace();

private:
    static std::unique_ptr<QObject> createFontLoader(QQmlEngine &engine);
    static QStringList fontconfigFamilies(const QString &resource);
};

void TestEnhancedMaterialModule::qmldirNamesTheModule()
{
    QFile qmldir(QStringLiteral(":/EnhancedMaterial/qmldir"));
    QVERIFY(qmldir.open(QIODevice::ReadOnly));
    // readLine() consumes the first line, so `entries` below holds only what follows the module
    // line; trimmed() drops the line end.
    QCOMPARE(qmldir.readLine().trimmed(), QByteArray("module EnhancedMaterial"));
    const QByteArray entries = qmldir.readAll();
    QVERIFY(entries.contains("TextField 1.0 MaterialTextField.qml"));
    QVERIFY(entries.contains("singleton GlobalDialogs 1.0 GlobalDialogs.qml"));
    // Files the module's components share are not types of the module.
    QVERIFY(!entries.contains("CharacterCounter"));
    QVERIFY(QFile::exists(QStringLiteral(":/EnhancedMaterial/impl/CharacterCounter.qml")));

    QFile fonts(QStringLiteral(":/roboto_fonts/qmldir"));
    QVERIFY(fonts.open(QIODevice::ReadOnly));
    QCOMPARE(fonts.readLine().trimmed(), QByteArray("module roboto_fonts"));
    QVERIFY(fonts.readAll().contains("RobotoFontLoader 1.0 RobotoFontLoader.qml"));
}

std::unique_ptr<QObject> TestEnhancedMaterialModule::createFontLoader(QQmlEngine &engine)
{
    // Has to come before the component is given its source, or the import of roboto_fonts could
    // not be resolved.
    QmlModules::install(engine);
    QQmlComponent component(&engine);
    // The source is given inline, so nothing needs to exist at this URL; it serves as the base for
    // relative paths and as the name in error messages.
    component.setData("import roboto_fonts 1.0\nRobotoFontLoader {}", QUrl(QStringLiteral("qrc:/tst_fonts/Fonts.qml")));
    // create() returns null when the QML has errors, and otherwise an object the caller owns. The
    // null is passed on after the errors are printed, and each test stops on it with QVERIFY.
    std::unique_ptr<QObject> loader(component.create());
    if (!loader)
        qWarning().noquote() << component.errorString();
    return loader;
}

// The families fontconfig reads from a shipped face (a file may name several).
QStringList TestEnhancedMaterialModule::fontconfigFamilies(const QString &resource)
{
    // fc-scan is a separate process and cannot read Qt resources, so the face is copied to a real
    // file, which is removed with the folder on return.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("face.ttf"));
    if (!QFile::copy(resource, copy))
        return {};
    QProcess scan;
    scan.start(QStringLiteral("fc-scan"), {QStringLiteral("--format"), QStringLiteral("%{family}"), copy});
    // Also false when fc-scan cannot be started. The empty list then makes the caller's contains()
    // check fail, so a missing tool does not pass unnoticed.
    if (!scan.waitForFinished(30000) || scan.exitCode() != 0)
        return {};
    // Several families are printed with commas between them: "Roboto,Roboto Medium" becomes a list
    // of two.
    return QString::fromUtf8(scan.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
}

void TestEnhancedMaterialModule::fontLoaderReportsTheFamilies_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("families"); // the names the property may report
    QTest::newRow("regular") << "regularFamily" << "Roboto-Regular.ttf" << QStringList{"Roboto"};
    QTest::newRow("condensed") << "condensedFamily" << "RobotoCondensed-Regular.ttf"
                               << QStringList{"Roboto Condensed"};
    // From here on two names are accepted, the family shared with the regular face and the one
    // that includes the weight.
    QTest::newRow("black") << "blackFamily" << "Roboto-BlackItalic.ttf" << QStringList{"Roboto", "Roboto Black"};
    QTest::newRow("medium") << "mediumFamily" << "Roboto-Medium.ttf" << QStringList{"Roboto", "Roboto Medium"};
    QTest::newRow("light") << "lightFamily" << "Roboto-Light.ttf" << QStringList{"Roboto", "Roboto Light"};
    QTest::newRow("thin") << "thinFamily" << "Roboto-Thin.ttf" << QStringList{"Roboto", "Roboto Thin"};
}

void TestEnhancedMaterialModule::fontLoaderReportsTheFamilies()
{
    QFETCH(QString, property);
    QFETCH(QString, file);
    QFETCH(QStringList, families);

    QQmlEngine engine;
    // Declared after the engine, so the loader is destroyed first, while its engine still exists.
    const std::unique_ptr<QObject> loader = createFontLoader(engine);
    QVERIFY(loader);

    // The property may be empty until its face has loaded, so it is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!loader->property(qPrintable(property)).toString().isEmpty(), 10000);
    const QString family = loader->property(qPrintable(property)).toString();
    QVERIFY2(families.contains(family), qPrintable(family));

    const QString resource = QStringLiteral(":/roboto_fonts/roboto/") + file;
    QVERIFY2(QFile::exists(resource), qPrintable(resource));
    const QStringList scanned = fontconfigFamilies(resource);
    // The accepted names above are written by hand; this ties the reported one to what the font
    // file itself says. On failure the scanned families are printed, joined by "|".
    QVERIFY2(scanned.contains(family), qPrintable(scanned.join(QLatin1Char('|'))));
}

void TestEnhancedMaterialModule::fontLoaderLoadsEveryFace()
{
    QQmlEngine engine;
    const std::unique_ptr<QObject> loader = createFontLoader(engine);
    QVERIFY(loader);

    QList<QObject *> faces;
    for (QObject *child : loader->children()) {
        // Faces are recognised by their properties: property() gives an invalid variant for a name
        // the object lacks, so children without both a status and a source are passed over.
        if (child->property("status").isValid() && child->property("source").isValid())
            faces << child;
    }
    // Without a fixed count, the loop below would pass even if faces were missing or none were
    // found.
    QCOMPARE(faces.size(), 18);
    for (QObject *face : faces) {
        QTRY_COMPARE_WITH_TIMEOUT(face->property("status").toInt(), 1 /* FontLoader.Ready */, 10000);
        QVERIFY(!face->property("name").toString().isEmpty());
    }
}

// Loading fonts needs a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestEnhancedMaterialModule)
#include "tst_enhancedmaterialmodule.moc"
