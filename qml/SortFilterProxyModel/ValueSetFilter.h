#pragma once

#include "Filter.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QVariant>

namespace qqsfpm {

// Keeps the rows whose `roleName` value is a member of `values`, like SQL's IN. Members match
// by type as well as by value: an integer 1 is not a member of [1.0]. A single string is one
// value, not a list of characters. A role the source model lacks reads as an invalid value.
class ValueSetFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant values READ values WRITE setValues NOTIFY valuesChanged)
    QML_NAMED_ELEMENT(ValueSetFilter)

public:
    explicit ValueSetFilter(QObject *parent = nullptr);

    // The values as written (repeats kept), as a list.
    QVariant values() const { return QVariant(m_values); }
    void setValues(const QVariant &values);

    // Whether a value is a member of the set, and how many distinct members there are.
    bool contains(const QVariant &value) const;
    int memberCount() const { return m_memberCount; }

signals:
    void valuesChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const override;

private:
    size_t hashOf(const QVariant &value) const;

    QVariantList m_values;
    // Members grouped by hash; the hash covers the value's type, so equal numbers of two
    // types land apart, and members that hash alike are told apart by QVariant equality.
    QHash<size_t, QVariantList> m_members;
    int m_memberCount = 0;

    // Values of less common types are hashed through their serialised form, written into one
    // buffer reserved once; a filter's row tests therefore run on one thread.
    mutable QByteArray m_bytes;
    mutable QBuffer m_buffer;
    mutable QDataStream m_stream;
};

} // namespace qqsfpm
