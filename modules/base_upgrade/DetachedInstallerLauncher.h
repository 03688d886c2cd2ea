#pragma once

#include "InstallerLauncher.h"

namespace base_upgrade {

// Starts the installer detached from the client, without arguments, so that it outlives
// the client it replaces.
class DetachedInstallerLauncher : public InstallerLauncher
{
public:
    bool start(const QString& path) override;
};

} // namespace base_upgrade
