/*
 * Prepares the process-wide Qt state in the constructor and takes the translators down in the
 * destructor. It needs an existing QApplication, whose folder and font it uses. Resources are
 * registered first, because the built-in translation is loaded from them, and the translators are
 * installed before the application name is translated.
 */
#include "Startup.h"

#include "util/DateLocale.h"

#include <QApplication>
#include <QFont>
#include <QTextCodec>
#include <QTranslator>

namespace {

const char kReleaseDate[] = "2021-07-15";
const char kVersionPrefix[] = "2.0";
const char kLanguage[] = "ru";
const char kCodec[] = "UTF-8";
const char kOrganisationName[] = "QVR Software";
const char kOrganisationDomain[] = "talvix.ru";
const char* const kTranslationFiles[] = {"/tr/qtbase_", "/tr/talvix_", "/tr/vexa_"};
const char kBuiltInTranslation[] = ":/translations/client_";

} // namespace

Startup::Startup(QApplication& application)
{
    // The client's classes live in a static library, whose resources register on request.
    Q_INIT_RESOURCE(client);
    Q_INIT_RESOURCE(controls);
    Q_INIT_RESOURCE(client_translations);
    Q_INIT_RESOURCE(icons);
    const QString programDir = QCoreApplication::applicationDirPath();
    // addLibraryPath puts each path in front of the earlier ones, so lib is searched first, then
    // modules, then the program folder.
    QCoreApplication::addLibraryPath(programDir);
    QCoreApplication::addLibraryPath(programDir + QLatin1String("/modules"));
    QCoreApplication::addLibraryPath(programDir + QLatin1String("/lib"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(kCodec));
    vexa::useDateLocale();
    installTranslators(programDir);

    QCoreApplication::setApplicationName(QObject::tr("Talvix"));
    QCoreApplication::setApplicationVersion(versionText(releaseDate()));
    QCoreApplication::setOrganizationName(QLatin1String(kOrganisationName));
    QCoreApplication::setOrganizationDomain(QLatin1String(kOrganisationDomain));

    QFont font = application.font();
    font.setStyleStrategy(QFont::PreferAntialias);
    application.setFont(font);
}

Startup::~Startup()
{
    // The translators have no parent, so each is deleted by hand once the application has let go
    // of it.
    for (QTranslator* translator : qAsConst(translators)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void Startup::installTranslators(const QString& programDir)
{
    const QString language = QLatin1String(kLanguage);
    QStringList files;
    for (const char* file : kTranslationFiles)
        files.append(programDir + QLatin1String(file) + language);
    files.append(QLatin1String(kBuiltInTranslation) + language);
    // Qt asks the translator installed last first, so the built-in texts win over the files in the
    // tr folder. A file that fails to load is skipped.
    for (const QString& file : qAsConst(files)) {
        auto* translator = new QTranslator;
        if (!translator->load(file)) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        translators.append(translator);
    }
}

QString Startup::releaseDate()
{
    return QLatin1String(kReleaseDate);
}

QString Startup::versionText(const QString& date)
{
    // Cuts by position, so the date must be laid out as yyyy-MM-dd: "2021-07-15" gives "21", "07"
    // and "15", hence "2.0.21.0715".
    return QLatin1String(kVersionPrefix) + QLatin1Char('.') + date.mid(2, 2) + QLatin1Char('.') + date.mid(5, 2)
           + date.mid(8, 2);
}
