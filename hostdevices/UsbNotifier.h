#pragma once

#include <QObject>
#include <QThread>

#include <atomic>

#include <libusb-1.0/libusb.h>

// Announces when the USB radio dongle is plugged in or pulled out, by listing the
// HID devices twice a second in a thread of its own. One per process; nothing
// starts it unless a user of the radio layer calls start.
class UsbNotifier : public QObject
{
    Q_OBJECT
public:
    explicit UsbNotifier(QObject *parent = nullptr);
    // Waits for the poll thread to end; never leaves it running.
    ~UsbNotifier() override;

    static UsbNotifier *instance();
    // Starts polling once; later calls do nothing.
    static void start();
    // The pause before each listing (half a second); tests shorten it.
    static void setPollIntervalMs(int ms);
    // How long the destructor waits for the poll thread before it warns and waits on
    // (1.5 s); tests shorten it.
    static void setStopWaitMs(int ms);

    // libusb hot-plug callbacks raising the same signals on instance() from the device
    // descriptor; they return 0 so that libusb keeps them registered.
    static int LIBUSB_CALL onHotplugArrived(libusb_context *context, libusb_device *device,
                                            libusb_hotplug_event event, void *userData);
    static int LIBUSB_CALL onHotplugLeft(libusb_context *context, libusb_device *device,
                                         libusb_hotplug_event event, void *userData);

signals:
    void usbDeviceAttached(ushort vendorID, ushort productID);
    void usbDeviceDetached(ushort vendorID, ushort productID);

public slots:
    void process();

private:
    QThread m_pollThread;
    std::atomic<bool> m_started{false};
};
