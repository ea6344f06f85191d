/*
 * Decides which map types a plug-in object offers to QML, and with which tile address and
 * attribution. Once QML has set all properties, the name is matched against the known providers,
 * and until that succeeds no types are offered. Parameters are held as plain objects and looked up
 * by name whenever they are needed. Adding, clearing or changing one leads to refreshMapTypes(),
 * which rewrites the sources of two lasting MapType objects and announces the list only when its
 * members differ.
 */
#include "MapPlugin.h"

#include "MapType.h"
#include "TileServer.h"

#include <QDebug>
#include <QMetaProperty>

namespace {

const QString osmProvider = QStringLiteral("osm");
const QString customHostParameter = QStringLiteral("osm.mapping.custom.host");
const QString copyrightParameter = QStringLiteral("osm.mapping.copyright");

QString defaultCopyright()
{
    return QStringLiteral("© <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors");
}

} // namespace

// Both types are children of the plug-in and live as long as it does; a refresh changes their
// sources, never the objects, so pointers from mapTypes() stay valid until then.
MapPlugin::MapPlugin(QObject *parent)
    : QObject(parent)
    , m_standard(new MapType(QStringLiteral("Street Map"), QStringLiteral("Street map view in daylight mode"), this))
    , m_custom(new MapType(QStringLiteral("Custom URL Map"), QStringLiteral("Custom url map view set via urlprefix parameter"), this))
{
}

void MapPlugin::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    // While QML is still setting properties the name is just stored. componentComplete() attaches
    // later, when `preferred` and the parameters are known too.
    if (m_complete)
        attach();
}

void MapPlugin::setPreferred(const QStringList &preferred)
{
    if (preferred == m_preferred)
        return;
    m_preferred = preferred;
    emit preferredChanged();
}

void MapPlugin::setLocales(const QStringList &locales)
{
    if (locales == m_locales)
        return;
    m_locales = locales;
    emit localesChanged();
}

QStringList MapPlugin::availableServiceProviders() const
{
    return {osmProvider};
}

QQmlListProperty<QObject> MapPlugin::parameters()
{
    // The list property holds no data itself: its callbacks find the plug-in again through
    // list->object and work on m_parameters.
    return QQmlListProperty<QObject>(this, nullptr, &MapPlugin::appendParameter, &MapPlugin::parameterCount,
                                     &MapPlugin::parameterAt, &MapPlugin::clearParameters);
}

QString MapPlugin::parameter(const QString &name) const
{
    // The first parameter with the name wins over later duplicates. Objects destroyed in the
    // meantime leave null pointers in the list, which are skipped.
    for (const QPointer<QObject> &parameter : m_parameters) {
        if (parameter && parameter->property("name").toString() == name)
            return parameter->property("value").toString();
    }
    return QString();
}

QList<MapType *> MapPlugin::mapTypes() const
{
    if (!m_attached)
        return {};
    if (m_custom->host().isEmpty())
        return {m_standard};
    return {m_standard, m_custom};
}

void MapPlugin::componentComplete()
{
    m_complete = true;
    attach();
}

void MapPlugin::attach()
{
    if (m_name.isEmpty()) {
        // Without a name the first preferred provider that exists is taken, else the only one.
        QString chosen = osmProvider;
        // With preferred {"foo", "osm"}, "foo" is passed over and "osm" taken; with {"foo"} alone
        // the default stays.
        for (const QString &candidate : std::as_const(m_preferred)) {
            if (availableServiceProviders().contains(candidate)) {
                chosen = candidate;
                break;
            }
        }
        // Set directly, as setName() would call attach() again from within itself.
        m_name = chosen;
        emit nameChanged();
    }
    const bool attachedNow = availableServiceProviders().contains(m_name);
    if (!attachedNow)
        qWarning() << "Plugin: no map provider named" << m_name;
    // Going from one unknown name to another, for example, changes nothing here and sends no
    // signal beyond nameChanged().
    if (attachedNow == m_attached)
        return;
    // The flag has to be set before the refresh because mapTypes() reads it, and attached() comes
    // last so that its listeners find the types ready.
    m_attached = attachedNow;
    refreshMapTypes();
    if (m_attached)
        emit attached();
}

void MapPlugin::refreshMapTypes()
{
    const QString copyright = parameter(copyrightParameter);
    const QString shownCopyright = copyright.isEmpty() ? defaultCopyright() : copyright;
    m_standard->setSource(TileServer::configuredAddress(), shownCopyright);
    m_custom->setSource(parameter(customHostParameter).trimmed(), shownCopyright);
    const QList<MapType *> types = mapTypes();
    // The lists compare as pointers. A new host for a custom type already on offer changes that
    // type's source, but does not emit mapTypesChanged().
    if (types != m_offered) {
        m_offered = types;
        emit mapTypesChanged();
    }
}

void MapPlugin::addParameter(QObject *parameter)
{
    if (!parameter)
        return;
    m_parameters.append(parameter);
    // A parameter whose name or value changes later (a binding) updates the map types.
    const QMetaObject *meta = parameter->metaObject();
    // The signal to connect is known only at run time, so both ends are given as meta-methods. The
    // slot is found by its text, which has to match its declaration.
    const QMetaMethod refresh = metaObject()->method(metaObject()->indexOfSlot("refreshMapTypes()"));
    for (const char *property : {"name", "value"}) {
        // An object without the property gives index -1 and an invalid QMetaProperty, which has no
        // notify signal and is passed over.
        const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property));
        if (metaProperty.hasNotifySignal())
            connect(parameter, metaProperty.notifySignal(), this, refresh);
    }
    // The new parameter may already hold its value, in which case no change signal would follow.
    refreshMapTypes();
}

void MapPlugin::appendParameter(QQmlListProperty<QObject> *list, QObject *parameter)
{
    static_cast<MapPlugin *>(list->object)->addParameter(parameter);
}

qsizetype MapPlugin::parameterCount(QQmlListProperty<QObject> *list)
{
    return static_cast<MapPlugin *>(list->object)->m_parameters.size();
}

QObject *MapPlugin::parameterAt(QQmlListProperty<QObject> *list, qsizetype index)
{
    // An index out of range gives null, as does a parameter that has been destroyed.
    return static_cast<MapPlugin *>(list->object)->m_parameters.value(index);
}

void MapPlugin::clearParameters(QQmlListProperty<QObject> *list)
{
    auto *plugin = static_cast<MapPlugin *>(list->object);
    for (const QPointer<QObject> &parameter : std::as_const(plugin->m_parameters)) {
        // Without this, a parameter taken off the list would go on triggering refreshes.
        if (parameter)
            parameter->disconnect(plugin);
    }
    plugin->m_parameters.clear();
    plugin->refreshMapTypes();
}
