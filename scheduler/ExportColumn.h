#pragma once

#include <QString>

// One column of an export file.
struct ExportColumn
{
    QString key;     // the kind's code with its first letter lowered; selects the value rule
    QString caption; // the kind's caption; not written to the files
    int width = 0;   // in characters
    QString name;    // the header text
    QString value;   // the fixed text of a constant column
    int number = 0;  // the column's position from 1
};
