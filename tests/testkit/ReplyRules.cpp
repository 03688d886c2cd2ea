/*
 * Builds rule objects only and sends nothing: a test passes the result to installFixture, and each
 * reply takes its envelope from envelopeRule.
 */
#include "testkit/ReplyRules.h"

#include "testkit/StandinServer.h"

namespace talvix {
namespace test {

QJsonObject tableRule(const QJsonArray& rows)
{
    return StandinServer::envelopeRule(QStringLiteral("TABLE"), 0, {{QStringLiteral("data"), rows}});
}

QJsonObject okRule()
{
    return StandinServer::envelopeRule(QStringLiteral("OK"));
}

QJsonObject refusedRule(const QString& resultType, int errorCode, const QString& errorText)
{
    return StandinServer::envelopeRule(resultType, errorCode, {{QStringLiteral("errorText"), errorText}});
}

QJsonObject idNameRow(qint64 id, const QString& name)
{
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 9007199254740992
    // (2^53), so ids should stay within that.
    return {{QStringLiteral("id"), double(id)}, {QStringLiteral("name"), name}};
}

} // namespace test
} // namespace talvix
