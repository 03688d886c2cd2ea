#pragma once

#include <QString>

namespace plug_utilityexport {

// The utility database's connection settings, kept in the key group "nerivo" of the
// profile's talvix.cfg. The password is stored protected (vexa::SecretStore, its key in
// the given folder); a value an older file holds in clear text is read as it is and
// written protected at the next save.
struct DbSettings
{
    static constexpr quint16 DefaultPort = 3316;

    QString host;
    quint16 port = DefaultPort;
    QString user;
    QString base;
    QString password;
    bool ssl = false;
    QString certificate;

    // False with the reason when the stored password cannot be read; the other keys are
    // read all the same.
    bool read(const QString& fileName, const QString& keyFolder, QString* error);
    // All seven keys in one save, or none when the password cannot be protected (a clear
    // password an older file holds is then removed): never a new host with an old password,
    // never a password in clear.
    bool write(const QString& fileName, const QString& keyFolder, QString* error) const;

    // The driver's connect options: the time-outs always, the TLS check against the CA
    // file when SSL is on.
    QString connectOptions(const QString& caFile) const;
};

} // namespace plug_utilityexport
