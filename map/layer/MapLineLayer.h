#pragma once

#include "MapRowLayer.h"

#include <QColor>

// Straight lines of a model's rows, all in one picture (QML "MapLineLayer"), each drawn twice
// in its `colorRole` colour: an underlay `underlayWidth` pixels wide at `underlayOpacity` under
// an overlay `overlayWidth` pixels wide; widths are view pixels at every zoom. The row
// `highlightRow` (-1: none) has the highlight widths and an overlay in `highlightColor`. Lines
// take no input.
class MapLineLayer : public MapRowLayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fromRole MEMBER m_fromRoleName WRITE setFromRole NOTIFY rolesChanged)
    Q_PROPERTY(QString toRole MEMBER m_toRoleName WRITE setToRole NOTIFY rolesChanged)
    Q_PROPERTY(QString colorRole MEMBER m_colorRoleName WRITE setColorRole NOTIFY rolesChanged)
    Q_PROPERTY(qreal underlayWidth MEMBER m_underlayWidth NOTIFY styleChanged)
    Q_PROPERTY(qreal overlayWidth MEMBER m_overlayWidth NOTIFY styleChanged)
    Q_PROPERTY(qreal underlayOpacity MEMBER m_underlayOpacity NOTIFY styleChanged)
    Q_PROPERTY(int highlightRow MEMBER m_highlightRow NOTIFY styleChanged)
    Q_PROPERTY(qreal highlightUnderlayWidth MEMBER m_highlightUnderlayWidth NOTIFY styleChanged)
    Q_PROPERTY(qreal highlightOverlayWidth MEMBER m_highlightOverlayWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor highlightColor MEMBER m_highlightColor NOTIFY styleChanged)

public:
    explicit MapLineLayer(QQuickItem *parent = nullptr);

    // The row's line as drawn: underlayWidth, overlayWidth, underlayColor, overlayColor,
    // underlayOpacity, overlayOpacity, visible.
    Q_INVOKABLE QVariantMap lineAt(int row) const;

    void setFromRole(const QString &role) { setRoleName(m_fromRoleName, role); }
    void setToRole(const QString &role) { setRoleName(m_toRoleName, role); }
    void setColorRole(const QString &role) { setRoleName(m_colorRoleName, role); }

    bool contains(const QPointF &) const override { return false; }

signals:
    void styleChanged();

protected:
    // Lines have no key: rows that come or go read every row again (line edits are one row at a
    // time, and no search filters the lines).
    void followRecords() override;
    void insertRecords(int first, int last) override;
    void removeRecords(int first, int last) override;
    void refreshRecords(int first, int last) override;
    void clearRecords() override { m_lines.clear(); }
    int recordCount() const override { return int(m_lines.size()); }
    bool paint(QPainter &painter, const MapViewport &view) override;
    void resolveRoles() override;

private:
    struct Line
    {
        std::optional<QPointF> from;
        std::optional<QPointF> to;
        QColor color;
        QString group;
    };

    void readRow(int row, Line &line) const;

    QList<Line> m_lines;
    int m_fromRole = -1;
    int m_toRole = -1;
    int m_colorRole = -1;
    QString m_fromRoleName;
    QString m_toRoleName;
    QString m_colorRoleName;
    qreal m_underlayWidth = 3;
    qreal m_overlayWidth = 2;
    qreal m_underlayOpacity = 0.8;
    int m_highlightRow = -1;
    qreal m_highlightUnderlayWidth = 5;
    qreal m_highlightOverlayWidth = 4;
    QColor m_highlightColor = Qt::blue;
};
