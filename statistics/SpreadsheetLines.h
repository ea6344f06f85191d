#pragma once

#include <QString>
#include <QVariant>

// A table as the writers read it, in order: the first-column header and the value columns,
// then each line's name and its cells. A table too large to hold as variants (an export of
// every station) computes them as they are asked for.
class SpreadsheetLines
{
public:
    virtual ~SpreadsheetLines() = default;

    virtual QString firstColumnHeader() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual int lineCount() const = 0;
    virtual QString lineName(int line) const = 0;
    // The value of a line in a column; an invalid variant where it has none.
    virtual QVariant cell(int line, int column) const = 0;
};
