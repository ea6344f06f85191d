#pragma once

#include <QString>

// A text field of a CSV file as spreadsheet programs may open it: a text that they would take
// for a formula (it begins with "=", "+", "-", "@", a tab or a carriage return) gets a leading
// apostrophe; a plain number such as "-0.5" or "+7" stays as it is.
QString spreadsheetSafeText(const QString &text);
