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

// A recorded request's command and parameters as "name=value", by name, without the
// fields the transport adds to every request (Auth, ClientVer).
inline QStringList sentFields(const QJsonObject& request)
{
    QStringList sent;
    const auto map = fieldMap(request);
    for (auto field = map.cbegin(); field != map.cend(); ++field)
        if (field.key() != QLatin1String("Auth") && field.key() != QLatin1String("ClientVer"))
            sent << field.key() + QLatin1Char('=') + field.value();
    return sent;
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
