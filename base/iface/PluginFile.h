#pragma once

#include <QString>

namespace talvix {

// File-name suffixes on this platform: a plug-in's file is its module name followed by
// kPluginSuffix, a program's file its name followed by kProgramSuffix.
#ifdef Q_OS_WIN
inline constexpr char kPluginSuffix[] = ".dll";
inline constexpr char kProgramSuffix[] = ".exe";
#else
inline constexpr char kPluginSuffix[] = ".so";
inline constexpr char kProgramSuffix[] = "";
#endif

inline QString pluginFileName(const QString& moduleName)
{
    return moduleName + QLatin1String(kPluginSuffix);
}

inline QString programFileName(const QString& programName)
{
    return programName + QLatin1String(kProgramSuffix);
}

} // namespace talvix
