#pragma once

#include <QString>

namespace base_transport {
class Interface;
}

namespace talvix {

// Adds a numbered series of objects to the "Add_Object" request being built: "ObjCount",
// "StartNum" (the number of the first), and "ObjPrefix" (what each name starts with) when
// the prefix is not empty once trimmed.
void addObjectSeries(base_transport::Interface* transport, int count, int startNumber, const QString& prefix);

} // namespace talvix
