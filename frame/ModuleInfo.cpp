/*
 * Decides whether an account type passes a module's access rule by inclusive range tests; without
 * a login it refuses under each rule, Everyone included.
 */
#include "frame/ModuleInfo.h"

namespace talvix {

bool isAccessAllowed(AccessRule rule, ushort accountType, bool loggedIn)
{
    if (!loggedIn)
        return false;
    switch (rule) {
    case AccessRule::AnyAccount:
        return accountType != 0;
    case AccessRule::UpTo130:
        return accountType >= 1 && accountType <= 130;
    case AccessRule::UpTo129:
        return accountType >= 1 && accountType <= 129;
    case AccessRule::UpTo128:
        return accountType >= 1 && accountType <= 128;
    case AccessRule::SystemRoles:
        return accountType >= 1 && accountType <= 2;
    case AccessRule::Everyone:
        return true;
    }
    // A value outside the enumerators, such as one cast from a number, ends here and is refused.
    return false;
}

} // namespace talvix
