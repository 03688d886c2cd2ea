#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// A list module as the tests see it; the build gives each copy its access rule.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix test team"),
    "1.2.3",
    QT_TRANSLATE_NOOP("QObject", "Devices"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "meter",
    7,
    talvix::ModuleFlag::ShowInMenu | talvix::ModuleFlag::ShowOnToolBar,
    talvix::AccessRule::SAMPLE_ACCESS_RULE,
};
