#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>

// What a fake was asked to do, in order. Every fake of the page tests carries one as `log`:
//     nav.log.count("show")              calls of show
//     nav.log.args("show")               arguments of the last one, as a list
//     nav.log.args("show", 0)            … of the first one
//     nav.log.calls                      all entries: {name, args, seq}
//     nav.log.seq("show") < profilesManager.log.seq("setCurrentProfile")
// `seq` numbers every entry of every log of the process, so the order of calls to different
// fakes can be checked. Property writes that fakes record are entries named after the property
// with the new value as their one argument.
class CallLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls NOTIFY changed)

public:
    using QObject::QObject;

    QVariantList calls() const;

    void record(const QString &name, const QVariantList &args = {});
    Q_INVOKABLE void add(const QString &name, const QJSValue &args = QJSValue());
    Q_INVOKABLE int count(const QString &name = QString()) const;
    // Arguments of the call to `name` at `index` (negative counts from the end); empty when
    // there is no such call.
    Q_INVOKABLE QVariantList args(const QString &name, int index = -1) const;
    // The first argument of that call, or undefined.
    Q_INVOKABLE QVariant arg(const QString &name, int index = -1) const;
    // The process-wide sequence number of that call, or -1.
    Q_INVOKABLE int seq(const QString &name, int index = -1) const;
    // The names of all calls, in order.
    Q_INVOKABLE QStringList names() const;
    Q_INVOKABLE void clear();

signals:
    void changed();
    void called(const QString &name, const QVariantList &args);

private:
    struct Entry
    {
        QString name;
        QVariantList args;
        int seq = 0;
    };
    const Entry *find(const QString &name, int index) const;

    QList<Entry> m_entries;
};

// Records every change of `object`'s own properties (those its class adds to QObject) in `log`,
// as an entry named after the property with the new value.
void recordPropertyChanges(QObject *object, CallLog *log);

// Writes every writable property that `object`'s class adds to QObject with the value it has in
// `defaults`, an object of the same class.
void copyProperties(const QObject &defaults, QObject *object);
