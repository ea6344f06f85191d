#pragma once

#include "MRFRadioConfig.h"

#include <QByteArray>
#include <QVariant>

// An IEEE 802.15.4 MAC data frame in the transmit and receive FIFO layouts of the
// MRF24J40. Only data frames with both PAN ids and short-short or long-long
// addresses are parsed; byte arrays hold their fields in on-air order.
struct MRFFrame
{
    enum AddressMode : qint32 {
        None = 0,  // not a frame of a known form
        Short = 1, // frame control 0x8801, 2-byte addresses
        Long = 2,  // frame control 0xCC01, 8-byte addresses
    };

    AddressMode addressMode = None;
    quint8 seqNumber = 0;
    QByteArray srcPan;
    QByteArray srcMac;
    QByteArray destPan;
    QByteArray destMac;
    QByteArray payload;
    quint8 rssi = 0; // raw bytes of the receive FIFO
    quint8 lqi = 0;
    bool crcOk = false;

    MRFFrame() = default;
    explicit MRFFrame(AddressMode mode) : addressMode(mode) {}

    static quint16 frameControl(AddressMode mode);
    quint16 frameControl() const { return frameControl(addressMode); }
    bool isValid() const { return addressMode != None; }

    // A frame from this radio: both PANs and the source address taken from the configuration.
    static MRFFrame fromConfig(const MRFRadioConfig &config, AddressMode mode);
    // Length byte, header and payload, FCS, then LQI and RSSI when present.
    // Malformed buffers give the None frame; nothing throws.
    static MRFFrame fromRxBuffer(const QByteArray &buffer);
    static MRFFrame fromTxBuffer(const QByteArray &buffer);

    // Header length, frame length, header, payload; empty (with a warning) past 128 bytes.
    QByteArray toTxFifo() const;
    // PHY length byte, MAC header, payload and FCS (low byte first).
    QByteArray toAirFrame() const;
    QVariant toVariant() const;
};
