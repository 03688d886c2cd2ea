#pragma once

#include "SiteSettings.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace plug_reportsheets {

// What a sheet reads of the Form when it is drawn: the kind of the refresh, the filters'
// texts and modes, the moment of drawing and the site's texts.
struct SheetContext
{
    int kind = 0;
    bool monthMode = true;
    bool hourly = false;
    QString caption;
    QString organisation;
    QString address;
    QDateTime now;
    SiteSettings site;
    // Asked before each meter's row; a sheet stops, unfinished, once it says no.
    std::function<bool()> keepGoing = [] { return true; };
};

} // namespace plug_reportsheets
