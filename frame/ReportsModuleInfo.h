#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

namespace talvix {

// The one "Reports" entry of the module table: the template reports and the report sheets
// both stand under it, so the menu, the tool bar and the home page show one button.
inline const ModuleInfo kReportsModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Reports"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "document",
    241,
    ModuleFlag::ShowInMenu | ModuleFlag::ShowOnToolBar | ModuleFlag::ShowOnHomePage,
    AccessRule::AnyAccount,
};

} // namespace talvix
