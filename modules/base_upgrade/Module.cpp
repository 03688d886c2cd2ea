/*
 * Runs the update as a chain of event-loop steps: version file, description, comparison, dialog,
 * installer download, signature check, launch. One network manager serves both kinds of request,
 * and replyFinished() tells them apart by the stored reply pointers. The flag checking is set for
 * the length of a check and again for an install, so the two never overlap; each way out has to
 * clear it. From installNow() on, failures also have to end the busy indication, which
 * endInstall() does.
 */
#include "Module.h"

#include "DetachedInstallerLauncher.h"
#include "DialogUpdVersion.h"
#include "InstallerVerifier.h"
#include "UpdateOffer.h"

#include "gui/GuiHelpers.h"
#include "http/TlsTrust.h"
#include "iface/BaseSessionInterface.h"
#include "tasks/SettingsKeys.h"
#include "util/FileUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace base_upgrade {

namespace {

const char kName[] = "base_upgrade";
const char kVersion[] = "1.0.0";
const char kDefaultSite[] = TALVIX_UPDATE_SITE;
const char kVersionPath[] = "download/zizovu/client/version.php";
const char kDescriptionPath[] = "download/zizovu/client/description.php";
const char kVersionFile[] = "version.cfg";
const char kSecureScheme[] = "https";
const int kStartDelayMs = 5000;
const int kDefaultTransferTimeoutMs = 60000;

const char kTextContext[] = "QObject";
const char* const kAuthor = QT_TRANSLATE_NOOP("QObject", "QVR Software");
const char* const kDescription = QT_TRANSLATE_NOOP("QObject", "Talvix core module: Check for updates.");
const char* const kFailedToGetFile = QT_TRANSLATE_NOOP("QObject", "Failed to get file");
const char* const kCurrentUnreadable = QT_TRANSLATE_NOOP("QObject", "Unable to read the current software version");
const char* const kOfferedUnreadable =
    QT_TRANSLATE_NOOP("QObject", "Unable to read the software version from the server");
const char* const kNoUpdates = QT_TRANSLATE_NOOP("QObject", "No updates");
const char* const kDownloading = QT_TRANSLATE_NOOP("QObject", "Downloading the installation package...");
// The table export shows the same text untranslated: this one is told apart by its comment.
const char* const kCouldNotCreate = QT_TRANSLATE_NOOP("QObject", "Could not create file %1");
const char kCouldNotCreateComment[] = "installer";
const char* const kFileNotFound = QT_TRANSLATE_NOOP("QObject", "File %1 not found");
const char* const kNotStarted = QT_TRANSLATE_NOOP("QObject", "The installation process is not started");

// Only an https address with a host: the site and the installer are never fetched in clear.
bool isSecureAddress(const QUrl& url)
{
    // QUrl keeps the scheme in lower case, so a plain comparison is enough.
    return url.isValid() && url.scheme() == QLatin1String(kSecureScheme) && !url.host().isEmpty();
}

} // namespace

Module::Module(QObject* parent)
    : QObject(parent)
    , transferTimeoutMs(kDefaultTransferTimeoutMs)
    , launcher(std::make_unique<DetachedInstallerLauncher>())
{
    // The manager is both a member and a child. Members are destroyed before the QObject base, so
    // it has left the child list before that base deletes its children.
    manager.setParent(this);
    // A redirect from https to http is refused, so the rule of isSecureAddress() also holds for
    // the addresses a server redirects to.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(this, &Module::cancel, this, &Module::onCancel);
}

Module::~Module()
{
    dropInstallerFile();
}

QString Module::name() const
{
    return QLatin1String(kName);
}

QString Module::author() const
{
    return text(kAuthor);
}

QString Module::description() const
{
    return text(kDescription);
}

QString Module::version() const
{
    return QLatin1String(kVersion);
}

// Resets the state of a check and may be called again. With automatic checks on, checking is set
// at once, not when the delay ends, so a checkForUpdates() call during those five seconds is
// ignored.
bool Module::init(QWidget* parent, base_session::Interface* profile, const QString& applicationVersion)
{
    downloading = false;
    parentWidget = parent;
    session = profile;
    appVersion = applicationVersion;
    // Unique, so that a second init() does not have every reply handled twice.
    connect(&manager, &QNetworkAccessManager::finished, this, &Module::replyFinished, Qt::UniqueConnection);
    descriptionText.clear();
    checking = false;
    descriptionRequested = false;
    interactive = false;
    if (session && session->checkUpdates()) {
        checking = true;
        QTimer::singleShot(kStartDelayMs, this, &Module::runCheckUpdate);
    }
    return true;
}

