#pragma once

#include "MapItemBase.h"
#include "RecordList.h"
#include "WebMercator.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QImage>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <optional>
#include <vector>

class QPainter;

// A whole map layer of model rows drawn by one item into one picture (a single scene-graph
// node), for models of thousands of rows where an item per row would not keep up. It follows the
// model's data changes row by row, and the runs of rows that came or went in a pass of the event
// loop one by one (stations added to a list of 50,000, or one removed with its lamps, cost their
// own rows), as long as they are a few and only the last of them brought rows (rows that came are
// read as the model stands after them). Rows that move, or runs past those (a search sends a
// notification for every run of rows it hides or brings back), mark the records stale: they
// follow the model's rows once, in the next pass of the event loop or when something asks for
// them first, each row keeping the record of its key. Only a new model or a reset reads every row
// again. It covers the map and is laid out anew whenever the view moves; it takes input only
// where a row's drawing lies (contains()), so presses elsewhere reach what is beneath.
// While `dimmed` holds, rows whose group (the `groupRole` value) is not `activeGroup` are drawn
// at half opacity.
class MapRowLayer : public MapItemBase
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // How often every row was loaded anew (a new model or a reset).
    Q_PROPERTY(int loadCount READ loadCount NOTIFY loadCountChanged)
    Q_PROPERTY(QString groupRole READ groupRole WRITE setGroupRole NOTIFY groupRoleChanged)
    // The role that names a row (its key), and the role holding its place, or (with
    // placeProperty) an object whose property holds it.
    Q_PROPERTY(QString keyRole MEMBER m_keyRoleName WRITE setKeyRole NOTIFY rolesChanged)
    Q_PROPERTY(QString placeRole MEMBER m_placeRoleName WRITE setPlaceRole NOTIFY rolesChanged)
    Q_PROPERTY(QString placeProperty MEMBER m_placeProperty WRITE setPlaceProperty NOTIFY rolesChanged)
    Q_PROPERTY(QString activeGroup READ activeGroup WRITE setActiveGroup NOTIFY activeGroupChanged)
    Q_PROPERTY(bool dimmed READ dimmed WRITE setDimmed NOTIFY dimmedChanged)

public:
    explicit MapRowLayer(QQuickItem *parent = nullptr);
    ~MapRowLayer() override;

    QObject *model() const { return m_model; }
    void setModel(QObject *model);
    int count() const
    {
        followRows();
        return recordCount();
    }
    int loadCount() const { return m_loadCount; }
    QString groupRole() const { return m_groupRoleName; }
    void setGroupRole(const QString &role);
    QString activeGroup() const { return m_activeGroup; }
    void setActiveGroup(const QString &group);
    bool dimmed() const { return m_dimmed; }
    void setDimmed(bool dimmed);
    void setKeyRole(const QString &role) { setRoleName(m_keyRoleName, role); }
    void setPlaceRole(const QString &role) { setRoleName(m_placeRoleName, role); }
    void setPlaceProperty(const QString &property) { setRoleName(m_placeProperty, property); }

    void relayout(const MapViewport &viewport, const QPointF &origin) override;

    // A place given as a QGeoCoordinate, or as a [latitude, longitude] list (a list of exactly
    // 0, 0 or anything else means no place: how stations keep a missing one), or as an object
    // whose `property` holds either; as fractions of the world's width and height.
    static std::optional<QPointF> placeOf(const QVariant &value, const QByteArray &property = {});

signals:
    void modelChanged();
    void countChanged();
    void loadCountChanged();
    void groupRoleChanged();
    void activeGroupChanged();
    void dimmedChanged();
    void rolesChanged();

