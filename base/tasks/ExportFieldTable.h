#pragma once

#include <QString>
#include <QVector>

namespace talvix {

// One kind of export column: its code, caption, default width, default name and
// default value (the last two are empty in every row; a column made from a code takes
// the caption as its name).
struct ExportField
{
    QString code;
    QString caption;
    int width = 0;
    QString name;
    QString value;
};

// The 25 export column kinds in their fixed order, shared by the scheduler's export and
// the task manager's editor.
const QVector<ExportField> &exportFieldTable();

// The first row with exactly this code (case-sensitive), or nullptr.
const ExportField *findExportField(const QString &code);

} // namespace talvix
