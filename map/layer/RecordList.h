#pragma once

#include <QList>

#include <memory>
#include <vector>

// A list of records, one a row, that rows enter and leave in runs anywhere in it: each record
// stays where it was made and the list moves only pointers, so that a search changing a
// thousand runs of rows of a long list costs little.
template<typename T>
class RecordList
{
public:
    qsizetype size() const { return qsizetype(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    const T &at(qsizetype row) const { return *m_records[size_t(row)]; }
    T &operator[](qsizetype row) { return *m_records[size_t(row)]; }

    // Puts `count` new records in at `first`.
    void insert(qsizetype first, qsizetype count)
    {
        std::vector<std::unique_ptr<T>> added;
        added.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            added.push_back(std::make_unique<T>());
        m_records.insert(m_records.begin() + first, std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
    }
    void remove(qsizetype first, qsizetype count)
    {
        m_records.erase(m_records.begin() + first, m_records.begin() + first + count);
    }
    void clear() { m_records.clear(); }

    template<typename Visit>
    void forEach(Visit visit) const
    {
        for (const std::unique_ptr<T> &record : m_records)
            visit(std::as_const(*record));
    }
    template<typename Visit>
    void forEach(Visit visit)
    {
        for (const std::unique_ptr<T> &record : m_records)
            visit(*record);
    }

private:
    std::vector<std::unique_ptr<T>> m_records;
};
