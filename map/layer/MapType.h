#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct TileId;

// One kind of map a plug-in offers: a name for people, the tile address rule and the
// attribution notice (rich text) shown while the map uses it.
class MapType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Map types come from a Plugin")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)

public:
    MapType(const QString &name, const QString &description, QObject *parent);

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    QString copyright() const { return m_copyright; }
    QString host() const { return m_host; }

    // A host holding "%z" is a template of "%z", "%x" and "%y"; any other host is followed by
    // "%z/%x/%y.png" (after a "/" when it lacks one).
    void setSource(const QString &host, const QString &copyright);
    QString tileUrl(const TileId &tile) const;

signals:
    void changed();

private:
    QString m_name;
    QString m_description;
    QString m_host;
    QString m_template;
    QString m_copyright;
};
