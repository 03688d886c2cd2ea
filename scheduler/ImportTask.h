#pragma once

#include <QString>

// An import task as runTask reads it from its task group.
struct ImportTask
{
    QString port;
    bool autoport = true;
    int baudrate = 57600;
    bool allfind = true;
    QString numlist;
};
