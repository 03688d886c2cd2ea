#pragma once

#include <QString>

class QWidget;

namespace vexa {

// Opens a workbook just written into folder (which ends with a separator) in the
// spreadsheet program. On Windows the folder's "openxml.vbs" helper starts Excel with
// it (the workbook itself goes to the desktop when the helper cannot be written); on
// other systems the desktop's application for the workbook's type opens it. When nothing
// opens it, an error box over messageParent names the workbook's full path.
bool openWorkbook(const QString &workbookName, const QString &folder, QWidget *messageParent);

} // namespace vexa
