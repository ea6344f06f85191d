/*
 * Keeps the GSM and LoRa message transports in line with the settings. The constructor sets up a
 * provider for each enabled side; a later change of a defining setting stops the old provider,
 * reports its unanswered messages, parks it in the retired list and sets up a new one. Provider
 * signals come in through queued connections and are passed on as the manager's own. Lookups go
 * through firstAvailable, so a provider that is not available contributes neither a name nor a
 * queue.
 */
#include "ModemManager.h"

#include "profile/PIRUNSettings.h"
#include "core/StationEnums.h"
#include "transport/ATModemSMSProvider.h"
#include "transport/AndroidSMSProvider.h"
#include "transport/DebugSMSProvider.h"
#include "transport/LoRaSMSProvider.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace {
constexpr int kRetireIntervalMs = 60000;
// Reply time-out of the debug provider on the LoRa side, five minutes; the GSM side takes its
// time-out from the settings.
constexpr int kDebugLoraTimeoutMs = 300000;

// A message that timed out counts as settled too, so neither the destructor nor reportUnanswered
// mentions it again.
bool isAnswered(int state)
{
    return state == AbstractSMSProvider::StateReceivedReply || state == AbstractSMSProvider::StateTimeout;
}
} // namespace

ModemManager::ModemManager(RuntimePermissionsManager *permissions, PIRUNSettings *settings, bool debug,
                           QObject *parent)
    : ModemManager(permissions, settings, debug, LoRaTimings(), parent)
{
}

