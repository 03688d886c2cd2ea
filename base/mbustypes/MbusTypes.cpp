/*
 * Memberwise equality for the frame and record types: two values match only when each field does,
 * and byte vectors must agree in length, order and content.
 */
#include "mbustypes/MbusTypes.h"

bool operator==(const FieldsStruct& a, const FieldsStruct& b)
{
    return a.cField == b.cField && a.ciField == b.ciField && a.accessNum == b.accessNum && a.status == b.status
           && a.config == b.config;
}

bool operator==(const DevStruct& a, const DevStruct& b)
{
    return a.identNum == b.identNum && a.manId == b.manId && a.ver == b.ver && a.devType == b.devType;
}

bool operator==(const DataStruct& a, const DataStruct& b)
{
    return a.dib == b.dib && a.vib == b.vib && a.data == b.data;
}
