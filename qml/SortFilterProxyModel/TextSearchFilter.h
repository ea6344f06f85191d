#pragma once

#include "Filter.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QAbstractItemModel;

namespace qqsfpm {

// Keeps the rows in which the text of at least one of `roleNames` contains `text`, letters
// compared without regard to case as QString::contains with Qt::CaseInsensitive compares them;
// an empty text keeps every row. Each row's texts are case-folded once and kept until the source
// changes them, and a text that contains the previous one re-tests only the rows that one kept:
// a keystroke costs one pass over the kept texts, not a re-reading of every row.
class TextSearchFilter : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(QStringList roleNames READ roleNames WRITE setRoleNames NOTIFY roleNamesChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    QML_NAMED_ELEMENT(TextSearchFilter)

public:
    explicit TextSearchFilter(QObject *parent = nullptr);
    ~TextSearchFilter() override;

    QStringList roleNames() const { return m_roleNames; }
    void setRoleNames(const QStringList &roleNames);
    QString text() const { return m_text; }
    void setText(const QString &text);

    // The text as the search compares it: every character case-folded on its own.
    static QString foldedCase(const QString &text);

signals:
    void roleNamesChanged();
    void textChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const override;

private:
    enum RowFlag : quint8 { KeysMade = 1, Dropped = 2 };

    // Follows the proxy's source and its roles; forgets every row when either is another.
    void follow(const QQmlSortFilterProxyModel &proxy) const;
    void forgetRows() const;
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void disconnectSource() const;

    QStringList m_roleNames;
    QString m_text;
    QString m_folded;
    // Per source row: its folded texts (one per role) and what is known of it.
    mutable std::vector<QString> m_keys;
    mutable std::vector<quint8> m_flags;
    mutable QList<int> m_roles;
    mutable QPointer<const QAbstractItemModel> m_source;
    mutable quint64 m_rolesGeneration = 0;
    mutable QList<QMetaObject::Connection> m_connections;
};

} // namespace qqsfpm