ModemManager::ModemManager(RuntimePermissionsManager *permissions, PIRUNSettings *settings, bool debug,
                           const LoRaTimings &loraTimings, QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_settings(settings)
    , m_debug(debug)
    , m_loraTimings(loraTimings)
{
    setupGsmProviders();
    setupLoraProviders();

    // Each of these signals replaces the provider and so ends its queue. Send intervals and the
    // GSM reply time-out are not among them: connectProviders hands those to the running provider.
    connect(m_settings, &PIRUNSettings::gsmPortChanged, this, &ModemManager::renewGsmProviders);
    connect(m_settings, &PIRUNSettings::gsmEnabledChanged, this, &ModemManager::renewGsmProviders);
    connect(m_settings, &PIRUNSettings::gsmSmsMethodChanged, this, &ModemManager::renewGsmProviders);
    connect(m_settings, &PIRUNSettings::loraEnabledChanged, this, &ModemManager::renewLoraProviders);
    connect(m_settings, &PIRUNSettings::loraPortChanged, this, &ModemManager::renewLoraProviders);
    connect(m_settings, &PIRUNSettings::loraConfigChanged, this, &ModemManager::renewLoraProviders);

    // Starting a running timer begins its interval anew, so further changes push the release back:
    // with 60 s, changes at 0 s and 40 s release both old providers at 100 s unless they confirm
    // sooner.
    m_retireTimer.setSingleShot(true);
    m_retireTimer.setInterval(kRetireIntervalMs);
    connect(&m_retireTimer, &QTimer::timeout, this, &ModemManager::releaseRetiredProviders);
}

ModemManager::~ModemManager()
{
    m_retireTimer.stop();
    // At shutdown nobody is left to put these into the system log: the log output keeps them.
    for (const ProviderList *providers : {&m_gsmProviders, &m_loraProviders}) {
        for (const ProviderPtr &provider : *providers) {
            for (const AbstractSMSProvider::Message &message : provider->queue()) {
                if (!isAnswered(message.state))
                    qWarning() << "Dropping the unanswered message to" << message.phone << ":" << message.logText;
            }
        }
    }
    // The retired providers are not in the loop above because renew reported their messages when
    // it replaced them. Clearing a list destroys its providers unless a caller still holds a
    // pointer from one of the getters.
    m_retiredProviders.clear();
    m_loraProviders.clear();
    m_gsmProviders.clear();
}

// Port and SMS method are read from the settings here, so a change to them takes effect by
// building a new provider. The queue starts empty; messages of a replaced provider are not carried
// over.
ModemManager::ProviderPtr ModemManager::createGsmProvider() const
{
    if (m_debug) {
        return std::make_shared<DebugSMSProvider>(m_settings->smsSendIntervalMSec(),
                                                  AbstractSMSProvider::secondsToMs(m_settings->smsResponseTimeoutSeconds()));
    }
    return std::make_shared<ATModemSMSProvider>(m_settings->smsSendIntervalMSec(),
                                                AbstractSMSProvider::secondsToMs(m_settings->smsResponseTimeoutSeconds()),
                                                m_settings->gsmPort(), int(m_settings->gsmSmsMethod()),
                                                AbstractSMSProvider::Queue());
}

ModemManager::ProviderPtr ModemManager::createLoraProvider() const
{
    if (m_debug)
        return std::make_shared<DebugSMSProvider>(m_settings->loraSendIntervalMSec(), kDebugLoraTimeoutMs);
    return std::make_shared<LoRaSMSProvider>(m_settings->loraSendIntervalMSec(), m_settings->loraRadioConfig(),
                                             m_settings->loraPort(), m_loraTimings);
}

void ModemManager::setupProviders()
{
    setupGsmProviders();
    setupLoraProviders();
}

// Expects an empty list. connectProviders walks the whole list, so a provider already in it would
// be connected a second time and its signals would arrive twice.
void ModemManager::setupGsmProviders()
{
    if (!m_settings->gsmEnabled())
        return;
    if (ProviderPtr provider = createGsmProvider()) {
        m_gsmProviders.push_back(provider);
        connectProviders(m_gsmProviders);
    }
}

// Needs an empty list on entry for the same reason as the GSM side; renewLoraProviders empties it
// first.
void ModemManager::setupLoraProviders()
{
    if (!m_settings->loraEnabled())
        return;
    if (ProviderPtr provider = createLoraProvider()) {
        m_loraProviders.push_back(provider);
        connectProviders(m_loraProviders);
    }
}

void ModemManager::connectProviders(const ProviderList &providers)
{
    for (const ProviderPtr &pointer : providers) {
        AbstractSMSProvider *provider = pointer.get();
        // Queued, so the manager's signal is emitted later from its own event loop, whichever
        // thread the provider emits from.
        connect(provider, &AbstractSMSProvider::availableChanged, this, &ModemManager::availableChanged,
                Qt::QueuedConnection);
        connect(provider, &AbstractSMSProvider::logInfo, this, &ModemManager::info, Qt::QueuedConnection);
        connect(provider, &AbstractSMSProvider::logError, this, &ModemManager::error, Qt::QueuedConnection);
        // The provider's signal has a middle argument that the manager's signal lacks, so a lambda
        // leaves it out. With `this` as context it runs on the manager's thread and the connection
        // ends with the manager.
        connect(provider, &AbstractSMSProvider::timeout, this,
                [this](QByteArray phone, QByteArray, QString logText) { emit timeout(phone, logText); },
                Qt::QueuedConnection);
        connect(provider, &AbstractSMSProvider::queueChanged, this, &ModemManager::queueChanged, Qt::QueuedConnection);
        connect(provider, &AbstractSMSProvider::nameChanged, this, &ModemManager::namesChanged, Qt::QueuedConnection);
        // The name getters return an empty string while no provider is available, so a change of
        // availability changes the names as well.
        connect(provider, &AbstractSMSProvider::availableChanged, this, &ModemManager::namesChanged,
                Qt::QueuedConnection);
        // Must stay queued: the slot may drop the last pointer to the provider, and a direct call
        // would destroy it in the middle of its own emit.
        connect(provider, &AbstractSMSProvider::stopped, this, &ModemManager::onProviderStopped, Qt::QueuedConnection);

        // By the transport's own type: a simulated cabinet on the LoRa side follows the GSM settings.
        if (provider->modemType() == int(StationEnums::Type::GSM)) {
            // These reach the running provider in place, so its queue survives the change.
            connect(m_settings, &PIRUNSettings::smsSendIntervalMSecChanged, provider,
                    &AbstractSMSProvider::setSendInterval, Qt::QueuedConnection);
            connect(m_settings, &PIRUNSettings::smsResponseTimeoutSecondsChanged, provider,
                    &AbstractSMSProvider::setResponseTimeoutSeconds, Qt::QueuedConnection);
            connect(m_settings, &PIRUNSettings::androidSIMIndexChanged, provider,
                    &AbstractSMSProvider::setSimCardIndex, Qt::QueuedConnection);
        } else if (provider->modemType() == int(StationEnums::Type::LoRa)) {
            connect(m_settings, &PIRUNSettings::loraSendIntervalMSecChanged, provider,
                    &AbstractSMSProvider::setSendInterval, Qt::QueuedConnection);
        }
    }
}

void ModemManager::renewGsmProviders()
{
    // Has to come before the setup, which adds to the list that this call empties.
    renew(m_gsmProviders);
    setupGsmProviders();
    m_retireTimer.start();
    // Emitted by hand because a side that was just disabled has no provider left to announce the
    // change.
    emit availableChanged();
}

void ModemManager::renewLoraProviders()
{
    renew(m_loraProviders);
    setupLoraProviders();
    m_retireTimer.start();
    emit availableChanged();
}

void ModemManager::renewProviders()
{
    renewGsmProviders();
    renewLoraProviders();
}

void ModemManager::renew(ProviderList &providers)
{
    for (const ProviderPtr &provider : providers) {
        provider->stop();
        reportUnanswered(*provider);
        // The second pointer keeps the provider alive past the clear below while it finishes
        // stopping.
        m_retiredProviders.push_back(provider);
    }
    providers.clear();
}

void ModemManager::reportUnanswered(const AbstractSMSProvider &provider)
{
    for (const AbstractSMSProvider::Message &message : provider.queue()) {
        if (isAnswered(message.state))
            continue;
        // Both values go into one arg call, so a "%1" or "%2" inside the message text is left as
        // it is instead of being replaced in a second pass.
        emit error(message.phone, tr("Команда отменена при смене модема (%1): %2")
                                      .arg(provider.name(), message.logText));
    }
}

void ModemManager::onProviderStopped()
{
    // Works only when a signal invokes the slot, since sender() is null otherwise. The address is
    // merely compared with the retired list, so a provider that stops while still in use matches
    // nothing and stays in its own list.
    const QObject *stopped = sender();
    m_retiredProviders.erase(std::remove_if(m_retiredProviders.begin(), m_retiredProviders.end(),
                                            [stopped](const ProviderPtr &provider) { return provider.get() == stopped; }),
                             m_retiredProviders.end());
}

void ModemManager::releaseRetiredProviders()
{
    // Lets go of the providers whose stopped signal did not arrive before the timer ran out.
    m_retiredProviders.clear();
}

ModemManager::ProviderPtr ModemManager::firstAvailable(const ProviderList &providers)
{
    const auto it = std::find_if(providers.begin(), providers.end(),
                                 [](const ProviderPtr &provider) { return provider->isAvailable(); });
    // The caller gets a shared pointer of its own, so the provider stays alive even if a settings
    // change replaces it meanwhile.
    return it == providers.end() ? nullptr : *it;
}

ModemManager::ProviderPtr ModemManager::getGsmProvider() const
{
    return firstAvailable(m_gsmProviders);
}

ModemManager::ProviderPtr ModemManager::getLoraProvider() const
{
    return firstAvailable(m_loraProviders);
}

bool ModemManager::anyModemAvailable() const
{
    return getGsmProvider() != nullptr || getLoraProvider() != nullptr;
}

QStringList ModemManager::getModemNames() const
{
    QStringList names;
    if (const ProviderPtr gsm = getGsmProvider())
        names << gsm->name();
    if (const ProviderPtr lora = getLoraProvider())
        names << lora->name();
    return names;
}

AbstractSMSProvider::Queue ModemManager::getQueue() const
{
    AbstractSMSProvider::Queue merged;
    for (const ProviderPtr &provider : {getGsmProvider(), getLoraProvider()}) {
        if (!provider)
            continue;
        // Held in a local so that begin and end below belong to the same container.
        const AbstractSMSProvider::Queue queue = provider->queue();
        merged.insert(merged.end(), queue.begin(), queue.end());
    }
    // Stable, so equal states keep GSM before LoRa and each queue's own order: GSM states 1, 3 and
    // LoRa states 3, 2 come out as GSM 3, LoRa 3, LoRa 2, GSM 1.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const AbstractSMSProvider::Message &a, const AbstractSMSProvider::Message &b) {
                         return a.state > b.state;
                     });
    return merged;
}

