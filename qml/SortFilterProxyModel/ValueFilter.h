#pragma once

#include "Filter.h"

#include <QVariant>

namespace qqsfpm {

// Keeps the rows whose `roleName` value equals `value`; keeps every row while no value is set.
class ValueFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    QML_NAMED_ELEMENT(ValueFilter)

public:
    using RoleFilter::RoleFilter;

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);

signals:
    void valueChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const override;

private:
    QVariant m_value;
};

} // namespace qqsfpm
