#pragma once

#include "SheetContext.h"

#include <QJsonArray>
#include <QString>

namespace plug_reportsheets {

// The heat computer sheets of kinds 7 to 9: one row per day or hour with the channel
// values, and a totals row of run hours, averages and counter differences. False on a
// reply of the wrong structure.
class HeatSheet
{
public:
    static bool render(const SheetContext& context, const QJsonArray& rows, QString* html);
};

} // namespace plug_reportsheets
