#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

// A layer's records, one a row of its model, each with the `key` of its row. The list follows
// the model's rows as a whole (follow()), or a run of rows that came or went at a time (insert(),
// remove()): a row keeps the record of its key, so that a search
// that hides thousands of rows and its clearing that brings them back cost a look-up a row shown,
// not a step for every run of rows that left or came. Records whose rows left are kept aside,
// with all that was made for them (pictures, followed objects), for their return.
template<typename T>
class RecordList
{
public:
    RecordList() = default;
    RecordList(const RecordList &) = delete;
    RecordList &operator=(const RecordList &) = delete;
    ~RecordList()
    {
        for (Slot *slot : std::as_const(m_byKey))
            delete slot;
        for (Slot *slot : m_unindexed)
            delete slot;
    }

    qsizetype size() const { return qsizetype(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    const T &at(qsizetype row) const { return m_records[size_t(row)]->record; }
    T &operator[](qsizetype row) { return m_records[size_t(row)]->record; }

    // Makes the list that of the model's `rows` rows. Row r takes the record of its key
    // `keyOf(r)` that it had, or one kept aside, or a new one; `read(r, record)` reads the row
    // into every record that was not in the list (its key set already). Records whose rows left
    // are kept aside while not more are kept than the list ever held; past that every kept one
    // goes, through `drop`. Only the first record of a key is found again; one without a key, or
    // a second one of a key, goes when its row leaves.
    template<typename KeyOf, typename Read, typename Drop>
    void follow(int rows, KeyOf keyOf, Read read, Drop drop)
    {
        const quint64 previous = m_pass++;
        m_records.clear();
        m_records.reserve(size_t(std::max(rows, 0)));
        std::vector<Slot *> unindexed;
        m_listedIndexed = 0;
        for (int row = 0; row < rows; ++row) {
            Slot *slot = slotFor(keyOf(row), unindexed);
            if (slot->pass != previous)
                read(row, slot->record);
            slot->pass = m_pass;
            m_listedIndexed += slot->indexed ? 1 : 0;
            m_records.push_back(slot);
        }
        // Records that no key finds go with their rows.
        for (Slot *slot : m_unindexed) {
            if (slot->pass == m_pass)
                unindexed.push_back(slot);
            else
                destroy(slot, drop);
        }
        m_unindexed.swap(unindexed);
        m_peak = std::max(m_peak, qsizetype(m_records.size()));
        dropKeptPastPeak(drop);
    }
    // The model's rows first to last came: each takes the record of its key kept aside, or a new
    // one, read with `read(row, record)`. The other records stay as they are.
    template<typename KeyOf, typename Read>
    void insert(int first, int last, KeyOf keyOf, Read read)
    {
        std::vector<Slot *> added;
        added.reserve(size_t(std::max(last - first + 1, 0)));
        for (int row = first; row <= last; ++row) {
            Slot *slot = slotFor(keyOf(row), m_unindexed);
            read(row, slot->record);
            slot->pass = m_pass;
            m_listedIndexed += slot->indexed ? 1 : 0;
            added.push_back(slot);
        }
        m_records.insert(m_records.begin() + first, added.begin(), added.end());
        m_peak = std::max(m_peak, qsizetype(m_records.size()));
    }
    // The model's rows first to last went: their records are kept aside as follow() keeps them.
    template<typename Drop>
    void remove(int first, int last, Drop drop)
    {
        first = std::max(first, 0);
        last = std::min(last, int(m_records.size()) - 1);
        if (first > last)
            return;
        for (int row = first; row <= last; ++row) {
            Slot *slot = m_records[size_t(row)];
            if (slot->indexed) {
                // Out of the list: no pass is 0.
                slot->pass = 0;
                --m_listedIndexed;
            } else {
                m_unindexed.erase(std::find(m_unindexed.begin(), m_unindexed.end(), slot));
                destroy(slot, drop);
            }
        }
        m_records.erase(m_records.begin() + first, m_records.begin() + last + 1);
        dropKeptPastPeak(drop);
    }
    // The row's record takes another key (its row's key changed).
    void rekey(qsizetype row, const QString &key)
    {
        Slot *slot = m_records[size_t(row)];
        if (slot->record.key == key)
            return;
        if (slot->indexed) {
            m_byKey.remove(slot->record.key);
            slot->indexed = false;
            --m_listedIndexed;
        } else {
            m_unindexed.erase(std::find(m_unindexed.begin(), m_unindexed.end(), slot));
        }
        slot->record.key = key;
        if (index(slot))
            ++m_listedIndexed;
        else
            m_unindexed.push_back(slot);
    }
    // Puts every record aside (a reset of the model: the rows are read anew as they return).
    template<typename Drop>
    void clear(Drop drop)
    {
        ++m_pass;
        m_records.clear();
        m_listedIndexed = 0;
        for (Slot *slot : m_unindexed)
            destroy(slot, drop);
        m_unindexed.clear();
    }
    // Lets every record kept aside go (what was made for them no longer holds).
    template<typename Drop>
    void dropKept(Drop drop)
    {
        for (auto slot = m_byKey.begin(); slot != m_byKey.end();) {
            if ((*slot)->pass == m_pass) {
                ++slot;
                continue;
            }
            destroy(*slot, drop);
            slot = m_byKey.erase(slot);
        }
    }

    template<typename Visit>
    void forEach(Visit visit) const
    {
        for (const Slot *slot : m_records)
            visit(slot->record);
    }
    template<typename Visit>
    void forEach(Visit visit)
    {
        for (Slot *slot : m_records)
            visit(slot->record);
    }

private:
    struct Slot
    {
        T record;
        // The last follow() that gave the record a row: it is in the list while that is the
        // list's present pass.
        quint64 pass = 0;
        // Whether its key finds it.
        bool indexed = false;
    };

    // The record a row of this key takes: the one kept aside under the key, else a new one (put
    // in `unindexed` when no key finds it).
    Slot *slotFor(const QString &key, std::vector<Slot *> &unindexed)
    {
        Slot *slot = key.isEmpty() ? nullptr : m_byKey.value(key);
        if (slot && slot->pass == m_pass)
            slot = nullptr;
        if (!slot) {
            slot = new Slot;
            slot->record.key = key;
            if (!index(slot))
                unindexed.push_back(slot);
        }
        return slot;
    }
    // Lets the records kept aside go once more are kept than the list ever held.
    template<typename Drop>
    void dropKeptPastPeak(Drop drop)
    {
        if (m_byKey.size() - m_listedIndexed > m_peak)
            dropKept(drop);
    }
    // Makes the record found by its key, unless it has none or another record has that key.
    bool index(Slot *slot)
    {
        if (slot->record.key.isEmpty())
            return false;
        Slot *&found = m_byKey[slot->record.key];
        if (found)
            return false;
        found = slot;
        slot->indexed = true;
        return true;
    }
    template<typename Drop>
    static void destroy(Slot *slot, Drop drop)
    {
        drop(slot->record);
        delete slot;
    }

    // In row order; plain pointers so that the list moves no record.
    std::vector<Slot *> m_records;
    // Owned: the first record of each key, in the list or kept aside, and the other records.
    QHash<QString, Slot *> m_byKey;
    std::vector<Slot *> m_unindexed;
    // The most records the list held at once.
    qsizetype m_peak = 0;
    // The records in the list that their key finds.
    qsizetype m_listedIndexed = 0;
    quint64 m_pass = 1;
};