// The flag interactive decides whether checkVersionForUpdate() reports an unreadable version or
// "No updates"; a check that is not interactive stays silent about them.
void Module::checkForUpdates(bool interactiveCheck)
{
    if (checking)
        return;
    checking = true;
    interactive = interactiveCheck;
    runCheckUpdate();
}

void Module::setLauncher(std::unique_ptr<InstallerLauncher> installerLauncher)
{
    launcher = std::move(installerLauncher);
}

void Module::setTransferTimeout(int milliseconds)
{
    transferTimeoutMs = milliseconds;
}

// Sends the first of the two requests. The flag descriptionRequested tells checkReplyFinished()
// which one was answered, so it must be false before the version file is asked for.
void Module::runCheckUpdate()
{
    descriptionText.clear();
    descriptionRequested = false;
    downloading = false;
    sendCheckRequest(QLatin1String(kVersionPath));
}

void Module::sendCheckRequest(const QString& path)
{
    const QUrl url(siteAddress(path));
    // Without a session or an https address the check ends here without a message. Clearing
    // checking matters for the second request too, since checkReplyFinished() leaves that to this
    // method once it has called requestDescription().
    if (!session || !isSecureAddress(url)) {
        checking = false;
        return;
    }
    vexa::trustCertificateFileFor(url, true);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    checkReply = manager.get(request);
}

// Receives the end of every request of the manager, failed and aborted ones included. A reply that
// matches neither pointer is only deleted; deleteLater() keeps it readable while the handler runs.
void Module::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply == downloadReply)
        downloadFinished(reply);
    else if (reply == checkReply)
        checkReplyFinished(reply);
}

void Module::checkReplyFinished(QNetworkReply* reply)
{
    checkReply = nullptr;
    // The check stays under way until the description has been handled, so a second
    // check never overlaps this one.
    if (reply->error() == QNetworkReply::NoError) {
        // First pass: the version file is stored and the description requested, with checking
        // still set. Second pass: the description is kept and the versions are compared. A network
        // error or a file that could not be written ends the check at the bottom.
        if (descriptionRequested) {
            descriptionText = UpdateOffer::descriptionText(reply->readAll());
            checkVersionForUpdate();
        } else if (UpdateOffer::writeVersionFile(versionFileName(), reply->readAll())) {
            requestDescription();
            return;
        }
    }
    checking = false;
}

void Module::requestDescription()
{
    descriptionRequested = true;
    descriptionText.clear();
    sendCheckRequest(QLatin1String(kDescriptionPath));
}

void Module::checkVersionForUpdate()
{
    // The offer is read back from the file that the first reply was written to. A file without a
    // version yields appVersion itself, which compares as not newer if it has four numeric parts.
    const UpdateOffer offer = UpdateOffer::readVersionFile(versionFileName(), appVersion);
    switch (UpdateOffer::compare(appVersion, offer.version)) {
    case UpdateOffer::Comparison::CurrentUnreadable:
        if (interactive)
            vexa::showError(text(kCurrentUnreadable), parentWidget);
        return;
    case UpdateOffer::Comparison::OfferedUnreadable:
        if (interactive)
            vexa::showError(text(kOfferedUnreadable), parentWidget);
        return;
    case UpdateOffer::Comparison::NotNewer:
        if (interactive)
            vexa::showInformation(text(kNoUpdates), parentWidget);
        return;
    case UpdateOffer::Comparison::Newer:
        break;
    }
    // Kept in a member because the dialog is not modal: installNow() runs later, when the offer is
    // gone.
    installerUrl = QUrl(offer.installer);
    auto* dialog = new DialogUpdVersion(parentWidget);
    dialog->setVersionInfo(offer.version.trimmed(), descriptionText);
    connect(dialog, &DialogUpdVersion::installNow, this, &Module::installNow);
    dialog->show();
}

