// QmlFileDialogHelper: the parts of a file URL, the machine's roots, and the singleton that a
// page importing only EnhancedMaterial reaches.

#include "qml/EnhancedMaterial/QmlFileDialogHelper.h"
#include "qml/QmlModules.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each slot makes its own helper or engine, so no state passes between them and they can run in
// any order.
class TestQmlFileDialogHelper : public QObject
{
    Q_OBJECT

private slots:
    void splitsAFileUrl_data();
    void splitsAFileUrl();
    void listsTheRoot();
    void refusesToOpenAnInvalidUrl();
    void isASingletonOfTheModule();
};

void TestQmlFileDialogHelper::splitsAFileUrl_data()
{
    // The column name has to match the QFETCH in splitsAFileUrl, which runs once for each row.
    QTest::addColumn<QString>("name");
    QTest::newRow("blank in the name") << "a b.txt";
    QTest::newRow("no extension") << "README";
    // In URL text a bare # starts the fragment; fromLocalFile encodes it, so the name must come
    // back whole, not cut at "отчёт ".
    QTest::newRow("cyrillic and a hash") << "отчёт #2.csv";
}

void TestQmlFileDialogHelper::splitsAFileUrl()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QUrl url = QUrl::fromLocalFile(path);

    QmlFileDialogHelper helper;
    // absoluteFilePath leaves symbolic links unresolved, so the folder still compares equal as
    // text when the temporary directory lies behind a link.
    const QString folder = QFileInfo(dir.path()).absoluteFilePath();
    QCOMPARE(helper.getFolder(url), folder);
    QCOMPARE(helper.getFolderUrl(url), QUrl::fromLocalFile(folder));
    QCOMPARE(helper.getFileName(url), name);
    // As QML hands it over: the URL's text.
    QCOMPARE(helper.getFileName(QUrl(url.toString())), name);
}

void TestQmlFileDialogHelper::listsTheRoot()
{
    QmlFileDialogHelper helper;
    const QStringList drives = helper.getDrives();
    QVERIFY(!drives.isEmpty());
#ifndef Q_OS_WIN
    // Off Windows the list must be exactly "/"; on Windows it only has to be non-empty and hold
    // existing folders.
    QCOMPARE(drives, QStringList{QStringLiteral("/")});
#endif
    for (const QString &drive : drives)
        QVERIFY2(QDir(drive).exists(), qPrintable(drive));
}

void TestQmlFileDialogHelper::refusesToOpenAnInvalidUrl()
{
    QmlFileDialogHelper helper;
    QVERIFY(!helper.openFileExternally(QUrl()));
}

void TestQmlFileDialogHelper::isASingletonOfTheModule()
{
    QQmlEngine engine;
    // The module has to be installed before setData, which resolves the import.
    QmlModules::install(engine);
    QQmlComponent component(&engine);
    // getFileName receives plain text here; QML turns it into a QUrl, and %20 comes back as a
    // blank.
    component.setData("import QtQuick\nimport EnhancedMaterial 1.0 as EM\n"
                      "QtObject {\n"
                      "    property var helper: EM.QmlFileDialogHelper\n"
                      "    property var drives: EM.QmlFileDialogHelper.getDrives()\n"
                      "    property string name: EM.QmlFileDialogHelper.getFileName(\"file:///tmp/a%20b.txt\")\n"
                      "}",
                      QUrl(QStringLiteral("qrc:/tst_helper/Page.qml")));
    // Declared after the engine, so the page is destroyed before it.
    const std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    auto *helper = qvariant_cast<QObject *>(page->property("helper"));
    QVERIFY(qobject_cast<QmlFileDialogHelper *>(helper));
    // With no parent and JavaScript ownership, the singleton belongs to the engine; C++ code must
    // not delete it.
    QCOMPARE(helper->parent(), nullptr);
    QCOMPARE(QQmlEngine::objectOwnership(helper), QQmlEngine::JavaScriptOwnership);
    QVERIFY(!page->property("drives").toStringList().isEmpty());
    QCOMPARE(page->property("name").toString(), QStringLiteral("a b.txt"));
}

QTEST_MAIN(TestQmlFileDialogHelper)
#include "tst_qmlfiledialoghelper.moc"
