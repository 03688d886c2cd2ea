#pragma once

#include "InstallerLauncher.h"

#include "iface/BaseUpgradeInterface.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkReply;

namespace base_upgrade {

class InstallerVerifier;

// The updater core module: fetches the download site's version file and description,
// offers a newer version in DialogUpdVersion and, on "Install", downloads the installer
// into the profiles' temporary folder and starts it only when its signature is the
// maker's. Requests and the signature check never block; replies, progress and the
// check's verdict arrive on the GUI thread, and the busy indication stays up until the
// installer has been checked.
class Module : public QObject, public base_upgrade::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_upgrade.ModuleInterface")
    Q_INTERFACES(base_upgrade::Interface)

public:
    explicit Module(QObject* parent = nullptr);
    ~Module() override;

    QString name() const override;
    QString author() const override;
    QString description() const override;
    QString version() const override;

    bool init(QWidget* parent, base_session::Interface* profile, const QString& applicationVersion) override;
    void checkForUpdates(bool interactive) override;

    // What starts a verified installer (a detached process unless replaced).
    void setLauncher(std::unique_ptr<InstallerLauncher> launcher);
    // How long a download may go without data before it fails (60 s unless changed).
    void setTransferTimeout(int milliseconds);

signals:
    void cancel() override;

public slots:
    void runCheckUpdate();
    void replyFinished(QNetworkReply* reply);
    void checkVersionForUpdate();
    void installNow();
    void onReadyRead();
    void updateDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    void startInstaller();
    void installerChecked(bool verified);
    // The install is over: idle again, the busy indication ended.
    void endInstall();
    void downloadFinished(QNetworkReply* reply);
    void checkReplyFinished(QNetworkReply* reply);
    void requestDescription();
    void sendCheckRequest(const QString& path);
    void abandonDownload();
    void dropInstallerFile();
    void onCancel();
    QString settingText(const char* key) const;
    QString siteAddress(const QString& path) const;
    QString versionFileName() const;
    QString installerFileName() const;
    QString installerPath() const;
    static QString text(const char* source, const char* disambiguation = nullptr);

    base_session::Interface* session = nullptr;
    QWidget* parentWidget = nullptr;
    bool checking = false;
    bool interactive = false;
    QNetworkAccessManager manager;
    QNetworkReply* downloadReply = nullptr;
    QFile* installerFile = nullptr;
    QString appVersion;
    QString descriptionText;
    QUrl installerUrl;
    bool descriptionRequested = false;
    bool downloading = false;

    // The reply of the check under way: a late reply of an abandoned request is dropped.
    QNetworkReply* checkReply = nullptr;
    bool cancelled = false;
    int transferTimeoutMs;
    std::unique_ptr<InstallerLauncher> launcher;
    // The signature check under way, else null.
    std::unique_ptr<InstallerVerifier> verifier;
};

} // namespace base_upgrade
