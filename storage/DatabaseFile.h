#pragma once

#include <QString>

// A look at a database file before the program writes to it, made without writing anything:
// the file's header, then a read-only connection that reads the schema's version and tables.
namespace DatabaseFile {

enum class State {
    New,         // no file, or an empty one: the schema is to be created
    Sound,       // SQLite reads it; its tables are as its version says
    Damaged,     // not a database, truncated, or SQLite cannot read its schema
    Unversioned, // its version reads 0, yet it holds tables of the program: not to be created over
};

struct Inspection
{
    State state = State::New;
    int version = 0;
    QString reason; // why it is damaged or unversioned, for the operator
};

Inspection inspect(const QString &path);

} // namespace DatabaseFile
