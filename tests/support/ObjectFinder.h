#pragma once

#include <QString>

#include <functional>

class QObject;

namespace TestSupport {

// The first object at or below `root` that `match` accepts, nearest first. The walk follows
// both trees: QObject children, a window's content item and an item's visual children, so
// delegates and popups with their content (below the window's overlay) are found too. Each
// object is visited once.
QObject *findObject(QObject *root, const std::function<bool(QObject *)> &match);
// The same by objectName.
QObject *findObject(QObject *root, const QString &objectName);

} // namespace TestSupport
