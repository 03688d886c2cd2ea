#include "AddressSuggestions.h"

#include "http/HttpFunctions.h"
#include "tasks/SettingsKeys.h"
#include "util/SecretStore.h"

#include <QJsonObject>
#include <QSettings>
#include <QUrl>

namespace plug_addressedit {

namespace {

const int kSuggestionCount = 20;

} // namespace

void AddressSuggestions::load(const QString& settingsFile, const QString& keyFolder)
{
    QSettings file(settingsFile, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    endpoint = file.value(QLatin1String(talvix::SettingsKeys::suggestUrl)).toString().trimmed();
    const QString stored = file.value(QLatin1String(talvix::SettingsKeys::suggestKey)).toString();
    if (!vexa::SecretStore(keyFolder).reveal(stored, key))
        key.clear();
}

bool AddressSuggestions::usable() const
{
    // Only TLS carries the key: an http endpoint would send it in clear.
    const QUrl url(endpoint, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && !key.isEmpty();
}

bool AddressSuggestions::ask(const QString& query, int timeoutMs, QJsonArray* suggestions) const
{
    if (!usable())
        return false;
    const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Token ") + key},
                                         {QStringLiteral("Accept"), QStringLiteral("application/json")}};
    const QJsonObject request{{QStringLiteral("query"), query}, {QStringLiteral("count"), kSuggestionCount}};
    QJsonObject reply;
    if (!vexa::httpPostJson(endpoint, request, reply, timeoutMs, headers))
        return false;
    *suggestions = reply.value(QLatin1String("suggestions")).toArray();
    return true;
}

} // namespace plug_addressedit
