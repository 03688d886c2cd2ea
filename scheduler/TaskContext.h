#pragma once

#include "log/LogType.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace talvix {
class HttpTalvixClient;
}

// What a task of a profile run needs of the run: the profile's server client, address and
// token, the watchdog's stop flag, the run's clock and its reports. Errors go through
// error, which also shows them where the logs cannot be written.
struct TaskContext
{
    talvix::HttpTalvixClient *client = nullptr;
    QString serverUrl;
    QString auth;
    const bool *stopped = nullptr;
    std::function<QDateTime()> nowUtc;
    std::function<void(vexa::LogType, const QString &)> log;
    std::function<void(const QString &)> error;
};
