#pragma once

#include "core/LoRaRadioConfig.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// One IEEE 802.15.4 radio identity on the MRF path: addresses, channel and
// receive policy, with the dongle's host configuration record and a map form.
struct MRFRadioConfig
{
    QByteArray mac = QByteArray::fromHex("000000feffa30400"); // extended address, as stored and sent
    quint16 pan = 0x0000;
    quint16 address = 0x3000; // short address
    quint8 channel = 11;      // 2.4 GHz channels 11..26
    bool promiscuous = false;
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;

    // Placeholder identity: zero mac, broadcast short address, channel 0 (not valid).
    static MRFRadioConfig empty();
    bool isValid() const;

    // mac, address and pan low byte first, channel, two zero bytes.
    QByteArray toBytes() const;
    // Reads the record behind one skipped leading byte; 15 bytes or fewer give the defaults.
    static MRFRadioConfig fromBytes(const QByteArray &reply);

    QVariant toVariant() const;
    static MRFRadioConfig fromVariant(const QVariant &value);
    // Compact JSON of the map form, keys sorted.
    QString toJson() const;

    bool operator==(const MRFRadioConfig &other) const;
    bool operator!=(const MRFRadioConfig &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(MRFRadioConfig)
