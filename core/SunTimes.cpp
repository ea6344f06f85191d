/*
 * Calculates sunrise, sunset and twilight times for a place and date, and the age of the moon.
 * SolarCalculator keeps the place, zone and Julian day; eventMinutes combines them with the sun's
 * position and hour angle into minutes after midnight UTC, and the public methods add the zone.
 * setDate must run before an event is read, since it supplies the Julian day. sunriseOnDate and
 * sunsetOnDate do these steps in order and let sunEventOnDate turn the minutes into a date and
 * time. An event that does not occur travels through the calculation as NaN.
 */
#include "SunTimes.h"

#include "core/Clock.h"

#include <QTime>

#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double officialZenith = 90.833; // sun's centre 0.833 degrees below the horizon
constexpr double civilZenith = 96;
constexpr double nauticalZenith = 102;
constexpr double astronomicalZenith = 108;
constexpr double j2000 = 2451545;
constexpr qint64 msecsPerDay = 24 * 3600 * 1000;

double rad(double degrees) { return degrees * pi / 180; }
double deg(double radians) { return radians * 180 / pi; }

// Position of the sun at t Julian centuries since J2000.0.
struct SunPosition
{
    double declination;    // degrees
    double equationOfTime; // minutes
};

SunPosition sunPosition(double t)
{
    // The longitudes and the anomaly are not reduced to 0 to 360 degrees; they are used only
    // inside sines and cosines, where full turns cancel out.
    const double meanLongitude = 280.46646 + t * (36000.76983 + 0.0003032 * t);
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = rad(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t))
        + std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double trueLongitude = meanLongitude + centre;
    const double omega = 125.04 - 1934.136 * t;
    const double apparentLongitude = trueLongitude - 0.00569 - 0.00478 * std::sin(rad(omega));
    // Nested degrees, minutes and seconds of arc: at t = 0 this is 23 degrees 26 minutes 21.448
    // seconds.
    const double meanObliquity =
        23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60) / 60;
    const double obliquity = meanObliquity + 0.00256 * std::cos(rad(omega));

    const double declination = deg(std::asin(std::sin(rad(obliquity)) * std::sin(rad(apparentLongitude))));

    const double y = std::pow(std::tan(rad(obliquity) / 2), 2);
    const double l0 = rad(meanLongitude);
    const double e = eccentricity;
    // The bracket is an angle in radians; after conversion to degrees, the factor 4 gives minutes,
    // as the earth turns one degree in four minutes.
    const double equationOfTime = 4
        * deg(y * std::sin(2 * l0) - 2 * e * std::sin(m) + 4 * e * y * std::sin(m) * std::cos(2 * l0)
              - 0.5 * y * y * std::sin(4 * l0) - 1.25 * e * e * std::sin(2 * m));
    return {declination, equationOfTime};
}

// Hour angle of the sun at the zenith angle, radians; NaN when it is never reached that day.
double hourAngle(double latitude, double declination, double zenith)
{
    const double cosH = std::cos(rad(zenith)) / (std::cos(rad(latitude)) * std::cos(rad(declination)))
        - std::tan(rad(latitude)) * std::tan(rad(declination));
    // At latitude 70 and declination 23 the sunrise value is about -1.21: the sun stays up all
    // day. The negated test also catches a NaN input.
    if (!(cosH >= -1 && cosH <= 1))
        return std::numeric_limits<double>::quiet_NaN();
    return std::acos(cosH);
}

// An invalid zone becomes 0, not the nearest limit: 15 gives UTC, not 14.
double validZone(double zoneHours)
{
    return zoneHours >= -12 && zoneHours <= 14 ? zoneHours : 0; // NaN fails both
}

} // namespace

// NaN and times outside the date become midnight of the same date, so the result never moves to
// another day. 412.5 minutes are 06:52:30 and round up to 06:53; 1439.5 minutes stay 23:59:30,
// because rounding would reach the next day.
QDateTime sunEventOnDate(const QDate &date, double minutes)
{
    if (std::isnan(minutes))
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    const double msecsExact = minutes * 60000;
    if (!(msecsExact > -1 && msecsExact < msecsPerDay)) // also keeps the cast in range
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    const auto msecs = static_cast<qint32>(msecsExact); // truncates toward zero
    QTime time = QTime::fromMSecsSinceStartOfDay(msecs);
    // Up to the next whole minute; an event in the date's last minute keeps its true time
    // rather than jumping back to the start of the same date.
    if (time.second() > 0 && msecs + qint64(60 - time.second()) * 1000 < msecsPerDay)
        time = time.addSecs(60 - time.second());
    return QDateTime(date, time, Qt::UTC);
}

SolarCalculator::SolarCalculator(double latitude, double longitude, int zoneHours)
    : SolarCalculator(latitude, longitude, double(zoneHours))
{
}

SolarCalculator::SolarCalculator(double latitude, double longitude, double zoneHours)
    : m_latitude(latitude)
    , m_longitude(longitude)
    , m_zoneHours(zoneHours)
{
}

