#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Answers for the stand-in server's fixtures (StandinServer::installFixture), built
// around StandinServer::envelopeRule.
namespace talvix {
namespace test {

// A TABLE reply with these rows as "data".
QJsonObject tableRule(const QJsonArray& rows);
// A plain OK reply.
QJsonObject okRule();
// A reply of the given result type refused with an error code and its text.
QJsonObject refusedRule(const QString& resultType, int errorCode = 7,
                        const QString& errorText = QStringLiteral("Отказано сервером"));
// A row {"id": id, "name": name}, as lists of organisations, addresses and the like have.
QJsonObject idNameRow(qint64 id, const QString& name);

} // namespace test
} // namespace talvix
