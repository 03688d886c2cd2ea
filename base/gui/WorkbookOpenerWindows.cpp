/*
 * Opens a workbook by way of a small VBScript. openWorkbook writes the script into the folder and
 * hands its path to openLocalFileOrSay, or the workbook's own name when writing fails. The script
 * is truncated and rewritten on every call.
 */
#include "gui/WorkbookOpener.h"

#include "gui/GuiHelpers.h"

#include <QFile>
#include <QTextStream>

namespace vexa {

namespace {

const char ScriptName[] = "openxml.vbs";
const char ScriptCodec[] = "CP1251";

// A text inside a VBScript string literal: double quotes are doubled.
QString vbString(const QString &text)
{
    // Path a"b becomes "a""b", outer quotes included.
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeOpenerScript(const QString &scriptName, const QString &workbookName)
{
    QFile file(scriptName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    // The codec has to be set before the first write, so that the workbook name is encoded with it
    // too.
    out.setCodec(ScriptCodec);
    out << "test\n"
        << "Sub test()\n"
        << "Dim objXL\n"
        << "Set objXL = CreateObject(\"Excel.Application\")\n"
        << "objXL.Workbooks.Open " << vbString(workbookName) << "\n"
        << "objXL.Visible = TRUE\n"
        << "set sheet=objXL.WorkBooks(1)\n"
        << "End Sub";
    // Pushes the stream's buffered text into the file while it is still open.
    out.flush();
    file.close();
    return out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

} // namespace

bool openWorkbook(const QString &workbookName, const QString &folder, QWidget *messageParent)
{
    const QString scriptName = folder + QLatin1String(ScriptName);
    // Without the script the workbook goes to the application registered for XML files.
    return openLocalFileOrSay(writeOpenerScript(scriptName, workbookName) ? scriptName : workbookName, messageParent);
}

} // namespace vexa
