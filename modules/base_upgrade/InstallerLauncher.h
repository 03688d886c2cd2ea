#pragma once

#include <QString>

namespace base_upgrade {

// Starts a verified installer. The module's own starts it as a separate process; tests put
// one in its place that records what would have been started.
class InstallerLauncher
{
public:
    virtual ~InstallerLauncher() = default;

    // True when the installer at path is running on its own.
    virtual bool start(const QString& path) = 0;
};

} // namespace base_upgrade
