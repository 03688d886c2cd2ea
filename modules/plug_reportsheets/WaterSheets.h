#pragma once

#include "SheetContext.h"

#include <QJsonArray>
#include <QString>

namespace plug_reportsheets {

// The water sheets drawn from premises replies: the non-residential cold or hot water
// sheet and the combined cold and hot water register. False on a reply of the wrong
// structure; what was appended before it is never shown.
class WaterSheets
{
public:
    // Kinds 4 and 5; `deviceCount` is set only after a complete walk.
    static bool renderSheet(const SheetContext& context, const QJsonArray& rows, QString* html, int* deviceCount);
    // Kind 6 from the cold water rows and the hot water rows.
    static bool renderRegister(const SheetContext& context, const QJsonArray& cold, const QJsonArray& hot,
                               QString* html);
};

} // namespace plug_reportsheets