// Checks the address, creates the target file and starts the download. From here until
// endInstall() checking stays set, so checkForUpdates() can not bring in another offer and change
// installerUrl, from which installerPath() is worked out anew each time.
void Module::installNow()
{
    if (checking)
        return;
    checking = true;
    const QString fileName = installerFileName();
    // An empty name, "." or ".." would make installerPath() name a folder instead of a file. This
    // refusal clears checking itself: endInstall() needs a session, and the busy indication is not
    // up yet.
    if (!session || !isSecureAddress(installerUrl) || fileName.isEmpty() || fileName == QLatin1String(".")
        || fileName == QLatin1String("..")) {
        checking = false;
        vexa::showError(text(kFailedToGetFile), parentWidget);
        return;
    }
    emit session->showBusy(text(kDownloading));
    downloading = true;
    cancelled = false;
    const QString path = installerPath();
    // A file of that name is replaced, never written through (it could be a link).
    QFile::remove(path);
    installerFile = new QFile(path);
    // The file is limited to its owner before the request is sent, so no byte of the installer is
    // written under wider permissions.
    if (!installerFile->open(QIODevice::WriteOnly)
        || !installerFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        dropInstallerFile();
        endInstall();
        vexa::showError(text(kCouldNotCreate, kCouldNotCreateComment).arg(fileName), parentWidget);
        return;
    }
    vexa::trustCertificateFileFor(installerUrl, true);
    QNetworkRequest request(installerUrl);
    request.setTransferTimeout(transferTimeoutMs);
    downloadReply = manager.get(request);
    connect(downloadReply, &QNetworkReply::readyRead, this, &Module::onReadyRead);
    connect(downloadReply, &QNetworkReply::downloadProgress, this, &Module::updateDownloadProgress);
}

// Writes each piece as it arrives, so the installer is not collected in memory. abort() ends the
// reply with an error, which leads through replyFinished() to abandonDownload(); as cancelled is
// not set, the user sees the failure.
void Module::onReadyRead()
{
    if (!downloading || !installerFile || !downloadReply)
        return;
    const QByteArray data = downloadReply->readAll();
    // A short write would leave a damaged installer: the download fails instead.
    if (installerFile->write(data) != data.size())
        downloadReply->abort();
}

void Module::updateDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Qt reports the received size as the total when a download of unknown length ends:
    // without a length from the server no percentage is shown at all.
    if (!downloading || bytesTotal <= 0 || !session || !downloadReply
        || !downloadReply->header(QNetworkRequest::ContentLengthHeader).isValid())
        return;
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 1500000
    // of 6000000 bytes is 150000000 / 6000000 = 25.
    const qlonglong percent = bytesReceived * 100 / bytesTotal;
    emit session->showBusy(text(kDownloading) + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%'));
}

// Decides whether the file on disk is whole. Only then does it go on to startInstaller();
// otherwise the file is removed.
void Module::downloadFinished(QNetworkReply* reply)
{
    downloadReply = nullptr;
    bool complete = reply->error() == QNetworkReply::NoError && installerFile;
    if (complete) {
        // Bytes may still be waiting that onReadyRead() has not taken; without them the installer
        // would be cut short.
        const QByteArray rest = reply->readAll();
        complete = installerFile->write(rest) == rest.size() && installerFile->flush();
        installerFile->close();
        // Asked after close(), since buffered data can fail to reach the disk as late as that.
        complete = complete && installerFile->error() == QFileDevice::NoError;
    }
    if (!complete) {
        abandonDownload();
        return;
    }
    delete installerFile;
    installerFile = nullptr;
    startInstaller();
}

// Removes the partial file, frees its object and ends the install. A download the user cancelled
// gets no error message.
void Module::abandonDownload()
{
    if (installerFile)
        installerFile->remove();
    dropInstallerFile();
    endInstall();
    if (!cancelled)
        vexa::showError(text(kFailedToGetFile), parentWidget);
}

// Frees the file object but leaves the file on disk; abandonDownload() removes that first. Without
// an open file it does nothing, so it can be called at any time.
void Module::dropInstallerFile()
{
    if (!installerFile)
        return;
    installerFile->close();
    delete installerFile;
    installerFile = nullptr;
}

