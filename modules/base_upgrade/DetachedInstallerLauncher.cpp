#include "DetachedInstallerLauncher.h"

#include <QProcess>

namespace base_upgrade {

bool DetachedInstallerLauncher::start(const QString& path)
{
    return QProcess::startDetached(path, {});
}

} // namespace base_upgrade
