#pragma once

#include "tasks/TaskColumns.h"

namespace task {

// One export column as the task editor and the column editor hand it on: the shared
// column record of the task file.
using TiteColumn = talvix::TaskColumn;

} // namespace task
