/*
 * Compares successive HID listings and signals only the change between them. start launches the
 * poll thread of the single instance, whose started signal runs process there until the destructor
 * requests an interruption. The libusb callbacks raise the same signals without passing through
 * that loop.
 */
#include "UsbNotifier.h"

#include "MRFDongle.h"

#include <QDebug>

#include <hidapi/hidapi.h>

namespace {

std::atomic_int pollIntervalMs{500};
std::atomic_int stopWaitMs{1500};

} // namespace

UsbNotifier::UsbNotifier(QObject *parent)
    : QObject(parent)
{
    moveToThread(&m_pollThread);
    connect(&m_pollThread, &QThread::started, this, &UsbNotifier::process, Qt::DirectConnection);
}

UsbNotifier::~UsbNotifier()
{
    // The loop checks the request once per pass, so stopping can take one pause plus one listing:
    // with the defaults about 500 ms, within the 1500 ms wait.
    m_pollThread.requestInterruption();
    if (!m_pollThread.wait(static_cast<unsigned long>(stopWaitMs.load()))) {
        qWarning() << "USB notifier: the poll thread did not stop in time, still waiting";
        m_pollThread.wait();
    }
}

UsbNotifier *UsbNotifier::instance()
{
    static UsbNotifier notifier;
    return &notifier;
}

void UsbNotifier::start()
{
    UsbNotifier *notifier = instance();
    if (notifier->m_started.exchange(true))
        return;
    notifier->m_pollThread.start(QThread::InheritPriority);
}

void UsbNotifier::setPollIntervalMs(int ms)
{
    pollIntervalMs = ms;
}

void UsbNotifier::setStopWaitMs(int ms)
{
    stopWaitMs = ms;
}

void UsbNotifier::process()
{
    hid_init();
    // Starting from false makes a dongle that is already plugged in count as an arrival at the
    // first listing.
    bool present = false;
    for (;;) {
        if (m_pollThread.isInterruptionRequested()) {
            // process runs from the started signal, before the thread enters its event loop;
            // without this quit the loop would then start and the destructor's wait would not end.
            m_pollThread.quit();
            return;
        }
        QThread::msleep(static_cast<unsigned long>(pollIntervalMs.load()));
        hid_device_info *devices = hid_enumerate(MRFDongle::kVendorId, MRFDongle::kProductId);
        if (devices && !present) {
            emit usbDeviceAttached(devices->vendor_id, devices->product_id);
            qDebug() << "Emitted attach signal";
            present = true;
            QThread::yieldCurrentThread();
        } else if (!devices && present) {
            // The list is empty here, so the ids come from the constants.
            emit usbDeviceDetached(MRFDongle::kVendorId, MRFDongle::kProductId);
            qDebug() << "Emitted detach signal";
            present = false;
            QThread::yieldCurrentThread();
        }
        if (devices)
            hid_free_enumeration(devices);
    }
}

int UsbNotifier::onHotplugArrived(libusb_context *, libusb_device *device, libusb_hotplug_event, void *)
{
    libusb_device_descriptor descriptor{};
    // A descriptor that cannot be read raises no signal.
    if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS)
        emit instance()->usbDeviceAttached(descriptor.idVendor, descriptor.idProduct);
    return 0;
}

int UsbNotifier::onHotplugLeft(libusb_context *, libusb_device *device, libusb_hotplug_event, void *)
{
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS)
        emit instance()->usbDeviceDetached(descriptor.idVendor, descriptor.idProduct);
    return 0;
}

// Compiled here rather than with the other meta-objects, so that only code using the
// notifier pulls in the USB libraries.
#include "moc_UsbNotifier.cpp"
