/*
 * Silences the dravin.sql log category process-wide; the rule outlives the fixture.
 */
#include "StorageFixture.h"

#include <QLoggingCategory>

namespace TestSupport {

StorageFixture::StorageFixture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
}

} // namespace TestSupport
