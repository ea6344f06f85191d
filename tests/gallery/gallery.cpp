// Renders a QML page and saves a picture of it:
//   gallery [--theme light|dark] [--size 1280x800] [--delay ms] --out shot.png page.qml
// A page whose root is a window is shown as it is; any other item is shown in a window of
// the theme's background colour. The page sees the theme as Material's and as `galleryDark`.

#include "qml/QmlModules.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace {

// The Roboto faces the program ships, so text looks as it does in the program.
void loadRoboto()
{
    const QDir fonts(QStringLiteral(":/roboto_fonts/roboto"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}

} // namespace

int main(int argc, char *argv[])
{
    // The theme must be chosen before the style loads.
    QString theme = QStringLiteral("light");
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--theme") == 0)
            theme = QString::fromLocal8Bit(argv[i + 1]);
    }
    const bool dark = theme == QLatin1String("dark");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", dark ? "Dark" : "Light");

    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("theme"), theme});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH"), QStringLiteral("size"),
                      QStringLiteral("1280x800")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Wait before the shot (ms)"), QStringLiteral("ms"),
                      QStringLiteral("1500")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write"), QStringLiteral("file")});
    parser.addPositionalArgument(QStringLiteral("page"), QStringLiteral("QML file to render"));
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(QStringLiteral("out")))
        parser.showHelp(2);

    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const QSize windowSize(size.value(0).toInt(), size.value(1).toInt());
    const QString out = parser.value(QStringLiteral("out"));

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    loadRoboto();

    QQmlApplicationEngine engine;
    QmlModules::install(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("galleryDark"), dark);
    engine.load(QUrl::fromLocalFile(QFileInfo(parser.positionalArguments().first()).absoluteFilePath()));
    if (engine.rootObjects().isEmpty())
        return 1;

    QObject *root = engine.rootObjects().first();
    std::unique_ptr<QQuickWindow> frame;
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        auto *item = qobject_cast<QQuickItem *>(root);
        if (!item) {
            qCritical("The page's root is neither a window nor an item");
            return 1;
        }
        frame = std::make_unique<QQuickWindow>();
        frame->setColor(dark ? QColor(0x1c, 0x1b, 0x1f) : QColor::fromRgbF(0.976f, 0.98f, 0.98f));
        item->setParentItem(frame->contentItem());
        item->setSize(windowSize);
        window = frame.get();
    }
    window->resize(windowSize);
    window->show();

    int status = 0;
    QTimer::singleShot(parser.value(QStringLiteral("delay")).toInt(), &app, [&] {
        const QImage shot = window->grabWindow();
        if (shot.isNull() || !shot.save(out)) {
            qCritical().noquote() << "Could not save" << out;
            status = 1;
        }
        app.quit();
    });
    app.exec();
    return status;
}
