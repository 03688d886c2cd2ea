/*
 * Loads the texts of a site from an INI file on top of built-in defaults. The object is built with
 * its defaults first, and each text is read with its current value as the fallback, so an absent
 * key changes nothing. The keys lie in one group with a subgroup for each sheet header, which
 * makes the opening and closing of groups part of every lookup.
 */
#include "SiteSettings.h"

#include <QSettings>

namespace plug_reportsheets {

namespace {

const QString kGroup = QStringLiteral("plug_reportsheets");
// The contract of the heat energy sheet is filled in by hand.
const QString kBlankContract = QStringLiteral("_______________________ от:_______________");

void readText(const QSettings& settings, const QString& key, QString* value)
{
    *value = settings.value(key, *value).toString();
}

// Keys resolve against the groups open at the call: the channel of heatHeaderHeat is read from
// plug_reportsheets/heatHeaderHeat/channel.
void readHeader(QSettings& settings, const QString& name, HeatSheetHeader* header)
{
    settings.beginGroup(name);
    readText(settings, QStringLiteral("computerModel"), &header->computerModel);
    readText(settings, QStringLiteral("networkNumber"), &header->networkNumber);
    readText(settings, QStringLiteral("computerId"), &header->computerId);
    readText(settings, QStringLiteral("channel"), &header->channel);
    readText(settings, QStringLiteral("meteringScheme"), &header->meteringScheme);
    readText(settings, QStringLiteral("subscriberCode"), &header->subscriberCode);
    readText(settings, QStringLiteral("consumer"), &header->consumer);
    readText(settings, QStringLiteral("address"), &header->address);
    readText(settings, QStringLiteral("contract"), &header->contract);
    // Left open, this group would become part of the path of the next header and of the plain keys
    // after it.
    settings.endGroup();
}

} // namespace

SiteSettings::SiteSettings()
{
    // Set in the constructor, so it also holds without a file, and a contract key in the file
    // still replaces it.
    heatHeaderHeat.contract = kBlankContract;
}

SiteSettings SiteSettings::load(const QString& fileName)
{
    SiteSettings site;
    QSettings settings(fileName, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    readText(settings, QStringLiteral("presetOrganisation"), &site.presetOrganisation);
    readText(settings, QStringLiteral("presetSerialColdWater"), &site.presetSerialColdWater);
    readText(settings, QStringLiteral("presetSerialHeat"), &site.presetSerialHeat);
    readHeader(settings, QStringLiteral("heatHeaderColdWater"), &site.heatHeaderColdWater);
    readHeader(settings, QStringLiteral("heatHeaderHotWater"), &site.heatHeaderHotWater);
    readHeader(settings, QStringLiteral("heatHeaderHeat"), &site.heatHeaderHeat);
    readText(settings, QStringLiteral("electricitySubscriberCode"), &site.electricitySubscriberCode);
    readText(settings, QStringLiteral("chairmanTitle"), &site.chairmanTitle);
    readText(settings, QStringLiteral("chairmanName"), &site.chairmanName);
    bool ok = false;
    // A missing or non-numeric entry converts to 0 with ok false; the test keeps that 0 from
    // replacing the default factor.
    const double factor = settings.value(QStringLiteral("electricityFactor")).toDouble(&ok);
    if (ok)
        site.electricityFactor = factor;
    return site;
}

} // namespace plug_reportsheets
