#pragma once

#include "SheetContext.h"

#include <QJsonArray>
#include <QString>

namespace plug_reportsheets {

// The electricity sheets of kinds 0 to 3 from a premises reply: the house register, the
// residential two-tariff sheet with its payment, the non-residential sheet and the house
// meters. False on a reply of the wrong structure.
class ElectricitySheets
{
public:
    static bool render(const SheetContext& context, const QJsonArray& rows, QString* html, int* deviceCount);
};

} // namespace plug_reportsheets
