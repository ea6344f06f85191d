#pragma once

#include <QMetaType>
#include <QObject>

// Enumerations shared by the station record, the database, the cabinet protocol and QML.
// The enumerations are scoped, also in QML: pages write StationEnums.State.Power50, so the
// two "None" values of Mode and Type never clash.
namespace StationEnums {
Q_NAMESPACE
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class Mode {
    Auto = 0,   // the cabinet follows its schedule
    Manual = 1, // lines set by hand
    None = 2    // no mode reported, or the modes of a selection differ
};
Q_ENUM_NS(Mode)

// The numbers are what cabinets, QML and stored lists carry: Power0 came last and keeps 7.
enum class State {
    Off = 0,
    On = 1,
    Power0 = 7,
    Power50 = 2,
    Power60 = 3,
    Power70 = 4,
    Power80 = 5,
    Power90 = 6
};
Q_ENUM_NS(State)

enum class Type {
    GSM = 0,  // SMS through the GSM modem
    LoRa = 1, // LoRa radio modem
    None = 2  // no transport: no commands are sent
};
Q_ENUM_NS(Type)

enum class PowerControl {
    ControlNone = 0,   // relays only: Off and On
    ControlRavelux = 1 // dimmed lines: every State applies
};
Q_ENUM_NS(PowerControl)

} // namespace StationEnums
