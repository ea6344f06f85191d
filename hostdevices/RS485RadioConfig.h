#pragma once

#include "core/LoRaRadioConfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

// Serial-line settings of an RS485 port, in values of their own (8 data bits is 0);
// the first enumerator of each is the default and the fall-back. Any int is a value of
// each type: a stored number outside the list must not be undefined.
namespace RS485PortSettings {
Q_NAMESPACE

enum DataBits : int { DataBits8 = 0, DataBits7 = 1, DataBits6 = 2, DataBits5 = 3 };
Q_ENUM_NS(DataBits)
enum StopBits : int { StopBits1 = 0, StopBits1andHalf = 1, StopBits2 = 2 };
Q_ENUM_NS(StopBits)
enum Parity : int { ParityNone = 0, ParityEven = 1, ParityOdd = 2, ParitySpace = 3, ParityMark = 4 };
Q_ENUM_NS(Parity)
enum FlowControl : int { ControlNone = 0, ControlHardware = 1, ControlSoftware = 2 };
Q_ENUM_NS(FlowControl)

// Lower-case map names ("8bits", "1.5stop", "even", "hardware"); values outside an
// enumeration give the name of its first enumerator.
QString toName(DataBits value);
QString toName(StopBits value);
QString toName(Parity value);
QString toName(FlowControl value);
// Case-insensitive; an unknown name gives the enumeration's value 0.
DataBits dataBitsFromName(const QString &name);
StopBits stopBitsFromName(const QString &name);
Parity parityFromName(const QString &name);
FlowControl flowControlFromName(const QString &name);

} // namespace RS485PortSettings

// The settings of one RS485 bus link as the device applies them per packet.
// Nothing is validated: any values are carried as they are.
struct RS485RadioConfig
{
    QByteArray address;            // own bus address; frames to it are accepted
    quint32 speed = 9600;          // baud
    bool promiscuous = false;      // accept frames whatever their destination
    bool autoCrc = true;           // append a CRC on sending, require a valid one on receiving
    quint32 replyWaitTime = 50;    // ms to listen for a reply, before the duty-cycle stretch
    quint32 delayAfterReceive = 0; // ms the port pauses after a reply
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
    RS485PortSettings::DataBits dataBits = RS485PortSettings::DataBits8;
    RS485PortSettings::StopBits stopBits = RS485PortSettings::StopBits1;
    RS485PortSettings::Parity parity = RS485PortSettings::ParityNone;
    RS485PortSettings::FlowControl flowControl = RS485PortSettings::ControlNone;
    bool rawMode = false;          // no CRC out, received bytes delivered unchecked

    // "address" is a byte array of lower-case hex text, enumerations are names.
    QVariant toVariant() const;
    // Over the defaults: a missing key keeps the default.
    static RS485RadioConfig fromVariant(const QVariant &value);

    bool operator==(const RS485RadioConfig &other) const;
    bool operator!=(const RS485RadioConfig &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(RS485RadioConfig)
