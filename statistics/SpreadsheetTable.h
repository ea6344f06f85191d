#pragma once

#include "statistics/SpreadsheetLines.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// A table addressed by row and column name: data rows and columns keep the order in which
// they were first filled, footer rows follow the data rows. Names compare exactly.
class SpreadsheetTable
{
public:
    void setValue(const QString &row, const QString &column, const QVariant &value);
    // The stored value, or nullptr when the row or the value is missing.
    const QVariant *value(const QString &row, const QString &column) const;
    // The name of the last data row holding a value under the column; empty when none does.
    QString lastFilledRow(const QString &column) const;
    // Footer values may lie under columns the data rows never filled; those are never written.
    void setFooter(const QString &row, const QString &column, const QVariant &value);
    // Empties columns and rows; the first-column header stays.
    void clear();

    // Index access for fills that write many cells of known rows and columns: the index of the
    // column or data row of that name, appended when there is none.
    int ensureColumn(const QString &column);
    int ensureRow(const QString &row);
    void setAt(int row, int column, QVariant value);
    // A hint for large fills: rows make room for this many columns at once.
    void expectColumns(int count);

    const QString &firstColumnHeader() const { return m_header; }
    void setFirstColumnHeader(const QString &header) { m_header = header; }

    // The written form: the column list, then the lines (data rows, then footer rows) in order.
    const QStringList &columns() const { return m_columns; }
    int lineCount() const { return int(m_rows.size() + m_footers.size()); }
    const QString &lineName(int line) const;
    // The value of a line in the column of that index; nullptr when there is none. Inline: the
    // writers ask once per cell.
    const QVariant *lineValue(int line, int column) const
    {
        if (size_t(line) >= m_rows.size())
            return footerValue(line - int(m_rows.size()), column);
        const std::vector<QVariant> &values = m_rows[size_t(line)].values;
        return size_t(column) < values.size() && values[size_t(column)].isValid() ? &values[size_t(column)] : nullptr;
    }

private:
    const QVariant *footerValue(int footer, int column) const;

    struct Row
    {
        QString name;
        // By column index, an invalid variant where nothing is stored; shorter when the last
        // columns are empty.
        std::vector<QVariant> values;
    };
    struct FooterRow
    {
        QString name;
        QHash<QString, QVariant> values;
    };

    QString m_header;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    std::vector<Row> m_rows;
    QHash<QString, int> m_rowIndex;
    int m_expectedColumns = 0;
    std::vector<FooterRow> m_footers;
    QHash<QString, int> m_footerIndex;
};

// A table as the writers read it.
class SpreadsheetTableLines : public SpreadsheetLines
{
public:
    explicit SpreadsheetTableLines(const SpreadsheetTable &table)
        : m_table(table)
    {
    }

    QString firstColumnHeader() const override { return m_table.firstColumnHeader(); }
    int columnCount() const override { return int(m_table.columns().size()); }
    QString columnName(int column) const override { return m_table.columns().at(column); }
    int lineCount() const override { return m_table.lineCount(); }
    QString lineName(int line) const override { return m_table.lineName(line); }
    QVariant cell(int line, int column) const override
    {
        const QVariant *value = m_table.lineValue(line, column);
        return value ? *value : QVariant();
    }

private:
    const SpreadsheetTable &m_table;
};
