#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

// Readers of the lines of a cabinet's configuration reply. Each takes the whole line.

// "GPS: Lat=48.70862520; Lon=-44.51310680": (latitude, longitude), signs kept.
std::optional<std::tuple<double, double>> parseCoordinates(const QString &line);

struct Rs485Addresses
{
    std::optional<QString> meter;      // "CNTR=…", letters and digits
    std::optional<qlonglong> contactor; // "CNT4=…"
    bool contactorUnreadable = false;  // "CNT4=" with a number beyond 64 bits
};

// "ADDR: CNT4=1; CNTR=0A12": either address may be missing.
Rs485Addresses parseRs485Addresses(const QString &line);

// "PH: P1=+79001234567 P2=empty": the numbers present, in slot order.
QStringList parseAlertPhones(const QString &line);

// "ALARM: DP=5.0; DM=5.0": (allowed excess, allowed shortfall) in per cent.
std::optional<std::tuple<double, double>> parseAlertMargins(const QString &line);
