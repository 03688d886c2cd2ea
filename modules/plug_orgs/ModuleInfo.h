/*
 * Describes the module with one constant; its texts are only marked for translation here, not yet
 * translated.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Organizations"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "organization",
    8,
    talvix::ModuleFlag::ShowInMenu,
    talvix::AccessRule::UpTo128,
};
