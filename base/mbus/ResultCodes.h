#pragma once

namespace talvix {

// Result codes of the record decoder (server error dictionary).
enum MbusResult {
    MbusOk = 0,
    MbusBadManufacturer = 14,
    MbusBadIdentNumber = 15,
    MbusBadDateTime = 158,
    MbusNoValue = 163,
    MbusUnexpectedEnd = 165,
    MbusBadReading = 166,
    MbusTooManyDifes = 179,
    MbusTooManyVifes = 180,
    MbusBadNumber = 181,
    MbusBadBcd = 232,
};

} // namespace talvix
