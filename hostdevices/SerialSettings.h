#pragma once

// The settings of one serial line. The first five fields hold the serial-port
// library's own values (QSerialPort::DataBits, StopBits, Parity, FlowControl).
struct SerialSettings
{
    int baudRate = 9600;
    int dataBits = 8;
    int stopBits = 1;    // 1 one, 2 two, 3 one and a half
    int parity = 0;      // 0 none, 2 even, 3 odd, 4 space, 5 mark
    int flowControl = 0; // 0 none, 1 hardware, 2 software
    int delayAfterReceive = 0; // ms the port pauses after a reply; not a port setting

    bool operator==(const SerialSettings &other) const
    {
        return baudRate == other.baudRate && dataBits == other.dataBits && stopBits == other.stopBits
            && parity == other.parity && flowControl == other.flowControl
            && delayAfterReceive == other.delayAfterReceive;
    }
    bool operator!=(const SerialSettings &other) const { return !(*this == other); }
};
