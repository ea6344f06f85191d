#include "Fakes.h"
#include "MapPageProfile.h"
#include "QuickTestSetup.h"

#include <QFile>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include <memory>

// Files the tests write (import files) and read (the settings file), by plain paths.
class Files : public QObject
{
    Q_OBJECT

public:
    // Writes `text` as UTF-8 into a file of that name in a private folder; the file's URL.
    Q_INVOKABLE QString write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return {};
        return QUrl::fromLocalFile(file.fileName()).toString();
    }
    // The UTF-8 text of a file; empty when it cannot be read.
    Q_INVOKABLE QString read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

// The real stations list, settings and database of a private profile (`mapProfile` opens a
// fresh one), the window's shared objects as the page tests' fakes, and `files`.
class Setup : public QuickTestSetup
{
    Q_OBJECT

public slots:
    void applicationAvailable() override
    {
        QuickTestSetup::applicationAvailable();
        QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql.debug=false"));
        qmlRegisterUncreatableType<CallLog>("PageTest", 1, 0, "CallLog", QStringLiteral("Read through a fake's log"));
        m_profile = std::make_unique<MapPageProfile>();
    }
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        // The fakes first: the profile's real settings then take the place of the fake ones.
        (new Fakes(engine))->publish();
        m_profile->install(*engine, QStringLiteral("http://127.0.0.1:9/"));
        engine->rootContext()->setContextProperty(QStringLiteral("files"), &m_files);
    }

private:
    std::unique_ptr<MapPageProfile> m_profile;
    Files m_files;
};

QUICK_TEST_MAIN_WITH_SETUP(quick_stationsdb, Setup)
#include "quick_stationsdb.moc"
