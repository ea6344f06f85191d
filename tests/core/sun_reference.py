#!/usr/bin/python3
"""Prints the independent sunrise/sunset reference rows of tst_suntimes.cpp.

Times come from python3-ephem (the sun's centre 0:50 below the horizon, no refraction model) and
are cross-checked against python3-astral; both are minutes after local midnight of the
local date, in the place's fixed zone. Run: /usr/bin/python3 tests/core/sun_reference.py
"""
import datetime

import astral
import ephem

PLACES = [
    # name, latitude, longitude, zone hours, local date
    ("equator", 0.0, 0.0, 0.0, datetime.date(2024, 3, 20)),
    ("moscow midsummer", 55.75, 37.62, 3.0, datetime.date(2024, 6, 21)),
    ("moscow midwinter", 55.75, 37.62, 3.0, datetime.date(2024, 12, 21)),
    # Sunrise in Sydney is still the previous day in UTC.
    ("sydney summer", -33.87, 151.21, 10.0, datetime.date(2024, 12, 21)),
    ("sydney winter", -33.87, 151.21, 10.0, datetime.date(2024, 6, 21)),
    ("buenos aires", -34.60, -58.38, -3.0, datetime.date(2024, 9, 1)),
    # Anchorage summer sunset is already the next day in UTC.
    ("anchorage summer", 61.22, -149.90, -8.0, datetime.date(2024, 6, 1)),
    ("kolkata half-hour zone", 22.57, 88.36, 5.5, datetime.date(2024, 2, 29)),
    ("vladivostok", 43.12, 131.90, 10.0, datetime.date(2025, 1, 15)),
    ("reykjavik", 64.15, -21.94, 0.0, datetime.date(2024, 10, 10)),
]


def ephem_minutes(lat, lon, zone, day, rising):
    observer = ephem.Observer()
    observer.lat, observer.lon = str(lat), str(lon)
    observer.pressure = 0
    observer.horizon = "-0:50"
    local_midnight = datetime.datetime(day.year, day.month, day.day) - datetime.timedelta(hours=zone)
    observer.date = ephem.Date(local_midnight)
    event = observer.next_rising if rising else observer.next_setting
    utc = event(ephem.Sun(), use_center=True).datetime()
    return (utc - local_midnight).total_seconds() / 60


def astral_minutes(lat, lon, zone, day, rising):
    calc = astral.Astral()
    local_midnight = datetime.datetime(day.year, day.month, day.day) - datetime.timedelta(hours=zone)
    for utc_day in (day - datetime.timedelta(days=1), day, day + datetime.timedelta(days=1)):
        method = calc.sunrise_utc if rising else calc.sunset_utc
        utc = method(utc_day, lat, lon).replace(tzinfo=None)
        minutes = (utc - local_midnight).total_seconds() / 60
        if 0 <= minutes < 1440:
            return minutes
    raise ValueError("no event on the local date")


for name, lat, lon, zone, day in PLACES:
    rise = ephem_minutes(lat, lon, zone, day, True)
    sets = ephem_minutes(lat, lon, zone, day, False)
    assert abs(rise - astral_minutes(lat, lon, zone, day, True)) < 3, name
    assert abs(sets - astral_minutes(lat, lon, zone, day, False)) < 3, name
    print('    QTest::newRow("%s") << %.2f << %.2f << %.1f << QDate(%d, %d, %d) << %.1f << %.1f;'
          % (name, lat, lon, zone, day.year, day.month, day.day, rise, sets))
