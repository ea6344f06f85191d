#include <QDesktopServices>
#include <QGeoRectangle>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QtQuickTest>

// Catches the links that the maps open, in place of the system's browser.
class LinkCatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    QStringList opened() const { return m_opened; }
    Q_INVOKABLE void clear()
    {
        m_opened.clear();
        emit openedChanged();
    }

public slots:
    void open(const QUrl &url)
    {
        m_opened.append(url.toString());
        emit openedChanged();
    }

signals:
    void openedChanged();

private:
    QStringList m_opened;
};

// What the pages hand to the maps from native code: a region as the stations list gives it,
// and a sorting proxy over a model.
class NativeHelpers : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QVariant region(double north, double west, double south, double east) const
    {
        return QVariant::fromValue(QGeoRectangle(QGeoCoordinate(north, west), QGeoCoordinate(south, east)));
    }
    Q_INVOKABLE QObject *sortingProxy(QObject *model, const QString &role)
    {
        auto *source = qobject_cast<QAbstractItemModel *>(model);
        auto *proxy = new QSortFilterProxyModel(this);
        proxy->setSourceModel(source);
        proxy->setSortRole(source->roleNames().key(role.toUtf8()));
        proxy->setDynamicSortFilter(true);
        proxy->sort(0);
        return proxy;
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
        engine->rootContext()->setContextProperty(QStringLiteral("linkCatcher"), &m_catcher);
        engine->rootContext()->setContextProperty(QStringLiteral("nativeHelpers"), &m_helpers);
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

private:
    LinkCatcher m_catcher;
    NativeHelpers m_helpers;
};

QUICK_TEST_MAIN_WITH_SETUP(quick_maplayer, Setup)
#include "quick_maplayer.moc"
