#pragma once

#include "MapRowLayer.h"
#include "SpatialGrid.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QUrl>

#include <functional>

// Circles of a model's rows, all in one picture (QML "MapCircleLayer"): each row is a disc
// `diameter` pixels across at map zoom `naturalZoom`, scaled by 2^(zoom - naturalZoom) at
// any other zoom, filled with its `colorRole` value and framed by `borderWidth` pixels of
// `borderColor` (both scaled likewise). The row whose key (`keyRole`) is `selectedKey` takes the
// selected size and frame; the row whose key is `accentKey` is filled with `accentColor`. A row
// with a `badgeRole` value above 0 carries the badge picture in `badgeColor`. Rows whose
// `excludeRole` value is `excludeValue`, and rows with no place, are not drawn. The place comes
// from `latitudeRole` and `longitudeRole` when no `placeRole` is set. Changes of fill
// and frame colour glide over 200 ms, of size over 250 ms (after the frame's colour when both
// change). Circles smaller than `minimumDiameter` pixels are not drawn. A left click on a
// circle emits clicked(key), a right click (with `rightButton`) rightClicked(key); of circles
// lying over each other the later row takes it; dimmed rows take no input unless
// `dimmedTakeInput`.
class MapCircleLayer : public MapRowLayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString latitudeRole MEMBER m_latitudeRoleName WRITE setLatitudeRole NOTIFY rolesChanged)
    Q_PROPERTY(QString longitudeRole MEMBER m_longitudeRoleName WRITE setLongitudeRole NOTIFY rolesChanged)
    Q_PROPERTY(QString colorRole MEMBER m_colorRoleName WRITE setColorRole NOTIFY rolesChanged)
    Q_PROPERTY(QString badgeRole MEMBER m_badgeRoleName WRITE setBadgeRole NOTIFY rolesChanged)
    Q_PROPERTY(QString excludeRole MEMBER m_excludeRoleName WRITE setExcludeRole NOTIFY rolesChanged)
    Q_PROPERTY(QVariant excludeValue MEMBER m_excludeValue WRITE setExcludeValue NOTIFY rolesChanged)
    Q_PROPERTY(qreal naturalZoom MEMBER m_naturalZoom WRITE setNaturalZoom NOTIFY styleChanged)
    Q_PROPERTY(qreal diameter MEMBER m_diameter WRITE setDiameter NOTIFY styleChanged)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY styleChanged)
    Q_PROPERTY(QString selectedKey MEMBER m_selectedKey WRITE setSelectedKey NOTIFY styleChanged)
    Q_PROPERTY(qreal selectedDiameter MEMBER m_selectedDiameter WRITE setSelectedDiameter NOTIFY styleChanged)
    Q_PROPERTY(qreal selectedBorderWidth MEMBER m_selectedBorderWidth WRITE setSelectedBorderWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor selectedBorderColor MEMBER m_selectedBorderColor WRITE setSelectedBorderColor NOTIFY styleChanged)
    Q_PROPERTY(QString accentKey MEMBER m_accentKey WRITE setAccentKey NOTIFY styleChanged)
    Q_PROPERTY(QColor accentColor MEMBER m_accentColor WRITE setAccentColor NOTIFY styleChanged)
    Q_PROPERTY(QUrl badgeSource MEMBER m_badgeSource WRITE setBadgeSource NOTIFY styleChanged)
    Q_PROPERTY(QColor badgeColor MEMBER m_badgeColor WRITE setBadgeColor NOTIFY styleChanged)
    Q_PROPERTY(qreal badgeSize MEMBER m_badgeSize WRITE setBadgeSize NOTIFY styleChanged)
    Q_PROPERTY(qreal minimumDiameter MEMBER m_minimumDiameter WRITE setMinimumDiameter NOTIFY styleChanged)
    Q_PROPERTY(bool dimmedTakeInput MEMBER m_dimmedTakeInput NOTIFY styleChanged)
    Q_PROPERTY(bool rightButton READ rightButton WRITE setRightButton NOTIFY styleChanged)
    // Whether the circle under the pointer is shaded while hovered; the selected one always is.
    Q_PROPERTY(bool hoverShading MEMBER m_hoverShading WRITE setHoverShading NOTIFY styleChanged)