bool ModemManager::gsmModemAvailable() const
{
    const ProviderPtr provider = getGsmProvider();
    // Asks again after the lookup, so a provider that became unavailable in between yields false.
    return provider && provider->isAvailable();
}

bool ModemManager::loraModemAvailable() const
{
    const ProviderPtr provider = getLoraProvider();
    return provider && provider->isAvailable();
}

QString ModemManager::gsmModemName() const
{
    const ProviderPtr provider = getGsmProvider();
    return provider ? provider->name() : QString();
}

QString ModemManager::loraModemName() const
{
    const ProviderPtr provider = getLoraProvider();
    return provider ? provider->name() : QString();
}

QStringList ModemManager::getAvailableComPorts() const
{
    QStringList ports;
    // Enumerated afresh on each call, so a newly plugged device shows up. portName leaves out the
    // system path, as in "ttyUSB0" for "/dev/ttyUSB0".
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        ports << port.portName();
    return ports;
}

QStringList ModemManager::getAvailableAndroidSIMCards() const
{
    // Walks the list itself instead of calling getGsmProvider, so the cards can be listed while
    // the provider is not available. Without a matching provider the result is empty.
    for (const ProviderPtr &provider : m_gsmProviders) {
        if (provider->name() != QLatin1String("Android"))
            continue;
        if (const auto *android = dynamic_cast<const AndroidSMSProvider *>(provider.get()))
            return android->getAvailableSIMCards();
    }
    return {};
}
