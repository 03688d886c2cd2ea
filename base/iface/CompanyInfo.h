#pragma once

#include <QString>

// The logged-in user's organisation; filled only for the organisations' own account types.
struct CompanyInfo
{
    qint64 companyId = 0;
    qint64 spareId = 0;
    quint16 spareCode = 0;
    QString companyName;
};
