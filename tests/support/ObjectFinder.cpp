/*
 * Searches an object tree breadth first, over QObject children and Qt Quick's visual children
 * together.
 */
#include "ObjectFinder.h"

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace TestSupport {

QObject *findObject(QObject *root, const std::function<bool(QObject *)> &match)
{
    QList<QObject *> pending{root};
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        // Taking from the front while appending at the back gives the nearest-first order. Null
        // entries, including a null root, are skipped.
        QObject *object = pending.takeFirst();
        if (!object || seen.contains(object))
            continue;
        // An item can be both a QObject child and a visual child of the same parent; the set stops
        // a second visit.
        seen.insert(object);
        if (match(object))
            return object;
        pending.append(object->children());
        if (auto *window = qobject_cast<QQuickWindow *>(object))
            pending.append(window->contentItem());
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            const QList<QQuickItem *> childItems = item->childItems();
            pending.append(QList<QObject *>(childItems.cbegin(), childItems.cend()));
        }
    }
    return nullptr;
}

QObject *findObject(QObject *root, const QString &objectName)
{
    return findObject(root, [&objectName](QObject *object) { return object->objectName() == objectName; });
}

} // namespace TestSupport
