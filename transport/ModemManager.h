#pragma once

#include "transport/AbstractSMSProvider.h"
#include "transport/LoRaSMSProvider.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class PIRUNSettings;
class RuntimePermissionsManager;

// Builds the message transports from the profile's settings and keeps them current: at most
// one GSM-side and one LoRa-side provider, re-created when the settings that define them
// change. Replaced providers are stopped and kept until they confirm it, a minute at most.
class ModemManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool gsmModemAvailable READ gsmModemAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool loraModemAvailable READ loraModemAvailable NOTIFY availableChanged)
    Q_PROPERTY(QString gsmModemName READ gsmModemName NOTIFY namesChanged)
    Q_PROPERTY(QString loraModemName READ loraModemName NOTIFY namesChanged)

public:
    using ProviderPtr = std::shared_ptr<AbstractSMSProvider>;
    using ProviderList = std::vector<ProviderPtr>;

    ModemManager(RuntimePermissionsManager *permissions, PIRUNSettings *settings, bool debug,
                 QObject *parent = nullptr);
    // The LoRa providers it builds wait as these say; tests shorten them.
    ModemManager(RuntimePermissionsManager *permissions, PIRUNSettings *settings, bool debug,
                 const LoRaTimings &loraTimings, QObject *parent = nullptr);
    ~ModemManager() override;

    // The first available provider of the side, or an empty pointer.
    ProviderPtr getGsmProvider() const;
    ProviderPtr getLoraProvider() const;
    bool anyModemAvailable() const;
    QStringList getModemNames() const;
    // The queues of the available providers merged for display, highest state first.
    AbstractSMSProvider::Queue getQueue() const;

    bool gsmModemAvailable() const;
    bool loraModemAvailable() const;
    QString gsmModemName() const;
    QString loraModemName() const;

    // How long replaced providers are kept at most; tests shorten it.
    void setRetireInterval(int milliseconds) { m_retireTimer.setInterval(milliseconds); }
    int retiredCount() const { return int(m_retiredProviders.size()); }

signals:
    void availableChanged();
    void error(QByteArray phone, QString content);
    void info(QByteArray phone, QString content);
    void timeout(QByteArray phone, QString content);
    void queueChanged();
    void namesChanged();

public:
    Q_INVOKABLE QStringList getAvailableComPorts() const;
    Q_INVOKABLE QStringList getAvailableAndroidSIMCards() const;

private slots:
    void renewGsmProviders();
    void renewLoraProviders();
    void onProviderStopped();
    void releaseRetiredProviders();

private:
    void setupProviders();
    void setupGsmProviders();
    void setupLoraProviders();
    void renewProviders();
    void renew(ProviderList &providers);
    ProviderPtr createGsmProvider() const;
    ProviderPtr createLoraProvider() const;
    void connectProviders(const ProviderList &providers);
    // Messages that never got their answer are reported, never dropped silently.
    void reportUnanswered(const AbstractSMSProvider &provider);
    static ProviderPtr firstAvailable(const ProviderList &providers);

    RuntimePermissionsManager *m_permissions;
    PIRUNSettings *m_settings;
    bool m_debug;
    const LoRaTimings m_loraTimings;
    ProviderList m_gsmProviders;
    ProviderList m_loraProviders;
    ProviderList m_retiredProviders;
    QTimer m_retireTimer;
};
