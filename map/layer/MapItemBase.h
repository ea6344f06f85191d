#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class MapView;
class MapViewport;

// An item placed by geographic coordinates: a child of a Map, or a delegate of a MapItemView
// that is a child of a Map. The map lays it out before each frame in which the view or the
// item changed.
class MapItemBase : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit MapItemBase(QQuickItem *parent = nullptr);
    ~MapItemBase() override;

    MapView *map() const { return m_map; }
    // Places the item for the viewport; origin is the world pixel that lies at (0, 0) of the
    // item's parent.
    virtual void relayout(const MapViewport &viewport, const QPointF &origin) = 0;

    // Finds the map again after the item or its view moved to another parent.
    void reattach();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    // Asks the map to lay this item out again before the next frame.
    void requestLayout();

private:
    friend class MapView;
    MapView *m_map = nullptr;
};
