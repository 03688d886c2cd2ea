#pragma once

#include "mbus/ByteSpan.h"
#include "mbus/RawValue.h"

#include <QString>

namespace talvix {

// One data record as it stands in a block: the DIB (DIF and DIFEs) in place, the VIB (VIF and
// VIFEs, without the unit text of a plain-text VIF), that unit text and the value.
class DataRecord
{
public:
    static const int kMaxBlockBytes = 11; // of a DIB and of a VIB

    // Reads the record at `pos`; on success `pos` is the byte after it, and after bad BCD digits
    // too. Appends the record's trace line when `trace` is given. Returns an MbusResult.
    int read(ByteSpan block, int &pos, QString *trace);

    ByteSpan dib() const { return m_dib; }
    quint8 dif() const { return m_dib.at(0); }
    ByteSpan vib() const { return ByteSpan(m_vib, m_vibSize); }
    quint8 vif() const { return m_vib[0]; }
    quint8 vife() const { return m_vib[1]; }
    const QString &unitText() const { return m_unitText; }
    const RawValue &value() const { return m_value; }

    // The function is "instantaneous", not maximum, minimum or value during error state.
    bool isInstantaneous() const;
    // An instantaneous value of storage number 0: the current reading, or its time. A stored
    // or extreme value is history. Storage bits of the DIFEs are ignored when a title rule took
    // the DIFEs for the record's own numbers (`numberedByDifes`).
    bool isCurrent(bool numberedByDifes = false) const;

private:
    int readVib(ByteSpan block, int &pos);
    bool hasDifeStorage() const;

    ByteSpan m_dib;
    quint8 m_vib[kMaxBlockBytes];
    int m_vibSize = 0;
    QString m_unitText;
    RawValue m_value;
};

} // namespace talvix
