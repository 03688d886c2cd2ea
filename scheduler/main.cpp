/*
 * Starts the scheduler as a console program: it prepares locale, translations and application
 * identity, runs one Cron object in the event loop and turns its result into the exit code. The
 * setup is finished before the loop starts, because the timer that calls startProcess can fire
 * only inside it. When Cron emits done the loop ends, and main then asks cron whether the run
 * failed.
 */
#include "Cron.h"
#include "CronTexts.h"

#include "util/DateLocale.h"
#include "wmbus/PortEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextCodec>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdlib>

namespace {

// Test hooks, read here only:
//   TALVIX_CRON_WATCHDOG_MS  the watchdog's interval in milliseconds instead of 30 minutes;
//   TALVIX_CRON_NOW          a fixed local time ("yyyy-MM-ddTHH:mm:ss") instead of the clock;
//   TALVIX_CRON_PORTS        the serial ports the port search tries, separated by ",",
//                            instead of the system's list (pseudo-terminals are not in it).
const char watchdogVariable[] = "TALVIX_CRON_WATCHDOG_MS";
const char clockVariable[] = "TALVIX_CRON_NOW";
const char portsVariable[] = "TALVIX_CRON_PORTS";

// A translator that loads is owned by app and lives as long as it does; a file that cannot be
// loaded is passed over without an error.
void installTranslator(QCoreApplication &app, const QString &file)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(file))
        app.installTranslator(translator);
    else
        delete translator;
}

// Cuts a "yyyy-MM-dd" release date by position, so the version is the base followed by ".yy" and
// ".MMdd"; the constant must keep that layout.
QString applicationVersion()
{
    const QString date = cron::Program::releaseDate;
    return cron::Program::versionBase + QLatin1Char('.') + date.mid(2, 2) + QLatin1Char('.') + date.mid(5, 2)
           + date.mid(8, 2);
}

void applyTestHooks(Cron &cron)
{
    bool ok = false;
    const int watchdogMs = qEnvironmentVariableIntValue(watchdogVariable, &ok);
    // A value that is not a number, or not above zero, leaves the normal interval in force.
    if (ok && watchdogMs > 0)
        cron.setWatchdogInterval(watchdogMs);
    if (qEnvironmentVariableIsSet(clockVariable))
        cron.setClock(QDateTime::fromString(qEnvironmentVariable(clockVariable), Qt::ISODate));
    if (qEnvironmentVariableIsSet(portsVariable)) {
        const QStringList names = qEnvironmentVariable(portsVariable).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The names are captured by value because the lister can be called after this function has
        // returned.
        wmbus::PortEnvironment::setPortLister([names] {
            QList<wmbus::PortEntry> ports;
            for (const QString &name : names)
                ports.append(wmbus::PortEntry{name, QString()});
            return ports;
        });
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // A write past the file size limit fails with its error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    vexa::useDateLocale();

    const QString folder = QCoreApplication::applicationDirPath() + cron::Program::translationFolder;
    installTranslator(app, folder + cron::Program::serialPortTranslation + cron::Program::language);
    installTranslator(app, folder + cron::Program::talvixTranslation + cron::Program::language);
    installTranslator(app, folder + cron::Program::vexaTranslation + cron::Program::language);
    // Qt asks the translator installed last first, so this one takes precedence over the three
    // above.
    installTranslator(app, cron::Program::builtInTranslation + cron::Program::language);

    QCoreApplication::setApplicationName(cron::tr(cron::Program::applicationName));
    QCoreApplication::setApplicationVersion(applicationVersion());
    QCoreApplication::setOrganizationName(cron::Program::organisationName);
    QCoreApplication::setOrganizationDomain(cron::Program::organisationDomain);

    Cron cron;
    applyTestHooks(cron);
    // Being queued, quit is delivered by the event loop and not in the middle of the code that
    // emits done.
    QObject::connect(&cron, &Cron::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(cron::Program::startDelayMs, &cron, &Cron::startProcess);
    const int status = app.exec();
    return status != 0 || cron.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
