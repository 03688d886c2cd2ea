#pragma once

#include "iface/BaseSessionInterface.h"

#include <QPluginLoader>
#include <QTemporaryDir>

// A fresh base_session instance loaded from the built plug-in file, as the client loads
// it, with the home and data folders inside a temporary folder. The program folder is
// <temp>/app/bin/, so a portable marker lies in <temp>/app/.
class SessionFixture
{
public:
    SessionFixture();
    ~SessionFixture();

    // Loads the plug-in and casts it; false with a reason in error().
    bool load();
    QString error() const { return lastError; }

    base_session::Interface* session() const { return iface; }
    QObject* object() const { return instance; }
    QPluginLoader& loader() { return pluginLoader; }

    QString path(const QString& relative) const;
    QString appDir() const;
    QString xdgRoot() const;
    QString portableRoot() const;
    // init with the program folder and the profile name.
    bool init(const QString& profileName = QString());

    // Writes an INI file in UTF-8 with the given keys and values.
    static void writeIni(const QString& fileName, const QVariantMap& values);
    static void writeFile(const QString& fileName, const QByteArray& bytes);

private:
    QTemporaryDir dir;
    QPluginLoader pluginLoader;
    QObject* instance = nullptr;
    base_session::Interface* iface = nullptr;
    QString lastError;
};
