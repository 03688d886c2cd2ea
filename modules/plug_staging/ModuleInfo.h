/*
 * The module's constant description for the frame; its texts are only marked for translation, so
 * displaying code must translate them.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Temporary table of meters"),
    QT_TRANSLATE_NOOP("QObject", "Administrator"),
    "log",
    9,
    talvix::ModuleFlag::ShowInMenu,
    talvix::AccessRule::UpTo128,
};
