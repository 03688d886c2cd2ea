#pragma once

#include <QJsonArray>
#include <QString>

namespace plug_addressedit {

// The outside address-suggestion service as the profile configures it: an https endpoint
// and an access key from talvix.cfg. Nothing is built in: without both nothing is asked.
// The key is only ever put into the request's Authorization header.
class AddressSuggestions
{
public:
    static constexpr int kDefaultTimeoutMs = 10000;

    // Reads the endpoint and the key from the settings file; the key through the secret
    // store of keyFolder. A key kept in clear is read as it is and written back protected.
    // False, with lastError(), when such a key cannot be protected: it is then removed
    // from the file rather than left readable there, and still used this time.
    bool load(const QString& settingsFile, const QString& keyFolder);
    QString lastError() const { return error; }

    // The service's suggestions for the typed text, in its order. False when nothing may be
    // asked (no https endpoint, no key) or the request failed: no answer in time, a network,
    // TLS or HTTP error, or a reply that is not a JSON object.
    bool ask(const QString& query, int timeoutMs, QJsonArray* suggestions) const;

private:
    bool usable() const;
    bool storeProtected(const QString& settingsFile, const QString& keyFolder);

    QString endpoint;
    QString key;
    QString error;
};

} // namespace plug_addressedit
