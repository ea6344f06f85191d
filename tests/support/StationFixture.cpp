/*
 * Builds station objects for tests over a real database while swapping their link to the modem for
 * a recording one. The swap is a static factory on StationObject, so a fixture has to exist before
 * a station makes its synchronisation object, and two fixtures alive together would share one
 * factory. A Station filled by record() is written, read back and turned into an object by
 * storedStation(). SignalRecorder is independent of that path and can watch any QObject.
 */
#include "StationFixture.h"

#include "RecordingStationSync.h"

#include <QAbstractItemModel>

StationFixture::StationFixture()
    : batcher(std::make_unique<StationDatabaseBatcher>(database, nullptr))
{
    RecordingStationSync::clear();
    StationObject::setSyncFactory([](StationEnums::Type, std::shared_ptr<AbstractSMSProvider> provider,
                                     PIRUNLogListModel *logModel, const QString &name,
                                     const QString &phone, const QString &password) {
        return std::unique_ptr<AbstractStationSync>(
            new RecordingStationSync(std::move(provider), logModel, name, phone, password));
    });
}

StationFixture::~StationFixture()
{
    // The factory would otherwise stay set for station objects built after this fixture is gone.
    StationObject::setSyncFactory({});
    RecordingStationSync::clear();
}

Station StationFixture::record(const QString &phone, StationEnums::Type type, StationEnums::Mode mode,
                               StationEnums::PowerControl control)
{
    Station station;
    station.name = QStringLiteral("Station ") + phone;
    station.phone = phone;
    station.password = QStringLiteral("1234");
    station.modemType = type;
    station.powerControl = control;
    station.status.mode = mode;
    station.status.relayState = {StationEnums::State::On, StationEnums::State::Off};
    return station;
}

std::unique_ptr<StationObject> StationFixture::storedStation(const Station &station)
{
    // A record the database refuses gives a null pointer, so a test should check the result before
    // using it.
    if (!database.addStation(station))
        return nullptr;
    const std::optional<Station> stored = storedRecord(station.phone);
    // The object starts from what the database kept, not from the argument, so a field lost in
    // storage shows up in the test.
    auto object = StationObject::fromRecord(&database, batcher.get(), &modemManager, &logModel, &tickTimer,
                                            &settings, stored ? *stored : station);
    // The tests drive the synchronisation object's reply signals: it is made at once, as a first
    // command would make it.
    object->sync();
    return object;
}

std::optional<Station> StationFixture::storedRecord(const QString &phone)
{
    for (const Station &station : database.getStations())
        if (station.phone == phone)
            return station;
    return std::nullopt;
}

QStringList StationFixture::logLines() const
{
    QStringList lines;
    const QHash<int, QByteArray> roles = logModel.roleNames();
    // The role is looked up by name, so its number in the model may change freely.
    const int messageRole = roles.key("message");
    for (int row = 0; row < logModel.rowCount(); ++row)
        lines.append(logModel.data(logModel.index(row, 0), messageRole).toString().split(QLatin1Char('\n')));
    return lines;
}

SignalRecorder::SignalRecorder(QObject *watched)
{
    const QMetaObject *meta = watched->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
    // Starting past QObject's own methods leaves out destroyed and objectNameChanged, while
    // signals inherited from classes in between are still connected.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(watched, method, this, slot);
    }
}

void SignalRecorder::record()
{
    // Both sender calls work only while a signal is being delivered to this slot. Overloads are
    // recorded under the same name.
    names.append(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()));
}
