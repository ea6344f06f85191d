#pragma once

#include <QList>

#include <vector>

// A list of records, one a row, that rows enter and leave in runs anywhere in it: each record
// stays where it was made and the list moves only plain pointers (a block copy), so that a search
// changing a thousand runs of rows of a long list costs little.
template<typename T>
class RecordList
{
public:
    RecordList() = default;
    RecordList(const RecordList &) = delete;
    RecordList &operator=(const RecordList &) = delete;
    ~RecordList() { clear(); }

    qsizetype size() const { return qsizetype(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    const T &at(qsizetype row) const { return *m_records[size_t(row)]; }
    T &operator[](qsizetype row) { return *m_records[size_t(row)]; }

    // Puts `count` new records in at `first`.
    void insert(qsizetype first, qsizetype count)
    {
        std::vector<T *> added;
        added.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            added.push_back(new T());
        m_records.insert(m_records.begin() + first, added.begin(), added.end());
    }
    void remove(qsizetype first, qsizetype count)
    {
        const auto begin = m_records.begin() + first;
        for (auto record = begin; record != begin + count; ++record)
            delete *record;
        m_records.erase(begin, begin + count);
    }
    void clear()
    {
        for (T *record : m_records)
            delete record;
        m_records.clear();
    }

    template<typename Visit>
    void forEach(Visit visit) const
    {
        for (const T *record : m_records)
            visit(*record);
    }
    template<typename Visit>
    void forEach(Visit visit)
    {
        for (T *record : m_records)
            visit(*record);
    }

private:
    // Owned; plain pointers so that moving them is a block copy.
    std::vector<T *> m_records;
};
