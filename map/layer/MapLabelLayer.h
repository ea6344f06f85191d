#pragma once

#include "MapRowLayer.h"
#include "SpatialGrid.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

// Labels of a model's rows, all in one picture (QML "MapLabelLayer"): the `textRole` line over
// the `subtextRole` line, each centred, outlined in `outlineColor`, as plain text. Each label is
// drawn once into a picture of its own, kept while its row stays (and after it leaves, for a
// search that brings it back), and placed with its bottom edge `lift` pixels above its row's
// place. Where a label would overlap one already placed (rows in order), it is left out; the
// label of `selectedKey` is always placed, first, drawn last and in `selectedColor`. A left
// click on a label emits clicked(key); a right click is taken and does nothing.
class MapLabelLayer : public MapRowLayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString textRole MEMBER m_textRoleName WRITE setTextRole NOTIFY rolesChanged)
    Q_PROPERTY(QString subtextRole MEMBER m_subtextRoleName WRITE setSubtextRole NOTIFY rolesChanged)
    Q_PROPERTY(QFont font MEMBER m_font WRITE setFont NOTIFY styleChanged)
    Q_PROPERTY(QFont subfont MEMBER m_subfont WRITE setSubfont NOTIFY styleChanged)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(QColor subcolor MEMBER m_subcolor WRITE setSubcolor NOTIFY styleChanged)
    Q_PROPERTY(QColor selectedColor MEMBER m_selectedColor WRITE setSelectedColor NOTIFY styleChanged)
    Q_PROPERTY(QColor outlineColor MEMBER m_outlineColor WRITE setOutlineColor NOTIFY styleChanged)
    Q_PROPERTY(QString selectedKey MEMBER m_selectedKey WRITE setSelectedKey NOTIFY selectedKeyChanged)
    Q_PROPERTY(qreal lift MEMBER m_lift WRITE setLift NOTIFY liftChanged)
    // How many labels were drawn into pictures so far (each once while its row stays).
    Q_PROPERTY(int renderedCount READ renderedCount NOTIFY styleChanged)

public:
    explicit MapLabelLayer(QQuickItem *parent = nullptr);

    int renderedCount() const { return m_renderedCount; }

    // The keys of the labels placed at the view's zoom, in drawing order (the selected last).
    Q_INVOKABLE QStringList placedKeys() const;
    // Where the row's label stands in the layer's pixels (x, y, width, height), and whether
    // it is placed (placed) and has a place at all (visible).
    Q_INVOKABLE QVariantMap labelAt(int row) const;
    Q_INVOKABLE QString keyAt(qreal x, qreal y) const;

    bool contains(const QPointF &point) const override;

    void setTextRole(const QString &role) { setRoleName(m_textRoleName, role); }
    void setSubtextRole(const QString &role) { setRoleName(m_subtextRoleName, role); }
    void setFont(const QFont &font) { setStyle(m_font, unhinted(font)); }
    void setSubfont(const QFont &font) { setStyle(m_subfont, unhinted(font)); }
    void setColor(const QColor &color) { setStyle(m_color, color); }
    void setSubcolor(const QColor &color) { setStyle(m_subcolor, color); }
    void setSelectedColor(const QColor &color) { setStyle(m_selectedColor, color); }
    void setOutlineColor(const QColor &color) { setStyle(m_outlineColor, color); }
    void setSelectedKey(const QString &key);
    void setLift(qreal lift);

signals:
    void styleChanged();
    void selectedKeyChanged();
    void liftChanged();
    void clicked(const QString &key);

protected:
    void followRecords() override;
    void insertRecords(int first, int last) override;
    void removeRecords(int first, int last) override;
    void refreshRecords(int first, int last) override;
    void clearRecords() override;
    int recordCount() const override { return int(m_labels.size()); }
    const QObject *watchedAt(int row) const override { return m_labels.at(row).watched.object; }
    bool paint(QPainter &painter, const MapViewport &view) override;
    void resolveRoles() override;
    void viewMoved(bool zoomed) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Label
    {
        QString key;
        QString text;
        QString subtext;
        std::optional<QPointF> place;
        Watched watched;
        QSizeF size;
        QImage picture;
        QImage selectedPicture;
    };

    template<typename T>
    void setStyle(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        m_metrics.reset();
        dropPutAside(m_labels);
        m_topAdvances.clear();
        m_bottomAdvances.clear();
        m_labels.forEach([this](Label &label) {
            label.picture = QImage();
            label.selectedPicture = QImage();
            label.size = measure(label);
        });
        emit styleChanged();
        replace();
    }
    void readRow(int row, Label &label);
    QSizeF measure(const Label &label) const;
    // Text laid out as Qt Quick lays out its text, without hinting. Every attribute counts as
    // set: a painter takes the ones a font leaves unset (a family inherited in QML) from its
    // device's default font.
    static QFont unhinted(QFont font)
    {
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setResolveMask(QFont::AllPropertiesResolved);
        return font;
    }
    // The width of the text as a painter draws it on a picture.
    static double paintedWidth(const QString &text, const QFont &font);
    static double advanceOf(const QString &text, const QFontMetricsF &metrics, QHash<QChar, double> &advances);
    QImage render(const Label &label, bool selected, double ratio) const;
    // World-pixel rectangle of a label at the view's zoom.
    QRectF boxOf(const Label &label) const;
    void replace();
    void placeLabels() const;
    int rowAt(const QPointF &point) const;

    RecordList<Label> m_labels;
    int m_textRole = -1;
    int m_subtextRole = -1;
    QString m_textRoleName;
    QString m_subtextRoleName;
    QFont m_font;
    QFont m_subfont;
    QColor m_color = Qt::black;
    QColor m_subcolor = Qt::darkGray;
    QColor m_selectedColor = Qt::blue;
    QColor m_outlineColor = Qt::white;
    QString m_selectedKey;
    qreal m_lift = 0;
    int m_renderedCount = 0;
    QString m_pressKey;

    // The two fonts' metrics, made again when a style changes.
    mutable std::optional<std::pair<QFontMetricsF, QFontMetricsF>> m_metrics;
    mutable QHash<QChar, double> m_topAdvances;
    mutable QHash<QChar, double> m_bottomAdvances;
    mutable bool m_placementDirty = true;
    mutable QList<int> m_placed;
    mutable SpatialGrid m_placedGrid;
};