public:
    explicit MapCircleLayer(QQuickItem *parent = nullptr);

    bool rightButton() const { return acceptedMouseButtons() & Qt::RightButton; }
    void setRightButton(bool right);

    // The row's circle as drawn now: key, x and y (its centre in the layer's pixels), diameter,
    // color, borderColor, borderWidth, opacity, visible, takesInput, badge.
    Q_INVOKABLE QVariantMap circleAt(int row) const;
    Q_INVOKABLE int rowOf(const QString &key) const;
    // The keys of every row, in row order.
    Q_INVOKABLE QStringList keys() const;
    // The smallest QGeoRectangle holding the place of every row that has one; undefined when none
    // has (what the map fits after a search).
    Q_INVOKABLE QVariant placesRegion() const;
    // The key of the circle taking input at the point, empty when none does.
    Q_INVOKABLE QString keyAt(qreal x, qreal y) const;

    bool contains(const QPointF &point) const override;

    void setLatitudeRole(const QString &role) { setRoleName(m_latitudeRoleName, role); }
    void setLongitudeRole(const QString &role) { setRoleName(m_longitudeRoleName, role); }
    void setColorRole(const QString &role) { setRoleName(m_colorRoleName, role); }
    void setBadgeRole(const QString &role) { setRoleName(m_badgeRoleName, role); }
    void setExcludeRole(const QString &role) { setRoleName(m_excludeRoleName, role); }
    void setExcludeValue(const QVariant &value);
    void setNaturalZoom(qreal zoom) { setStyle(m_naturalZoom, zoom); }
    void setDiameter(qreal diameter) { setStyle(m_diameter, diameter); }
    void setBorderWidth(qreal width) { setStyle(m_borderWidth, width); }
    void setBorderColor(const QColor &color) { setStyle(m_borderColor, color); }
    void setSelectedKey(const QString &key) { setStyle(m_selectedKey, key); }
    void setSelectedDiameter(qreal diameter) { setStyle(m_selectedDiameter, diameter); }
    void setSelectedBorderWidth(qreal width) { setStyle(m_selectedBorderWidth, width); }
    void setSelectedBorderColor(const QColor &color) { setStyle(m_selectedBorderColor, color); }
    void setAccentKey(const QString &key) { setStyle(m_accentKey, key); }
    void setAccentColor(const QColor &color) { setStyle(m_accentColor, color); }
    void setBadgeSource(const QUrl &source);
    void setBadgeColor(const QColor &color);
    void setBadgeSize(qreal size) { setStyle(m_badgeSize, size); }
    void setMinimumDiameter(qreal diameter) { setStyle(m_minimumDiameter, diameter); }
    void setHoverShading(bool shading) { setStyle(m_hoverShading, shading); }

signals:
    void styleChanged();
    void clicked(const QString &key);
    void rightClicked(const QString &key);

protected:
    void followRecords() override;
    void insertRecords(int first, int last) override;
    void removeRecords(int first, int last) override;
    void refreshRecords(int first, int last) override;
    void clearRecords() override;
    int recordCount() const override { return int(m_circles.size()); }
    const QObject *watchedAt(int row) const override { return m_circles.at(row).watched.object; }
    bool paint(QPainter &painter, const MapViewport &view) override;
    void resolveRoles() override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    struct Look
    {
        double diameter = 0;
        QColor fill;
        QColor border;
        double borderWidth = 0;
    };
    struct Circle
    {
        QString key;
        QString group;
        std::optional<QPointF> place;
        QColor color;
        bool excluded = false;
        bool badge = false;
        Watched watched;
        Look target;
        Look from;
        qint64 fillStart = -1;
        qint64 borderStart = -1;
        qint64 sizeStart = -1;
        bool sizeOut = false;
        bool selected = false;
    };

    template<typename T>
    void setStyle(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit styleChanged();
        restyle(0, recordCount() - 1, true);
    }
    void readRow(int row, Circle &circle);
    // Reads a row that came (back) to the layer.
    std::function<void(int, Circle &)> readComing();
    Look lookOf(const Circle &circle) const;
    Look lookNow(const Circle &circle, qint64 now) const;
    void restyle(int first, int last, bool animate);
    void restyle(Circle &circle, qint64 now, bool animate);
    bool drawn(const Circle &circle) const;
    bool takesInput(const Circle &circle) const;
    double scale() const;
    int rowAt(const QPointF &point) const;
    void rebuildGrid() const;
    QList<int> rowsIn(const QRectF &fractions) const;
    const QImage &sprite(const Look &look, double ratio, int shade);
    const QImage &badge(double pixels, double ratio);
    QImage loadImage(const QUrl &url, const QSize &size) const;

    RecordList<Circle> m_circles;
    int m_latitudeRole = -1;
    int m_longitudeRole = -1;
    int m_colorRole = -1;
    int m_badgeRole = -1;
    int m_excludeRole = -1;
    QString m_latitudeRoleName;
    QString m_longitudeRoleName;
    QString m_colorRoleName;
    QString m_badgeRoleName;
    QString m_excludeRoleName;
    QVariant m_excludeValue;
    qreal m_naturalZoom = 0;
    qreal m_diameter = 16;
    qreal m_borderWidth = 1;
    QColor m_borderColor = Qt::black;
    QString m_selectedKey;
    qreal m_selectedDiameter = 16;
    qreal m_selectedBorderWidth = 1;
    QColor m_selectedBorderColor = Qt::black;
    QString m_accentKey;
    QColor m_accentColor = Qt::black;
    QUrl m_badgeSource;
    QColor m_badgeColor = Qt::black;
    qreal m_badgeSize = 24;
    qreal m_minimumDiameter = 1;
    bool m_dimmedTakeInput = true;
    bool m_hoverShading = true;

    QString m_hoverKey;
    QString m_pressKey;
    QElapsedTimer m_clock;
    qint64 m_animationEnd = 0;
    QTimer m_tick;
    mutable SpatialGrid m_grid;
    mutable bool m_gridDirty = true;
    // The rectangle around the circles' places (fractions of the world), while known.
    struct PlacesBounds
    {
        QRectF rect;
        bool any = false;
        void add(const std::optional<QPointF> &place);
        // No place, or one strictly inside: its going leaves the bounds as they are.
        bool within(const std::optional<QPointF> &place) const;
    };
    mutable std::optional<PlacesBounds> m_placesBounds;
    struct SpriteKey
    {
        qint64 size;
        QRgb fill;
        QRgb border;
        qint64 borderWidth;
        int shade;
        bool operator==(const SpriteKey &other) const
        {
            return size == other.size && fill == other.fill && border == other.border
                && borderWidth == other.borderWidth && shade == other.shade;
        }
        friend size_t qHash(const SpriteKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size, key.fill, key.border, key.borderWidth, key.shade);
        }
    };
    QHash<SpriteKey, QImage> m_sprites;
    QHash<int, QImage> m_badges;
};
