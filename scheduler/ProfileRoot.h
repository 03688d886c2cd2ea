#pragma once

#include <QString>

// The folder that holds the profile folders, in native separators and ending with a
// separator: "profiles" beside the program folder when a "portable" file stands there,
// otherwise the per-user application-data folder followed by "QVR/talvix2/". The
// session profile module follows the same rule.
QString profileRootFolder(const QString &programFolder);
