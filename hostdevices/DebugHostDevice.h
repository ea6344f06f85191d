#pragma once

#include "HostDeviceBase.h"
#include "MRFRadioConfig.h"

// A simulated MRF device for exercising users of the host-device interface without
// hardware: its attached state is switched by hand, it logs every configuration it
// is given, and it never transmits.
class DebugHostDevice : public HostDeviceBase<MRFRadioConfig>
{
public:
    DebugHostDevice();

    QString name() const override;
    bool isAttached() const override;
    bool enqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override;
    bool tryEnqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override;
    // Logs the configuration, indented JSON, to "debug_host_device".
    void applyConfig() override;

    // Announces the attach before the state changes, and the detach after it.
    virtual bool simulateAttach();
    virtual void simulateDetach();

private:
    bool m_attached = false;
};
