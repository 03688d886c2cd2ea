/*
 * Delegates the launch to the shared process helper and returns its result.
 */
#include "DetachedInstallerLauncher.h"

#include "util/DetachedProcess.h"

namespace base_upgrade {

bool DetachedInstallerLauncher::start(const QString& path)
{
    return vexa::startDetached(path, {});
}

} // namespace base_upgrade
