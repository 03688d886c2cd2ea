/*
 * Ignores the folder and passes the workbook's name straight to openLocalFileOrSay.
 */
#include "gui/WorkbookOpener.h"

#include "gui/GuiHelpers.h"

namespace vexa {

bool openWorkbook(const QString &workbookName, const QString &, QWidget *messageParent)
{
    return openLocalFileOrSay(workbookName, messageParent);
}

} // namespace vexa
