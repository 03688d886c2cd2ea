#pragma once

#include <QJsonArray>
#include <QMap>
#include <QString>

// Display tables of the modules, built once when the program starts or the plug-in loads.
namespace talvix {

// How the channel list of a device of one data format is captioned.
struct ChannelTitle
{
    QString deviceTitle;  // row 0, the device itself
    QString channelTitle; // rows from 1 on, followed directly by the row number
    int minRows = 1;
    int maxRows = 1; // rows from this index on are disabled
    QJsonArray deviceTypes = {0};
    bool hidden = false;
    bool editable = true;
    QJsonArray channelTypes = {2, 3, 4, 6, 7, 12, 22};
};

extern const QString monthNames[12];
extern const QString monthNamesGenitive[12];
extern const QString periodNames[5];
extern const QString premisesFilterNames[6];
// By data format; a format without an entry reads as a default ChannelTitle (QMap::value).
extern const QMap<int, ChannelTitle> channelTitles;

} // namespace talvix
