#pragma once

#include "transport/AbstractSMSProvider.h"

#include <QStringList>

class RuntimePermissionsManager;

// SMS through the phone itself. The desktop build has no phone: this stand-by is never
// available, sends nothing and offers no SIM cards.
class AndroidSMSProvider : public AbstractSMSProvider
{
    Q_OBJECT
public:
    AndroidSMSProvider(RuntimePermissionsManager *permissions, int sendIntervalMs, int responseTimeoutMs,
                       int simCardIndex, QObject *parent = nullptr);
    ~AndroidSMSProvider() override;

    void stop() override;
    bool isAvailable() const override { return false; }
    QString name() const override { return QStringLiteral("Android"); }

    QStringList getAvailableSIMCards() const { return {}; }
    // The most recently constructed instance that still exists.
    static AndroidSMSProvider *instance();

protected:
    void transmitMessage(Message &message) override;

private slots:
    void init();
    void registerActivity();
    void onPermissionsGranted();
    void onPermissionDenied();

private:
    RuntimePermissionsManager *m_permissions;
};
