/*
 * Appends the parameters of an object series to a request the caller has begun and goes on to
 * send.
 */
#include "frame/ObjectSeries.h"

#include "iface/BaseTransportInterface.h"

namespace talvix {

void addObjectSeries(base_transport::Interface* transport, int count, int startNumber, const QString& prefix)
{
    transport->addParamInt(QStringLiteral("ObjCount"), count);
    transport->addParamInt(QStringLiteral("StartNum"), startNumber);
    const QString trimmed = prefix.trimmed();
    // A prefix of blanks counts as none.
    if (!trimmed.isEmpty())
        transport->addParamString(QStringLiteral("ObjPrefix"), trimmed);
}

} // namespace talvix
