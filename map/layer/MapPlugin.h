#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class MapType;

// The map provider of the maps that name it (QML "Plugin"). The one provider is "osm": its
// street map from the deployment's tile server (TileServer), and its "Custom URL Map" while
// the parameter "osm.mapping.custom.host" names a tile server. "osm.mapping.copyright" replaces the attribution notice. Parameters are
// QtPositioning's PluginParameter objects (any object with "name" and "value" will do).
class MapPlugin : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Plugin)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QStringList preferred READ preferred WRITE setPreferred NOTIFY preferredChanged)
    Q_PROPERTY(QStringList locales READ locales WRITE setLocales NOTIFY localesChanged)
    Q_PROPERTY(bool isAttached READ isAttached NOTIFY attached)
    Q_PROPERTY(QStringList availableServiceProviders READ availableServiceProviders CONSTANT)
    Q_PROPERTY(QQmlListProperty<QObject> parameters READ parameters)
    Q_CLASSINFO("DefaultProperty", "parameters")

public:
    explicit MapPlugin(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QStringList preferred() const { return m_preferred; }
    void setPreferred(const QStringList &preferred);
    QStringList locales() const { return m_locales; }
    void setLocales(const QStringList &locales);
    bool isAttached() const { return m_attached; }
    QStringList availableServiceProviders() const;
    QQmlListProperty<QObject> parameters();

    // The value of a parameter, empty when it is not given.
    QString parameter(const QString &name) const;
    // The map types on offer; empty until the plug-in is attached to a provider.
    QList<MapType *> mapTypes() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void nameChanged();
    void preferredChanged();
    void localesChanged();
    void attached();
    void mapTypesChanged();

private slots:
    void refreshMapTypes();

private:
    void attach();
    void addParameter(QObject *parameter);

    static void appendParameter(QQmlListProperty<QObject> *list, QObject *parameter);
    static qsizetype parameterCount(QQmlListProperty<QObject> *list);
    static QObject *parameterAt(QQmlListProperty<QObject> *list, qsizetype index);
    static void clearParameters(QQmlListProperty<QObject> *list);

    QString m_name;
    QStringList m_preferred;
    QStringList m_locales;
    QList<QPointer<QObject>> m_parameters;
    QList<MapType *> m_offered;
    bool m_complete = false;
    bool m_attached = false;
    MapType *m_standard;
    MapType *m_custom;
};
