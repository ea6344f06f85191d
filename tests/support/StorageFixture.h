#pragma once

#include "TestSupport.h"

#include "storage/PIRUNDatabase.h"

#include <QTemporaryDir>

namespace TestSupport {

// A profile database of its own in a fresh temporary folder, for the storage tests. The SQL
// trace is switched off: these tests make thousands of statements.
class StorageFixture
{
public:
    StorageFixture();

    QTemporaryDir folder{dataFolderTemplate()};
    PIRUNDatabase database{folder.path()};
};

} // namespace TestSupport
