/*
 * Keeps rows whose role value belongs to a set, found by hash instead of comparing with each
 * member. setValues() turns its input into a list and sorts the distinct values into buckets keyed
 * by hashOf(); contains() hashes a row's value the same way and compares it only with that bucket.
 * Values without a direct hash are written through a stream into one reused buffer, so hashOf()
 * changes shared state although it is const.
 */
#include "ValueSetFilter.h"

#include <QJSValue>

namespace qqsfpm {

namespace {

QVariantList normalised(QVariant values)
{
    // A JavaScript array assigned from QML can arrive wrapped in a QJSValue and must be unwrapped
    // before its type is examined.
    if (values.metaType() == QMetaType::fromType<QJSValue>())
        values = values.value<QJSValue>().toVariant();
    const int type = values.metaType().id();
    // Strings and byte arrays are kept whole, so "abc" is one member and not a sequence of
    // characters. Anything that is no list becomes a one-member set.
    if (type == QMetaType::QString || type == QMetaType::QByteArray || !values.canConvert<QVariantList>())
        return {values};
    return values.toList();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.metaType() == b.metaType() && a == b;
}

bool sameValues(const QVariantList &a, const QVariantList &b)
{
    // Lists of different length are unequal, and order counts: [2, 1] after [1, 2] is treated as a
    // change.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), sameValue);
}

} // namespace

ValueSetFilter::ValueSetFilter(QObject *parent)
    : RoleFilter(parent)
{
    // Room kept for serialised values, so that hashing typical ones need not reallocate.
    m_bytes.reserve(1000);
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::WriteOnly);
    m_stream.setDevice(&m_buffer);
}

void ValueSetFilter::setValues(const QVariant &values)
{
    QVariantList list = normalised(values);
    // Compared by type too: [1.0] after [1] is another set.
    if (sameValues(list, m_values))
        return;
    m_values = std::move(list);
    m_members.clear();
    m_memberCount = 0;
    for (const QVariant &value : std::as_const(m_values)) {
        QVariantList &bucket = m_members[hashOf(value)];
        // Duplicates are stored once: [1, 1, 2] leaves two members, while m_values keeps all three
        // entries. A bucket holds more than one value only when hashes collide.
        if (!bucket.contains(value)) {
            bucket.append(value);
            ++m_memberCount;
        }
    }
    emit valuesChanged();
    invalidate();
}

size_t ValueSetFilter::hashOf(const QVariant &value) const
{
    // Every hash covers the value's type, so equal numbers of two types never meet. The
    // common types are hashed directly, which costs about what one comparison does.
    const QMetaType type = value.metaType();
    const size_t typeHash = qHash(type.id());
    switch (type.id()) {
    case QMetaType::QString:
        // The cast is valid because the type id matched exactly; it reads the value in place
        // without a conversion or copy.
        return qHashMulti(typeHash, *static_cast<const QString *>(value.constData()));
    case QMetaType::QByteArray:
        return qHashMulti(typeHash, *static_cast<const QByteArray *>(value.constData()));
    case QMetaType::Int:
        return qHashMulti(typeHash, *static_cast<const int *>(value.constData()));
    case QMetaType::UInt:
        return qHashMulti(typeHash, *static_cast<const uint *>(value.constData()));
    case QMetaType::LongLong:
        return qHashMulti(typeHash, *static_cast<const qlonglong *>(value.constData()));
    case QMetaType::ULongLong:
        return qHashMulti(typeHash, *static_cast<const qulonglong *>(value.constData()));
    case QMetaType::Double:
        return qHashMulti(typeHash, *static_cast<const double *>(value.constData()));
    case QMetaType::Bool:
        return qHashMulti(typeHash, *static_cast<const bool *>(value.constData()));
    default:
        break;
    }
    if (type.isValid() && !type.hasRegisteredDataStreamOperators()) {
        // No serialised form (object pointers and the like): the type, and the pointer itself.
        size_t hash = typeHash;
        // Values that are not pointers share one hash per type here, so equality within the bucket
        // tells them apart.
        if (type.flags() & QMetaType::IsPointer)
            hash = qHashMulti(hash, *static_cast<void *const *>(value.constData()));
        return hash;
    }
    // Any other value through its serialised form: its type, null flag and contents.
    m_buffer.seek(0);
    // Clears an error left by an earlier write, which would otherwise make the stream ignore this
    // one.
    m_stream.resetStatus();
    m_stream << value;
    // Only the bytes up to the write position belong to this value. After a 40-byte value, a
    // 12-byte one leaves 28 old bytes behind it, which must not enter the hash.
    return qHashBits(m_bytes.constData(), size_t(m_buffer.pos()), 0);
}

bool ValueSetFilter::contains(const QVariant &value) const
{
    const auto bucket = m_members.constFind(hashOf(value));
    // Equal hashes do not prove equal values, so the bucket is still compared. An empty set has no
    // buckets and accepts no value.
    return bucket != m_members.cend() && bucket->contains(value);
}

bool ValueSetFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxy) const
{
    return contains(sourceData(sourceIndex, proxy));
}

} // namespace qqsfpm
