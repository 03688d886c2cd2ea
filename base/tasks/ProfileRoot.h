#pragma once

#include <QString>

namespace talvix {

// Whether a "portable" file (a folder of that name does not count) stands in the parent
// folder of the program folder.
bool isPortableInstall(const QString &programFolder);

// The folder that holds the profile folders, in native separators and ending with a
// separator: "profiles" in the parent folder of the program folder for a portable install,
// otherwise the per-user data folder followed by "QVR/talvix2/". The client's session
// profile and the scheduler both find their profiles here.
QString profileRootFolder(const QString &programFolder);

} // namespace talvix
