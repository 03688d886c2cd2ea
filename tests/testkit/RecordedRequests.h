#pragma once

#include "testkit/StandinServer.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>

namespace talvix {
namespace test {

// A recorded request's fields by name (the last value of a repeated name wins).
inline QMap<QString, QString> fieldMap(const QJsonObject& request)
{
    QMap<QString, QString> map;
    const auto pairs = StandinServer::fields(request);
    for (const auto& pair : pairs)
        map.insert(pair.first, pair.second);
    return map;
}

// The commands ("CMD") of recorded requests, oldest first.
inline QStringList commandNames(const QList<QJsonObject>& requests)
{
    QStringList commands;
    for (const QJsonObject& request : requests)
        commands << fieldMap(request).value(QStringLiteral("CMD"));
    return commands;
}

} // namespace test
} // namespace talvix
