#pragma once

// Shared by the fuzz targets that build wireless M-Bus frames from fuzzed records.
#include "wmbus/FrameBuilder.h"

#include <cstddef>

// Records from the bytes: a length byte for each of DIB, VIB and data, then their bytes.
inline DataVector recordsFrom(const quint8* data, size_t size)
{
    DataVector records;
    size_t i = 0;
    while (i + 3 <= size) {
        const int lengths[3] = {data[i] % 13, data[i + 1] % 13, data[i + 2] % 64};
        i += 3;
        DataStruct record;
        QVector<quint8>* parts[3] = {&record.dib, &record.vib, &record.data};
        for (int p = 0; p < 3; ++p) {
            for (int n = 0; n < lengths[p] && i < size; ++n)
                parts[p]->append(data[i++]);
        }
        records.append(record);
    }
    return records;
}
