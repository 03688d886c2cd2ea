#pragma once

#include <QMetaType>

namespace vexa {

// The kind of a log line; passed as an int through signals, so any other value is
// valid too and means a bare line without time or tag: the fixed underlying type makes
// every int a valid value of the enumeration.
enum LogType : int {
    LogInfo = 0,
    LogWarning = 1,
    LogError = 2,
    LogReceived = 3,
    LogSent = 4,
    LogText = 5,
    LogDebug = 6
};

} // namespace vexa

Q_DECLARE_METATYPE(vexa::LogType)