protected:
    // followRecords makes the records those of the model's rows as they stand now, reading the
    // rows that are new to the layer; the rows [first, last] changed; clearRecords puts every
    // record aside (their rows are read anew as they come back).
    virtual void followRecords() = 0;
    // The rows [first, last] came, reading them, or went; the other records stay as they are.
    virtual void insertRecords(int first, int last) = 0;
    virtual void removeRecords(int first, int last) = 0;
    virtual void refreshRecords(int first, int last) = 0;
    virtual void clearRecords() = 0;
    virtual int recordCount() const = 0;
    // The object whose place the row's record follows (placeProperty), if any.
    virtual const QObject *watchedAt(int row) const
    {
        Q_UNUSED(row)
        return nullptr;
    }
    // Draws the layer for the view (the picture's area, larger than the item); returns whether
    // anything was drawn.
    virtual bool paint(QPainter &painter, const MapViewport &view) = 0;
    // The view moved; `zoomed` when its zoom level changed too.
    virtual void viewMoved(bool zoomed) { Q_UNUSED(zoomed) }
    // The roles were looked up again (a new model or a reset).
    virtual void resolveRoles() {}

    QAbstractItemModel *itemModel() const { return m_model; }
    int roleOf(const QString &name) const;
    QVariant valueAt(int row, int role) const;
    QString groupAt(int row) const { return valueAt(row, m_groupRole).toString(); }
    const QString &placeRole() const { return m_placeRoleName; }
    QString keyOfRow(int row) const { return valueAt(row, m_keyRole).toString(); }
    // The row's group, given its key (read once when both are the same role).
    QString groupOfRow(int row, const QString &key) const { return m_groupRole == m_keyRole ? key : groupAt(row); }
    // The row's value of the role as text, given its key.
    QString textOfRow(int row, int role, const QString &key) const
    {
        return role == m_keyRole && role >= 0 ? key : valueAt(row, role).toString();
    }
    // An object whose place property a row follows, and the connection that follows it.
    struct Watched
    {
        // Guarded: the record of a row that a search hid outlives the row and may outlive the object.
        QPointer<QObject> object;
        QMetaObject::Connection connection;
    };
    // The row's place by placeRole and placeProperty; `watched` is the object followed for it,
    // made the row's present object.
    std::optional<QPointF> readPlace(int row, Watched &watched);
    // Sets a role name and loads every row anew.
    void setRoleName(QString &member, const QString &value);
    bool isDimmed(const QString &group) const { return m_dimmed && group != m_activeGroup; }
    const MapViewport &view() const { return m_view; }
    // The layer's drawing changed: it is drawn anew for the next frame (a move of the view alone
    // moves the last drawing when it still covers the view).
    void repaint();
    // Brings the layer to the map's present view (on the GUI thread only).
    void followView() const;
    // Brings the records to the model's present rows when rows came, went or moved (on the GUI
    // thread only; everything that answers for the rows asks for this first).
    void followRows() const;
    bool hasView() const { return m_hasView; }
    // World pixels of a place at the view's zoom, and view pixels.
    QPointF toWorld(const QPointF &fraction) const;
    QPointF toView(const QPointF &fraction) const;
    // The view point as a fraction of the world.
    QPointF fractionAt(const QPointF &viewPoint) const;
    // Follows `property` of the object so that its row is read again when it changes.
    void watch(Watched &watched, QObject *object);
    QMetaProperty placePropertyOf(const QObject *object);
    static void unwatch(Watched &watched);
    // For records that each follow an object (their `watched`): makes them those of the model's
    // rows, reading the rows new to the layer with `read(row, record)`; puts them all aside; lets
    // the ones put aside go.
    template<typename T, typename Read>
    void followModel(RecordList<T> &records, Read read)
    {
        const int rows = m_model ? m_model->rowCount() : 0;
        records.follow(rows, [this](int row) { return keyOfRow(row); }, read, unwatchRecord<T>);
    }
    template<typename T, typename Read>
    void insertModelRows(RecordList<T> &records, int first, int last, Read read)
    {
        records.insert(first, last, [this](int row) { return keyOfRow(row); }, read);
    }
    template<typename T>
    static void removeModelRows(RecordList<T> &records, int first, int last)
    {
        records.remove(first, last, unwatchRecord<T>);
    }
    template<typename T>
    static void putAside(RecordList<T> &records)
    {
        records.clear(unwatchRecord<T>);
    }
    template<typename T>
    static void dropPutAside(RecordList<T> &records)
    {
        records.dropKept(unwatchRecord<T>);
    }
    // Loads every row anew; before the item is complete, once it is.
    void loadAll();

    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private slots:
    // A followed object changed: its rows are read again in the next pass of the event loop, with
    // the other changes of the pass.
    void onWatchedChanged();

private:
    template<typename T>
    static void unwatchRecord(T &record)
    {
        unwatch(record.watched);
    }
    void connectModel();
    void onRowsChanged(const QModelIndex &parent);
    // A run of rows that came (inserted) or went, first to last.
    struct Run
    {
        bool inserted = false;
        int first = 0;
        int last = 0;
    };
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    // Follows the run by itself in the next pass of the event loop, unless runs it cannot follow
    // one by one come first.
    void followRunSoon(const QModelIndex &parent, const Run &run);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void followRowsNow();
    void refreshWatched();

    QPointer<QAbstractItemModel> m_model;
    QString m_groupRoleName;
    int m_groupRole = -1;
    QString m_keyRoleName;
    int m_keyRole = -1;
    QString m_placeRoleName;
    int m_placeRole = -1;
    QString m_placeProperty;
    // The place property by the class of the rows' objects (invalid: none).
    QHash<const QMetaObject *, QMetaProperty> m_placeProperties;
    QString m_activeGroup;
    bool m_dimmed = false;
    int m_loadCount = 0;
    bool m_complete = false;
    // The followed objects that changed since the last pass, or every one of them.
    QSet<const QObject *> m_changedObjects;
    bool m_allWatchedChanged = false;
    // Rows came, went or moved since the records last followed them.
    bool m_rowsStale = false;
    // The runs of rows that came or went since the records last followed the model, in order.
    std::vector<Run> m_runs;
    MapViewport m_view;
    bool m_hasView = false;
    // The picture shown, and the one shown before it.
    QImage m_image;
    QImage m_spare;
    // The world pixels the picture covers, at its zoom, and whether anything was drawn.
    QRectF m_pictureArea;
    double m_pictureZoom = -1;
    bool m_pictureDrawn = false;
    bool m_contentDirty = true;
    // Runs from a frame that showed a scaled picture until the view rests.
    QTimer m_rest;
};
