/*
 * Keeps an ordered list of named calls and answers questions about them by name and position.
 * Entries from C++, from scripts through add() and from watched properties all pass through
 * record(), which numbers them from one counter and then signals. The helpers at the end walk an
 * object's meta-object to watch or copy its properties.
 */
#include "CallLog.h"

#include <QMetaProperty>

#include <algorithm>

namespace {

// The first entry gets 1. Clearing a log does not restart the count, and the counter has no lock,
// so logs belong on one thread.
int nextSequence()
{
    static int sequence = 0;
    return ++sequence;
}

// Records the properties announced by each notify signal of the watched object.
class PropertyWatcher : public QObject
{
    Q_OBJECT

public:
    // The watched object becomes the parent and deletes the watcher. The log is not owned and must
    // outlive the object's notifications.
    PropertyWatcher(QObject *object, CallLog *log)
        : QObject(object)
        , m_object(object)
        , m_log(log)
    {
        const QMetaObject *meta = object->metaObject();
        const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("notified()"));
        // Starting at QObject's own property count skips objectName.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.hasNotifySignal())
                continue;
            // Properties can share a notify signal, as `count` and `rows` of FakeListModel do. A
            // second connection would run notified() twice per emission and double the entries, so
            // this test must come before the insert.
            if (!m_properties.contains(property.notifySignalIndex()))
                connect(object, property.notifySignal(), this, slot);
            m_properties.insert(property.notifySignalIndex(), property);
        }
    }

private slots:
    void notified()
    {
        const auto range = m_properties.equal_range(senderSignalIndex());
        for (auto it = range.first; it != range.second; ++it)
            m_log->record(QString::fromLatin1(it->name()), {it->read(m_object)});
    }

private:
    QObject *m_object;
    CallLog *m_log;
    QMultiHash<int, QMetaProperty> m_properties;
};

} // namespace

QVariantList CallLog::calls() const
{
    QVariantList list;
    for (const Entry &entry : m_entries)
        list.append(QVariantMap{{QStringLiteral("name"), entry.name},
                                {QStringLiteral("args"), entry.args},
                                {QStringLiteral("seq"), entry.seq}});
    return list;
}

void CallLog::record(const QString &name, const QVariantList &args)
{
    // Appended before the signals, so their handlers already find the entry.
    m_entries.append({name, args, nextSequence()});
    emit called(name, args);
    emit changed();
}

void CallLog::add(const QString &name, const QJSValue &args)
{
    QVariantList list;
    // An array is spread into separate arguments: [1, 2] gives two, 5 gives one, undefined none.
    // To log an array as a single argument, wrap it: [[1, 2]].
    if (args.isArray()) {
        const int length = args.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < length; ++i)
            list.append(QVariant::fromValue(args.property(quint32(i))));
    } else if (!args.isUndefined()) {
        list.append(QVariant::fromValue(args));
    }
    record(name, list);
}

const CallLog::Entry *CallLog::find(const QString &name, int index) const
{
    // With three matches, -1 becomes 2 and -3 becomes 0, while -4 and 3 give null. The pointer
    // refers into m_entries, so use it before the log changes.
    QList<const Entry *> matching;
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            matching.append(&entry);
    }
    if (index < 0)
        index += matching.size();
    return index >= 0 && index < matching.size() ? matching.at(index) : nullptr;
}

int CallLog::count(const QString &name) const
{
    if (name.isEmpty())
        return m_entries.size();
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [&name](const Entry &e) { return e.name == name; }));
}

QVariantList CallLog::args(const QString &name, int index) const
{
    const Entry *entry = find(name, index);
    return entry ? entry->args : QVariantList();
}

QVariant CallLog::arg(const QString &name, int index) const
{
    const Entry *entry = find(name, index);
    // A call without arguments looks the same as a missing call here; count() tells them apart.
    return entry && !entry->args.isEmpty() ? entry->args.first() : QVariant();
}

int CallLog::seq(const QString &name, int index) const
{
    const Entry *entry = find(name, index);
    return entry ? entry->seq : -1;
}

QStringList CallLog::names() const
{
    QStringList list;
    for (const Entry &entry : m_entries)
        list.append(entry.name);
    return list;
}

void CallLog::clear()
{
    m_entries.clear();
    emit changed();
}

void recordPropertyChanges(QObject *object, CallLog *log)
{
    new PropertyWatcher(object, log);
}

void copyProperties(const QObject &defaults, QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Writing runs the setters, so a watched object logs the notifications they emit.
        if (property.isWritable())
            property.write(object, property.read(&defaults));
    }
}

#include "CallLog.moc"
