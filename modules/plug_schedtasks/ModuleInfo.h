/*
 * Describes the module to its host in one constant; the texts are only marked for translation, so
 * whoever shows them translates them.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.1",
    QT_TRANSLATE_NOOP("QObject", "Task Scheduler"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "timesheet",
    8,
    talvix::ModuleFlag::ShowInMenu | talvix::ModuleFlag::ShowOnToolBar | talvix::ModuleFlag::ShowOnHomePage,
    talvix::AccessRule::AnyAccount,
};
