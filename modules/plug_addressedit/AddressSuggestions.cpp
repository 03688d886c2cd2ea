/*
 * Asks a web service for suggestions matching a query, with an address and a key taken from the
 * settings file. load() has to run first, as it fills the endpoint and key that usable() and ask()
 * rely on. A key found in clear text is written back protected during loading.
 */
#include "AddressSuggestions.h"

#include "http/HttpFunctions.h"
#include "tasks/SettingsKeys.h"
#include "util/SecretStore.h"
#include "util/SettingsWithSecret.h"

#include <QJsonObject>
#include <QSettings>
#include <QUrl>

namespace plug_addressedit {

namespace {

const int kSuggestionCount = 20;

} // namespace

bool AddressSuggestions::load(const QString& settingsFile, const QString& keyFolder)
{
    error.clear();
    // The inner block closes this QSettings before storeProtected() writes to the same file.
    QString stored;
    {
        QSettings file(settingsFile, QSettings::IniFormat);
        file.setIniCodec("UTF-8");
        endpoint = file.value(QLatin1String(talvix::SettingsKeys::suggestUrl)).toString().trimmed();
        stored = file.value(QLatin1String(talvix::SettingsKeys::suggestKey)).toString();
    }
    vexa::SecretStore secrets(keyFolder);
    // A key that can not be revealed does not fail the load: it is cleared, which makes usable()
    // false and ask() refuse.
    if (!secrets.reveal(stored, key)) {
        key.clear();
        return true;
    }
    // Nothing to write back when there is no key or it is already stored protected. False is
    // returned only when that write fails, with the reason in error; the key itself stays loaded.
    if (key.isEmpty() || vexa::SecretStore::isProtected(stored))
        return true;
    return storeProtected(settingsFile, keyFolder);
}

bool AddressSuggestions::storeProtected(const QString& settingsFile, const QString& keyFolder)
{
    // A key written in clear by hand stays readable but is kept protected from now on.
    vexa::SettingsWithSecret group(settingsFile, keyFolder);
    group.setSecret(QLatin1String(talvix::SettingsKeys::suggestKey), key);
    if (group.write())
        return true;
    error = group.lastError();
    return false;
}

bool AddressSuggestions::usable() const
{
    // Only TLS carries the key: an http endpoint would send it in clear.
    const QUrl url(endpoint, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && !key.isEmpty();
}

// Waits for the answer at most as long as timeoutMs lets the request run. The pointer must not be
// null; on failure the caller's array is left untouched.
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
    // A reply without a "suggestions" array also counts as success and yields an empty list.
    return true;
}

} // namespace plug_addressedit
