#pragma once

#include <QString>
#include <QtGlobal>

// One address of the user's organisation, in the order of the server's reply.
struct ExportAddress
{
    qint64 id = 0;
    QString name;
};
