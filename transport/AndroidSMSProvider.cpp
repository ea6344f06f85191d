/*
 * Keeps the phone transport's place on the desktop. Construction registers the object in a
 * class-wide pointer and subscribes to permission results, but the permission handlers and the
 * transmission do nothing, so a message handed over here is never reported as sent.
 */
#include "AndroidSMSProvider.h"

#include "core/RuntimePermissionsManager.h"

namespace {
AndroidSMSProvider *g_instance = nullptr;
}

AndroidSMSProvider::AndroidSMSProvider(RuntimePermissionsManager *permissions, int sendIntervalMs,
                                       int responseTimeoutMs, int simCardIndex, QObject *parent)
    : AbstractSMSProvider(sendIntervalMs, 0, 3, responseTimeoutMs, {}, parent)
    , m_permissions(permissions)
{
    // A later instance takes the pointer over; destroying the older one then leaves it alone.
    g_instance = this;
    setSimCardIndex(simCardIndex);
    // Null is accepted and merely leaves out both connections.
    if (m_permissions) {
        connect(m_permissions, &RuntimePermissionsManager::smsGranted, this, &AndroidSMSProvider::onPermissionsGranted,
                Qt::QueuedConnection);
        connect(m_permissions, &RuntimePermissionsManager::smsDenied, this, &AndroidSMSProvider::onPermissionDenied,
                Qt::QueuedConnection);
    }
}

AndroidSMSProvider::~AndroidSMSProvider()
{
    // Nobody may reach a destroyed transport through the class-wide pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

AndroidSMSProvider *AndroidSMSProvider::instance()
{
    return g_instance;
}

void AndroidSMSProvider::stop()
{
    // The base ends sending before listeners hear stopped().
    AbstractSMSProvider::stop();
    emit stopped();
}

void AndroidSMSProvider::transmitMessage(Message &)
{
    // No phone to send through on the desktop.
}

void AndroidSMSProvider::init() {}
void AndroidSMSProvider::registerActivity() {}
void AndroidSMSProvider::onPermissionsGranted() {}
void AndroidSMSProvider::onPermissionDenied() {}
