/*
 * Supplies the stub's name; its other overrides are inline.
 */
#include "GPIOHostDevice.h"

GPIOHostDevice::GPIOHostDevice(QObject *parent)
    : HostDeviceBase<MRFRadioConfig>(parent)
{
}

QString GPIOHostDevice::name() const
{
    return QStringLiteral("GPIO stub");
}
