/*
 * Compares a role's value with one wanted value using QVariant equality.
 */
#include "ValueFilter.h"

namespace qqsfpm {

void ValueFilter::setValue(const QVariant &value)
{
    // QVariant finds 1 and 1.0 equal, so the type is compared too.
    if (m_value == value && m_value.metaType() == value.metaType())
        return;
    m_value = value;
    emit valueChanged();
    invalidate();
}

bool ValueFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    return !m_value.isValid() || sourceData(sourceIndex, proxy) == m_value;
}

} // namespace qqsfpm
