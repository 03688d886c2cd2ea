#pragma once

#include "testkit/RecordedRequests.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace talvix {
namespace test {

// A recorded request's parameters by name: its fields without the command (CMD) and the
// client version the transport adds to every request.
inline QMap<QString, QString> requestParameters(const QJsonObject& request)
{
    QMap<QString, QString> parameters = fieldMap(request);
    parameters.remove(QStringLiteral("CMD"));
    parameters.remove(QStringLiteral("ClientVer"));
    return parameters;
}

} // namespace test
} // namespace talvix
