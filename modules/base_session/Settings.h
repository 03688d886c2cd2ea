#pragma once

#include <QString>

namespace base_session {

// The profile's settings as held in memory between loading and saving talvix.cfg.
struct Settings
{
    QString serverUrl;
    bool checkUpdates = true;
    bool saveLogin = true;
    bool oneTab = false;
    int serverTimeout = 360;
    bool useProxy = false;
    QString proxyAddress;
    quint16 proxyPort = 3128;
    QString proxyType;
    bool proxyAuth = false;
    QString proxyLogin;
    QString proxyPassword;
    int preciseElectro = -1;
    int preciseTeplo = -1;
    int preciseGas = -1;
    int preciseVoda = -1;
    bool recalcElectro = false;
    bool recalcTeplo = false;
    bool recalcGas = false;
    bool recalcVoda = false;
    quint16 unitElectro = 2;
    quint16 unitTeplo = 9;
    quint16 unitGas = 10;
    quint16 unitVoda = 10;
    QString skin;

    // Reads every key of the file, each key's default where it is missing. keyDir is the
    // folder of the key that protects the proxy password (the profile root, shared with
    // the scheduler).
    void load(const QString& fileName, const QString& keyDir);
    // Writes every key this module owns; other keys of the file stay as they are.
    void save(const QString& fileName, const QString& keyDir) const;

    // "https://" in front of a longer address without a scheme, "/" at the end
    // (talvix::normalisedServerUrl, which the scheduler uses too).
    static QString normaliseServerUrl(const QString& url);
    // The address a new profile starts with.
    static QString defaultServerUrl();
};

} // namespace base_session
