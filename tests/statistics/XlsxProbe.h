#pragma once

#include "PythonCheck.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

// What xlsx_probe.py (openpyxl and zipfile) reads from a workbook; empty when it could not.
inline QJsonObject probeXlsx(const QString &path)
{
    QFile script(TestSupport::sourceDir() + QStringLiteral("/tests/statistics/xlsx_probe.py"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    return TestSupport::runPythonCheck(QString::fromUtf8(script.readAll()), path).toObject();
}

// The rows of a probe as a JSON array, for comparing with an expected table.
inline QJsonArray probedRows(const QString &path)
{
    return probeXlsx(path).value(QStringLiteral("rows")).toArray();
}
