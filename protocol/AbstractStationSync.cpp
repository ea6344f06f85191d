/*
 * Keeps the identity of one station and turns the events of a shared transport into that station's
 * message state. The constructor registers the signal types and hands the provider to setProvider,
 * which wires the transport's four signals to the virtual slots. Three of these slots ask
 * isOwnAddress first, because a shared provider also reports traffic of other stations, and then
 * record the outcome through setMessageState. The remote setters at the end do nothing, so a
 * protocol overrides just the ones it supports.
 */
#include "AbstractStationSync.h"

namespace {

// The compound types of the signals travel by name through queued and meta-object calls.
void registerSignalTypes()
{
    // The initialiser of a function-local static runs once per process, so later stations pass
    // through here without registering again.
    static const bool registered = [] {
        qRegisterMetaType<AbstractStationSync::MessageState>("AbstractStationSync::MessageState");
        qRegisterMetaType<std::tuple<double, double>>("std::tuple<double,double>");
        qRegisterMetaType<std::vector<SchedulePoint>>("std::vector<SchedulePoint>");
        qRegisterMetaType<std::vector<StatisticsPoint>>("std::vector<StatisticsPoint>");
        qRegisterMetaType<std::vector<std::tuple<double, double>>>("std::vector<std::tuple<double,double>>");
        qRegisterMetaType<std::vector<StationEnums::State>>("std::vector<StationEnums::State>");
        qRegisterMetaType<size_t>("size_t");
        qRegisterMetaType<Station::Tarifficator>("Station::Tarifficator");
        qRegisterMetaType<AbstractSMSProvider::ExpectedReplies>("AbstractSMSProvider::ExpectedReplies");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

AbstractStationSync::AbstractStationSync(std::shared_ptr<AbstractSMSProvider> provider,
                                         PIRUNLogListModel *logModel, const QString &name,
                                         const QString &phone, const QString &password, QObject *parent)
    : QObject(parent)
    , m_logModel(logModel)
    , m_name(name)
    , m_phone(phone)
    , m_password(password)
{
    // Registration comes before the provider is connected, so the type names are known before this
    // object can emit anything.
    registerSignalTypes();
    setProvider(std::move(provider));
}

AbstractStationSync::~AbstractStationSync() = default;

void AbstractStationSync::setProvider(std::shared_ptr<AbstractSMSProvider> provider)
{
    // The null signal and slot drop every connection from the old provider to this object. Without
    // this a provider still held by other stations would keep changing the state here, and setting
    // the same provider twice would deliver each signal twice.
    if (m_provider)
        disconnect(m_provider.get(), nullptr, this, nullptr);
    m_provider = std::move(provider);
    if (!m_provider)
        return;
    // The slots are virtual: a subclass override receives the transport's signals.
    connect(m_provider.get(), &AbstractSMSProvider::received, this, &AbstractStationSync::onReceived);
    connect(m_provider.get(), &AbstractSMSProvider::receivedEncoded, this, &AbstractStationSync::onReceivedEncoded);
    connect(m_provider.get(), &AbstractSMSProvider::sent, this, &AbstractStationSync::onSent);
    connect(m_provider.get(), &AbstractSMSProvider::timeout, this, &AbstractStationSync::onTimeout);
}

void AbstractStationSync::setName(const QString &name)
{
    if (name != m_name)
        m_name = name;
}

void AbstractStationSync::setPhone(const QString &phone)
{
    if (phone != m_phone)
        m_phone = phone;
}

void AbstractStationSync::setPassword(const QString &password)
{
    if (password != m_password)
        m_password = password;
}

bool AbstractStationSync::isOwnAddress(const QByteArray &phone) const
{
    // Without a transport there is no modem type to compare under, so no address counts as this
    // station's.
    if (!m_provider)
        return false;
    return phonesEqual(m_provider->modemType(), QString::fromUtf8(phone), m_phone);
}

void AbstractStationSync::setMessageState(MessageState state)
{
    // The signal goes out even when the state is unchanged, so two replies in a row give two
    // MessageReceived notifications.
    m_messageState = state;
    emit messageStateChanged(state);
}

void AbstractStationSync::onReceived(QByteArray phone, QByteArray)
{
    if (isOwnAddress(phone))
        setMessageState(MessageReceived);
}

// An encoded frame comes without a sender address, so the base class cannot tell whose it is and
// leaves the state alone.
void AbstractStationSync::onReceivedEncoded(QByteArray)
{
}

void AbstractStationSync::onSent(QByteArray phone, QByteArray)
{
    if (isOwnAddress(phone))
        setMessageState(MessageSent);
}

void AbstractStationSync::onTimeout(QByteArray phone, QByteArray)
{
    if (isOwnAddress(phone))
        setMessageState(MessageTimeout);
}

// These defaults accept the call and send nothing; the caller gets no sign that the protocol lacks
// the operation.
void AbstractStationSync::setRemotePassword(QString) {}
void AbstractStationSync::setRemoteTime(double) {}
void AbstractStationSync::setRemoteCoordinates(std::tuple<double, double>) {}
void AbstractStationSync::setRemoteMode(StationEnums::Mode) {}
void AbstractStationSync::setRemoteState(std::vector<StationEnums::State>, StationEnums::PowerControl) {}
void AbstractStationSync::setRemoteSchedule(std::vector<SchedulePoint>, int) {}
void AbstractStationSync::setRemoteAddresses(qlonglong, QString) {}
void AbstractStationSync::setRemoteContactorAddress(qlonglong) {}
void AbstractStationSync::setRemoteMeterAddress(QString) {}
void AbstractStationSync::setRemoteAlertPhones(QStringList) {}
void AbstractStationSync::setRemoteAlertTargets(std::vector<std::tuple<double, double>>) {}
void AbstractStationSync::setRemoteRadioConfig(bool, qlonglong, int, int, int, int, QChar, QString) {}
