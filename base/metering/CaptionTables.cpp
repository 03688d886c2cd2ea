/*
 * Builds the caption constants during static initialisation: month names in two grammatical cases,
 * period names, premises filter names and the map from data format number to channel captions. The
 * arrays are translated in place, while the map is filled once by makeChannelTitles, which passes
 * its rows through channelTitle. Nothing changes afterwards, so readers share the tables without
 * locking.
 */
#include "metering/CaptionTables.h"

#include <QObject>

namespace talvix {

// The texts pass through the translation installed at static initialisation; they are not
// translated again later.
const QString monthNames[12] = {
    QObject::tr("Январь"),   QObject::tr("Февраль"), QObject::tr("Март"),   QObject::tr("Апрель"),
    QObject::tr("Май"),      QObject::tr("Июнь"),    QObject::tr("Июль"),   QObject::tr("Август"),
    QObject::tr("Сентябрь"), QObject::tr("Октябрь"), QObject::tr("Ноябрь"), QObject::tr("Декабрь"),
};

// Same order as monthNames with January at index 0, so a calendar month from 1 to 12 needs one
// subtracted: month 5 is entry 4, "мая".
const QString monthNamesGenitive[12] = {
    QObject::tr("января"),   QObject::tr("февраля"), QObject::tr("марта"),  QObject::tr("апреля"),
    QObject::tr("мая"),      QObject::tr("июня"),    QObject::tr("июля"),   QObject::tr("августа"),
    QObject::tr("сентября"), QObject::tr("октября"), QObject::tr("ноября"), QObject::tr("декабря"),
};

const QString periodNames[5] = {
    QObject::tr("By the hours"),  QObject::tr("By the days"),  QObject::tr("By the weeks"),
    QObject::tr("By the months"), QObject::tr("By the years"),
};

const QString premisesFilterNames[6] = {
    QObject::tr("All"),
    QObject::tr("Only living quarters"),
    QObject::tr("Non-residential (offices)"),
    QObject::tr("Common areas"),
    QObject::tr("Only common brownies"),
    QObject::tr("All offices, common areas and common brownies"),
};

namespace {

// Sets five of the fields; hidden, editable and channelTypes keep the defaults of the struct.
ChannelTitle channelTitle(const QString &device, const QString &channel, int minRows, int maxRows,
                          const QJsonArray &deviceTypes)
{
    ChannelTitle title;
    title.deviceTitle = device;
    title.channelTitle = channel;
    title.minRows = minRows;
    title.maxRows = maxRows;
    title.deviceTypes = deviceTypes;
    return title;
}

QMap<int, ChannelTitle> makeChannelTitles()
{
    // The trailing space separates the caption from the row number appended to it, so row 3 reads
    // "Канал 3".
    const QString channel = QStringLiteral("Канал ");
    const QString counter = QStringLiteral("Счетчик");
    // An array holding the single number 0, not an empty array; it equals the default of
    // ChannelTitle::deviceTypes.
    const QJsonArray none = {0};
    const QJsonArray pulseCounter = {25};
    QMap<int, ChannelTitle> titles;
    titles.insert(0, ChannelTitle());
    titles.insert(1, channelTitle(QString(), channel, 1, 1, none));
    titles.insert(2, channelTitle(counter, channel, 1, 8, pulseCounter));
    titles.insert(3, channelTitle(counter, channel, 1, 8, pulseCounter));
    titles.insert(4, channelTitle(QString(), QStringLiteral("Канал"), 1, 1, none));
    titles.insert(5, channelTitle(QStringLiteral("Концентратор "), channel, 1, 8, pulseCounter));
    titles.insert(6, channelTitle(QString(), channel, 1, 1, none));
    // Types 4 and 12 are the two that isHeatDevice accepts.
    titles.insert(7, channelTitle(QStringLiteral("Тепло"), QStringLiteral("Имп.Вх. "), 3, 3, {4, 12}));
    titles.insert(8, channelTitle(QString(), channel, 1, 1, none));
    titles.insert(9, channelTitle(QString(), channel, 1, 1, none));
    titles.insert(100, channelTitle(QString(), channel, 1, 1, none));
    return titles;
}

} // namespace

// Initialisation order between source files is not fixed, so static initialisers elsewhere must
// not read this map.
const QMap<int, ChannelTitle> channelTitles = makeChannelTitles();

} // namespace talvix
