#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

// How much of the time a transmitter may occupy the air. Value 0 is the fallback
// for names that are not recognised, so it is not the first by share. Any int is a
// value of the type (a stored number outside the list must not be undefined).
namespace RadioDutyCycle {
Q_NAMESPACE

enum DutyCycle : int {
    Duty50 = 0,
    Duty100 = 1,
    Duty33 = 2,
    Duty25 = 3,
    Duty10 = 4,
    Duty1 = 5,
};
Q_ENUM_NS(DutyCycle)

// The lower-case name used in maps and JSON ("duty50" for values outside the enumeration).
QString toName(DutyCycle dutyCycle);
// Case-insensitive; an unknown name gives Duty50.
DutyCycle fromName(const QString &name);

} // namespace RadioDutyCycle

// The radio settings of a LoRa modem driven by text commands over a serial line.
struct LoRaRadioConfig
{
    quint64 frequency = 0;     // Hz
    quint32 power = 0;         // dBm
    quint32 bandwidth = 0;     // index: 6 = 62.5 kHz, 7 = 125 kHz, 8 = 250 kHz, 9 = 500 kHz
    quint32 spreadingFactor = 0;
    quint32 codingRate = 0;    // index: 1 = 4/5 ... 4 = 4/8
    quint32 preambleLength = 8; // symbols
    QByteArray address = QByteArray("\x00\x30", 2);
    bool promiscuous = false;
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
    quint32 maximumReplyLength = 64; // bytes

    // The values the modem takes; settings read from a file are checked against them.
    static constexpr quint32 minPower = 10, maxPower = 30;
    static constexpr quint32 minBandwidth = 6, maxBandwidth = 9;
    static constexpr quint32 minSpreadingFactor = 6, maxSpreadingFactor = 12;
    static constexpr quint32 minCodingRate = 1, maxCodingRate = 4;
    static constexpr quint32 maxPreambleLength = 255;
    // The bands the modems are made for: 410 to 510 MHz and 862 to 893 MHz.
    static bool isFrequencyInBand(quint64 hertz);

    qint64 bandwidthHz() const;
    bool isValid() const;
    // Milliseconds a frame with payloadSize bytes occupies the air, at most INT_MAX; 0 when
    // the bandwidth, spreading factor or coding rate lies outside its range.
    qint64 timeOnAir(quint64 payloadSize) const;

    QByteArray toSetRfCommand() const;
    static LoRaRadioConfig fromGetRfReply(const QByteArray &reply);

    QVariant toVariant() const;
    static LoRaRadioConfig fromVariant(const QVariant &value);
    QString toJson() const;

    bool operator==(const LoRaRadioConfig &other) const;
    bool operator!=(const LoRaRadioConfig &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(LoRaRadioConfig)
