#pragma once

#include <QString>

namespace plug_reportsheets {

// The header block of a heat computer sheet: the computer, its channel and the consumer.
struct HeatSheetHeader
{
    QString computerModel;
    QString networkNumber;
    QString computerId;
    QString channel;
    QString meteringScheme;
    QString subscriberCode;
    QString consumer;
    QString address;
    QString contract;
};

// The texts of one customer site that the sheets print and preselect, kept in the group
// "plug_reportsheets/" of the profile's talvix.cfg. Missing keys keep the defaults: no
// organisation locked, no device preselected, blank headers.
struct SiteSettings
{
    QString presetOrganisation;
    QString presetSerialColdWater;
    QString presetSerialHeat;
    HeatSheetHeader heatHeaderColdWater;
    HeatSheetHeader heatHeaderHotWater;
    HeatSheetHeader heatHeaderHeat;
    QString electricitySubscriberCode;
    QString chairmanTitle;
    QString chairmanName;
    double electricityFactor = 2.34;

    SiteSettings();
    // The settings of the file, the defaults for what it does not hold.
    static SiteSettings load(const QString& fileName);
};

} // namespace plug_reportsheets
