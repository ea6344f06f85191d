#pragma once

#include "HostDeviceBase.h"
#include "MRFRadioConfig.h"

// Placeholder for a radio wired to GPIO pins, which this platform lacks: never
// attached, never transmits.
class GPIOHostDevice : public HostDeviceBase<MRFRadioConfig>
{
public:
    explicit GPIOHostDevice(QObject *parent);

    static bool isSupported() { return false; }

    QString name() const override;
    bool isAttached() const override { return false; }
    bool enqueuePacket(const PacketData &, const MRFRadioConfig &) override { return false; }
    bool tryEnqueuePacket(const PacketData &, const MRFRadioConfig &) override { return false; }
    void applyConfig() override {}
};
