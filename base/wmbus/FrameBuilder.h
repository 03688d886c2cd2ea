#pragma once

#include "wmbus/Frame.h"

namespace wmbus {

// What goes into the headers of a frame to send; see ComPort::sendPacket for the packing
// of header and slaveManVerType.
struct FrameRequest
{
    DevStruct own;
    quint32 header = 0;
    quint16 config = 0;
    bool longHeader = false;
    quint32 slaveIdent = 0;
    quint32 slaveManVerType = 0;
};

// Builds a frame-format-A frame with all its CRCs. On false, error holds the reason and
// frame is unspecified.
bool buildFrame(const FrameRequest& request, const DataVector& records, QByteArray& frame, QString& error);

} // namespace wmbus
