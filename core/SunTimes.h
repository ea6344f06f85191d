#pragma once

#include <QDate>
#include <QDateTime>

// Sunrise, sunset and twilight times after the NOAA solar calculator (mean orbital elements,
// equation of time, declination, hour angle, two passes). Latitude north and longitude east
// positive, zone in hours east of UTC; results in minutes after midnight, not a number when
// the sun does not reach the zenith angle that day.
class SolarCalculator
{
public:
    SolarCalculator() = default;
    // The zone is kept as given, whatever its value.
    SolarCalculator(double latitude, double longitude, int zoneHours);
    SolarCalculator(double latitude, double longitude, double zoneHours);

    // The zone is kept only within -12..14 hours; otherwise 0.
    void setLocation(double latitude, double longitude, int zoneHours);
    void setLocation(double latitude, double longitude, double zoneHours);
    void setZone(int zoneHours);
    void setZone(double zoneHours);
    void setDate(int year, int month, int day);

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    double zoneHours() const { return m_zoneHours; }
    double julianDay() const { return m_julianDay; }

    double sunriseUtcMinutes() const;
    double sunsetUtcMinutes() const;
    double sunriseMinutes() const;
    double sunsetMinutes() const;
    double civilDawnMinutes() const;
    double civilDuskMinutes() const;
    double nauticalDawnMinutes() const;
    double nauticalDuskMinutes() const;
    double astronomicalDawnMinutes() const;
    double astronomicalDuskMinutes() const;

    // Day of the synodic month, 0..29, for seconds since the epoch.
    static int moonAge(qint32 secsSinceEpoch);
    static int moonAge();

    // Julian day number of 0h UT of a Gregorian date.
    static double julianDayOf(int year, int month, int day);

private:
    double risingMinutes(double zenith) const;
    double settingMinutes(double zenith) const;
    double eventMinutes(double zenith, bool rising) const;
    double zoneMinutes() const { return 60.0 * m_zoneHours; }

    double m_latitude = 0;
    double m_longitude = 0;
    double m_julianDay = 0;
    double m_zoneHours = 0;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
};

// Sunrise and sunset on a date at a place, as the zone's wall-clock time stamped as UTC,
// moved up to the next whole minute. An event the sun does not reach that day (polar day or
// night) or whose wall-clock time falls outside the date gives 00:00 of the date.
QDateTime sunriseOnDate(const QDate &date, double zoneHours, double latitude, double longitude);
QDateTime sunsetOnDate(const QDate &date, double zoneHours, double latitude, double longitude);
// The conversion both use: minutes after midnight to a time of day on the date, as above.
QDateTime sunEventOnDate(const QDate &date, double minutes);