void SolarCalculator::setLocation(double latitude, double longitude, int zoneHours)
{
    // The cast selects the double overload; without it the method would call itself endlessly.
    setLocation(latitude, longitude, double(zoneHours));
}

void SolarCalculator::setLocation(double latitude, double longitude, double zoneHours)
{
    m_latitude = latitude;
    m_longitude = longitude;
    setZone(zoneHours);
}

void SolarCalculator::setZone(int zoneHours)
{
    setZone(double(zoneHours));
}

void SolarCalculator::setZone(double zoneHours)
{
    m_zoneHours = validZone(zoneHours);
}

// The Julian day is derived here once, so the date must change through this method and not through
// the single fields.
void SolarCalculator::setDate(int year, int month, int day)
{
    m_year = year;
    m_month = month;
    m_day = day;
    m_julianDay = julianDayOf(year, month, day);
}

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. For 1 January 2000 the sum is 2452653 + 428 + 1 - 13 - 1524.5 =
// 2451544.5, the midnight that begins the day.
double SolarCalculator::julianDayOf(int year, int month, int day)
{
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const int a = year / 100;
    const int b = 2 - a + a / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

double SolarCalculator::eventMinutes(double zenith, bool rising) const
{
    const double t = (m_julianDay - j2000) / 36525;
    const auto estimate = [&](double centuries) {
        const SunPosition sun = sunPosition(centuries);
        const double h = hourAngle(m_latitude, sun.declination, zenith);
        // At longitude 30 east, with an hour angle of 90 degrees and no equation of time, sunrise
        // is 720 - 4 * 120 = 240 and sunset 720 - 4 * -60 = 960. The result can be negative or
        // exceed 1440 at far longitudes.
        return 720 - 4 * (m_longitude + deg(rising ? h : -h)) - sun.equationOfTime;
    };
    const double first = estimate(t);
    // Moves t from midnight to the first estimate (1440 minutes make a day) and calculates again
    // with the sun's position at that moment. A NaN estimate stays NaN.
    const double refined = ((first / 1440) + (t * 36525 + j2000) - j2000) / 36525;
    return estimate(refined);
}

double SolarCalculator::risingMinutes(double zenith) const { return eventMinutes(zenith, true); }
double SolarCalculator::settingMinutes(double zenith) const { return eventMinutes(zenith, false); }

double SolarCalculator::sunriseUtcMinutes() const { return risingMinutes(officialZenith); }
double SolarCalculator::sunsetUtcMinutes() const { return settingMinutes(officialZenith); }
double SolarCalculator::sunriseMinutes() const { return sunriseUtcMinutes() + zoneMinutes(); }
double SolarCalculator::sunsetMinutes() const { return sunsetUtcMinutes() + zoneMinutes(); }
double SolarCalculator::civilDawnMinutes() const { return risingMinutes(civilZenith) + zoneMinutes(); }
double SolarCalculator::civilDuskMinutes() const { return settingMinutes(civilZenith) + zoneMinutes(); }
double SolarCalculator::nauticalDawnMinutes() const { return risingMinutes(nauticalZenith) + zoneMinutes(); }
double SolarCalculator::nauticalDuskMinutes() const { return settingMinutes(nauticalZenith) + zoneMinutes(); }
double SolarCalculator::astronomicalDawnMinutes() const
{
    return risingMinutes(astronomicalZenith) + zoneMinutes();
}
double SolarCalculator::astronomicalDuskMinutes() const
{
    return settingMinutes(astronomicalZenith) + zoneMinutes();
}

// Counts days from 1 within the cycle and maps 30 to 0, so times from newMoonEpoch onwards give 0
// to 29. At newMoonEpoch itself the age is 1; the last part of the cycle, from day 29 on, gives 0.
int SolarCalculator::moonAge(qint32 secsSinceEpoch)
{
    constexpr qint32 newMoonEpoch = 614100;    // a new moon, seconds after the epoch
    constexpr qint32 synodicMonth = 2551443;  // seconds
    const qint32 age = ((secsSinceEpoch - newMoonEpoch) % synodicMonth) / 86400 + 1;
    return age == 30 ? 0 : age;
}

int SolarCalculator::moonAge()
{
    return moonAge(static_cast<qint32>(Clock::currentSecsSinceEpoch()));
}

// The result is the zone's wall-clock time although it is stamped as UTC; converting it to another
// zone would shift it wrongly.
QDateTime sunriseOnDate(const QDate &date, double zoneHours, double latitude, double longitude)
{
    SolarCalculator calculator(latitude, longitude, zoneHours);
    calculator.setDate(date.year(), date.month(), date.day());
    return sunEventOnDate(date, calculator.sunriseMinutes());
}

QDateTime sunsetOnDate(const QDate &date, double zoneHours, double latitude, double longitude)
{
    SolarCalculator calculator(latitude, longitude, zoneHours);
    calculator.setDate(date.year(), date.month(), date.day());
    return sunEventOnDate(date, calculator.sunsetMinutes());
}
