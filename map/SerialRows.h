#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The rows of a list model whose rows are only ever appended, removed, or put back where they
// stood: each row has a serial that grows with every append, so the serials ascend with the rows.
// A row's serial never changes while it is listed, so an index that keeps serials stays true when
// other rows come or go, and the row of a serial is found by binary search: a change costs what it
// touches, not a walk over every row.
template<typename T>
class SerialRows
{
public:
    int size() const { return int(m_rows.size()); }
    const T &operator[](int row) const { return m_rows[size_t(row)]; }
    T &operator[](int row) { return m_rows[size_t(row)]; }
    quint64 serialAt(int row) const { return m_serials[size_t(row)]; }

    // The row of the serial, -1 when none is listed.
    int rowOf(quint64 serial) const
    {
        const int row = placeOf(serial);
        return row < size() && m_serials[size_t(row)] == serial ? row : -1;
    }
    // Where a row of that serial stands, or would stand.
    int placeOf(quint64 serial) const
    {
        return int(std::lower_bound(m_serials.begin(), m_serials.end(), serial) - m_serials.begin());
    }

    // Rows come at the end; their serials.
    quint64 append(const T &row)
    {
        m_rows.push_back(row);
        m_serials.push_back(m_next);
        return m_next++;
    }
    // A row taken out is put back where it stood, with its serial; its row.
    int restore(const T &row, quint64 serial)
    {
        const int at = placeOf(serial);
        m_rows.insert(m_rows.begin() + at, row);
        m_serials.insert(m_serials.begin() + at, serial);
        return at;
    }
    void removeAt(int row)
    {
        m_rows.erase(m_rows.begin() + row);
        m_serials.erase(m_serials.begin() + row);
    }
    // Every row anew, with new serials.
    void reset(std::vector<T> rows)
    {
        m_rows = std::move(rows);
        m_serials.resize(m_rows.size());
        for (quint64 &serial : m_serials)
            serial = m_next++;
    }

    // The rows of the serials listed, ascending.
    std::vector<int> rowsOf(const std::vector<quint64> &serials) const
    {
        std::vector<int> rows;
        rows.reserve(serials.size());
        for (quint64 serial : serials) {
            const int row = rowOf(serial);
            if (row >= 0)
                rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

private:
    std::vector<T> m_rows;
    std::vector<quint64> m_serials;
    quint64 m_next = 0;
};

// The serials of the rows under each key (a row may stand under several), for SerialRows.
template<typename Key>
class SerialIndex
{
public:
    void add(const Key &key, quint64 serial) { m_serials[key].push_back(serial); }
    void remove(const Key &key, quint64 serial)
    {
        const auto found = m_serials.find(key);
        if (found == m_serials.end())
            return;
        std::vector<quint64> &serials = found.value();
        serials.erase(std::remove(serials.begin(), serials.end(), serial), serials.end());
        if (serials.empty())
            m_serials.erase(found);
    }
    std::vector<quint64> serialsOf(const Key &key) const { return m_serials.value(key); }
    QList<Key> keys() const { return m_serials.keys(); }
    void clear() { m_serials.clear(); }

private:
    QHash<Key, std::vector<quint64>> m_serials;
};
