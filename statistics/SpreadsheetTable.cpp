/*
 * Keeps a sparse table in the order it was filled: a hash beside each list maps a name to its
 * index, and an index once given out stays good until the table is cleared. Data cells sit in one
 * vector per row, by column index, while footer cells are hashed by column name and matched to a
 * column only when read. Lines are numbered through both lists, so a new data row moves the
 * footers down by one.
 */
#include "SpreadsheetTable.h"

namespace {

// An invalid variant marks an empty cell, so a stored "nothing" is kept as an empty text.
const QVariant &storable(const QVariant &value)
{
    // Static, so the returned reference outlives the call.
    static const QVariant empty{QString()};
    return value.isValid() ? value : empty;
}

} // namespace

int SpreadsheetTable::ensureColumn(const QString &column)
{
    const auto found = m_columnIndex.constFind(column);
    if (found != m_columnIndex.constEnd())
        return *found;
    m_columns.append(column);
    m_columnIndex.insert(column, int(m_columns.size()) - 1);
    return int(m_columns.size()) - 1;
}

int SpreadsheetTable::ensureRow(const QString &name)
{
    const auto found = m_rowIndex.constFind(name);
    if (found != m_rowIndex.constEnd())
        return *found;
    m_rows.push_back(Row{name, {}});
    m_rowIndex.insert(name, int(m_rows.size()) - 1);
    return int(m_rows.size()) - 1;
}

void SpreadsheetTable::setAt(int row, int column, QVariant value)
{
    std::vector<QVariant> &values = m_rows[size_t(row)].values;
    // A row grows only as far as its last filled column: writing column 4 into a row of two values
    // makes five slots, with 2 and 3 left invalid and read as missing.
    if (values.size() <= size_t(column)) {
        if (column < m_expectedColumns)
            values.reserve(size_t(m_expectedColumns));
        values.resize(size_t(column) + 1);
    }
    if (value.isValid())
        values[size_t(column)] = std::move(value);
    else
        values[size_t(column)] = storable(value);
}

void SpreadsheetTable::expectColumns(int count)
{
    m_expectedColumns = count;
}

void SpreadsheetTable::setValue(const QString &row, const QString &column, const QVariant &value)
{
    const int columnIndex = ensureColumn(column);
    setAt(ensureRow(row), columnIndex, value);
}

const QVariant *SpreadsheetTable::value(const QString &rowName, const QString &column) const
{
    const auto rowIndex = m_rowIndex.constFind(rowName);
    const auto columnIndex = m_columnIndex.constFind(column);
    if (rowIndex == m_rowIndex.constEnd() || columnIndex == m_columnIndex.constEnd())
        return nullptr;
    return lineValue(*rowIndex, *columnIndex);
}

QString SpreadsheetTable::lastFilledRow(const QString &column) const
{
    const auto index = m_columnIndex.constFind(column);
    if (index == m_columnIndex.constEnd())
        return {};
    for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
        if (it->values.size() > size_t(*index) && it->values[size_t(*index)].isValid())
            return it->name;
    }
    return {};
}

void SpreadsheetTable::setFooter(const QString &rowName, const QString &column, const QVariant &value)
{
    auto found = m_footerIndex.constFind(rowName);
    if (found == m_footerIndex.constEnd()) {
        m_footers.push_back(FooterRow{rowName, {}});
        found = m_footerIndex.insert(rowName, int(m_footers.size()) - 1);
    }
    // The column is not registered here; the value shows up once a data row fills a column of that
    // name, even later.
    m_footers[size_t(*found)].values.insert(column, storable(value));
}

void SpreadsheetTable::clear()
{
    // The hint of expectColumns survives as well.
    m_columns.clear();
    m_columnIndex.clear();
    m_rows.clear();
    m_rowIndex.clear();
    m_footers.clear();
    m_footerIndex.clear();
}

const QString &SpreadsheetTable::lineName(int line) const
{
    if (size_t(line) < m_rows.size())
        return m_rows[size_t(line)].name;
    return m_footers[size_t(line) - m_rows.size()].name;
}

const QVariant *SpreadsheetTable::footerValue(int footer, int column) const
{
    const QHash<QString, QVariant> &values = m_footers[size_t(footer)].values;
    const auto found = values.constFind(m_columns.at(column));
    return found == values.constEnd() ? nullptr : &*found;
}
