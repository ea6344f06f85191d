/*
 * Builds the LoRa default and starts change recording; reset copies properties from a fresh
 * instance, then drops the log entries this causes.
 */
#include "FakeSettings.h"

#include "core/LoRaRadioConfig.h"

FakeSettings::FakeSettings(QObject *parent)
    : QObject(parent)
{
    LoRaRadioConfig lora;
    lora.frequency = 434000000;
    lora.power = 20;
    lora.bandwidth = 6;
    lora.spreadingFactor = 12;
    lora.codingRate = 4;
    m_loraConfig = lora.toVariant();
    recordPropertyChanges(this, &m_log);
}

void FakeSettings::reset()
{
    const FakeSettings defaults;
    copyProperties(defaults, this);
    m_log.clear();
}
