/*
 * Registers the session analysis as one constant: its texts, version, icon name, menu flag and
 * access rule.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Analysis of communication sessions"),
    QT_TRANSLATE_NOOP("QObject", "Administrator"),
    "administrative-tools",
    1,
    talvix::ModuleFlag::ShowInMenu,
    talvix::AccessRule::UpTo129,
};
