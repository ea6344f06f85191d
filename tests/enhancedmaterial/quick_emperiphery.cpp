#include "QuickTestSetup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include <memory>
#include <vector>

// Folders of files for the file dialog's tests, and what python3's os.stat says of them.
class TestFolders : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Makes a new temporary folder holding `entries` ({name, size, minutesAgo, folder}; a
    // name may hold "/" for a file inside a sub-folder) and returns its path. The folders lie
    // in one parent of their own: a dialog that climbs up from one lists that quiet folder,
    // not the machine's busy temporary folder.
    Q_INVOKABLE QString make(const QVariantList &entries)
    {
        auto dir = std::make_unique<QTemporaryDir>(m_root.filePath(QStringLiteral("XXXXXX")));
        if (!dir->isValid())
            return {};
        const QDateTime now = QDateTime::currentDateTime();
        for (const QVariant &value : entries) {
            const QVariantMap entry = value.toMap();
            const QString path = dir->filePath(entry.value("name").toString());
            if (entry.value("folder").toBool()) {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(entry.value("size").toLongLong()))
                return {};
            file.setFileTime(now.addSecs(-60 * entry.value("minutesAgo").toLongLong()),
                             QFileDevice::FileModificationTime);
        }
        const QString path = dir->path();
        m_dirs.push_back(std::move(dir));
        return path;
    }

    // {name: {size, time ("yyyy-MM-dd HH:mm", local), folder}} for every entry of `path`.
    Q_INVOKABLE QVariantMap stat(const QString &path) const
    {
        static const char script[] = R"(
import json, os, sys, time
result = {}
for entry in os.scandir(sys.argv[1]):
    st = os.stat(entry.path)
    result[entry.name] = {"size": st.st_size, "folder": entry.is_dir(),
                          "time": time.strftime("%Y-%m-%d %H:%M", time.localtime(st.st_mtime))}
print(json.dumps(result))
)";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).toVariant().toMap();
    }

private:
    QTemporaryDir m_root; // first: it outlives the folders made in it
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

class Setup : public QuickTestSetup
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testFolders"), new TestFolders(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(quick_emperiphery, Setup)

#include "quick_emperiphery.moc"
