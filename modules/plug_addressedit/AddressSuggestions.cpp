#include "AddressSuggestions.h"

#include "http/HttpFunctions.h"
#include "tasks/SettingsKeys.h"
#include "util/SecretStore.h"

#include <QFile>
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
    vexa::SecretStore secrets(keyFolder);
    if (!secrets.reveal(stored, key)) {
        key.clear();
        return;
    }
    if (!key.isEmpty() && !vexa::SecretStore::isProtected(stored))
        storeProtected(&file, &secrets);
}

void AddressSuggestions::storeProtected(QSettings* file, vexa::SecretStore* secrets) const
{
    // A key written in clear by hand stays readable but is kept protected from now on.
    QString protectedKey;
    if (!secrets->protect(key, protectedKey))
        return;
    file->setValue(QLatin1String(talvix::SettingsKeys::suggestKey), protectedKey);
    file->sync();
    QFile::setPermissions(file->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
