/*
 * Gives the module its info constant, taken unchanged from the frame's definition.
 */
#pragma once

#include "frame/ReportsModuleInfo.h"

inline const talvix::ModuleInfo kModuleInfo = talvix::kReportsModuleInfo;
