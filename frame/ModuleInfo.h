#pragma once

#include <QFlags>
#include <QtGlobal>

namespace talvix {

// Which account types may see a module, once a user is logged in. The bounds are
// inclusive; the account type is an unsigned 16-bit number.
enum class AccessRule {
    AnyAccount,  // every account type but 0
    UpTo130,     // 1 to 130
    UpTo129,     // 1 to 129
    UpTo128,     // 1 to 128
    SystemRoles, // 1 and 2
    Everyone     // any account type, 0 included
};

bool isAccessAllowed(AccessRule rule, ushort accountType, bool loggedIn);

// Where the client shows a module, and whether it opens once only.
enum class ModuleFlag {
    ShowInMenu = 0x1,
    ShowOnToolBar = 0x2,
    ShowOnHomePage = 0x4,
    SingleInstance = 0x8,
};
Q_DECLARE_FLAGS(ModuleFlags, ModuleFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ModuleFlags)

// The constants that make one module plug-in out of the shared Module class. Author,
// title and group are translation keys of the context "QObject", translated when the
// plug-in is loaded (write them with QT_TRANSLATE_NOOP("QObject", ...)).
struct ModuleInfo
{
    const char* author;
    const char* version;
    const char* title;
    const char* group;
    const char* icon;
    int order;
    ModuleFlags flags;
    AccessRule access;
};

} // namespace talvix