// Stops whichever stage is running, the download or the signature check; at other times it does
// nothing. The flag is set before abort() because the reply can report its end inside that call,
// and abandonDownload() reads the flag.
void Module::onCancel()
{
    if (downloadReply) {
        cancelled = true;
        downloadReply->abort();
    } else if (verifier) {
        cancelled = true;
        verifier->stop();
    }
}

// The download is complete and the busy indication still up: it stays until the check
// of the installer, which may take a while, has ended.
void Module::startInstaller()
{
    // Looks for the file again first, as it may have disappeared from the temporary folder since
    // it was closed.
    const QString fileName = installerFileName();
    if (!vexa::fileExists(installerPath())) {
        endInstall();
        vexa::showError(text(kFileNotFound).arg(fileName), parentWidget);
        return;
    }
    verifier = InstallerVerifier::create(settingText(talvix::SettingsKeys::updateCaFile),
                                         settingText(talvix::SettingsKeys::updateSigner));
    // Connected before start(), so the verdict can not be missed.
    connect(verifier.get(), &InstallerVerifier::finished, this, &Module::installerChecked);
    verifier->start(installerPath());
}

// Last step of an install: the installer is launched only after a positive verdict and without a
// cancel; otherwise the file is removed. The session is asked to exit only once the launcher
// reports success.
void Module::installerChecked(bool verified)
{
    const QString path = installerPath();
    // Read before the verifier is released, because the member is null afterwards.
    const QString failure = cancelled ? QStringLiteral("cancelled") : verifier->lastError();
    // The verifier is still in the middle of its own signal.
    verifier.release()->deleteLater();
    endInstall();
    if (!verified || cancelled) {
        qWarning("base_upgrade: %s not started: %s", qUtf8Printable(path), qUtf8Printable(failure));
        QFile::remove(path);
        if (!cancelled)
            vexa::showError(text(kNotStarted), parentWidget);
        return;
    }
    if (!launcher->start(path)) {
        vexa::showError(text(kNotStarted), parentWidget);
        return;
    }
    emit session->exitWithoutConfirm();
}

// Needs a session, so it may be called only after installNow() has tested for one.
void Module::endInstall()
{
    checking = false;
    emit session->hideBusy();
}

// Opens the settings file on each call, so the module keeps no copy of a value. A missing key and
// one holding only spaces both give an empty text. The session must not be null; siteAddress()
// tests that before calling.
QString Module::settingText(const char* key) const
{
    QSettings file(session->settingsFileName(), QSettings::IniFormat);
    file.setIniCodec(UpdateOffer::iniCodec);
    return file.value(QLatin1String(key)).toString().trimmed();
}

// The profile's site wins over the built-in one. The slash is added when missing: a site ending in
// "/upd" gives "/upd/download/zizovu/client/version.php".
QString Module::siteAddress(const QString& path) const
{
    QString site = session ? settingText(talvix::SettingsKeys::updateSite) : QString();
    if (site.isEmpty())
        site = QLatin1String(kDefaultSite);
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site + path;
}

QString Module::versionFileName() const
{
    return session->tempDir() + QLatin1String(kVersionFile);
}

QString Module::installerFileName() const
{
    // Whatever the address holds, only its last name is used: the installer always lies
    // in the temporary folder.
    const QString decoded = installerUrl.fileName(QUrl::FullyDecoded);
    // The decoded name can still hold a backslash: "..\setup.exe" has its last separator at 2, so
    // mid(3) leaves "setup.exe". Without a separator the result is -1 and mid(0) keeps the whole
    // name.
    const int separator = qMax(decoded.lastIndexOf(QLatin1Char('/')), decoded.lastIndexOf(QLatin1Char('\\')));
    return decoded.mid(separator + 1);
}

QString Module::installerPath() const
{
    // Joined without a separator, so tempDir() has to end in one.
    return session->tempDir() + installerFileName();
}

QString Module::text(const char* source, const char* disambiguation)
{
    // The constants hold the source texts and are looked up at each call, so the translation
    // installed at that moment applies. The context must equal the one in the QT_TRANSLATE_NOOP
    // marks.
    return QCoreApplication::translate(kTextContext, source, disambiguation);
}

} // namespace base_upgrade
