#pragma once

#include <QString>

namespace talvix {

// File-name suffix of plug-in libraries on this platform: a plug-in's file is its
// module name followed by it.
#ifdef Q_OS_WIN
inline constexpr char kPluginSuffix[] = ".dll";
#else
inline constexpr char kPluginSuffix[] = ".so";
#endif

inline QString pluginFileName(const QString& moduleName)
{
    return moduleName + QLatin1String(kPluginSuffix);
}

} // namespace talvix
