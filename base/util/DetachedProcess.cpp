/*
 * Starts programs through QProcess, or hands the request to a recorder object if the application
 * names one. The recorder's constructor stores its address in an application property,
 * startDetached looks it up on each call, and the destructor clears it. A recorder therefore has
 * to be created after the application object.
 */
#include "util/DetachedProcess.h"

#include "util/SystemPlatform.h"

#include <QCoreApplication>
#include <QProcess>
#include <QVariant>

namespace vexa {

namespace {

// The application property holding the installed recorder.
const char RecorderProperty[] = "vexaDetachedLaunchRecorder";

} // namespace

bool startDetached(const QString &program, const QStringList &arguments)
{
    if (QObject *recorder = DetachedLaunchRecorder::installed()) {
        bool started = false;
        // The direct call fills started before it returns; started stays false if the method
        // cannot be invoked by this name.
        QMetaObject::invokeMethod(recorder, "recordLaunch", Qt::DirectConnection, Q_RETURN_ARG(bool, started),
                                  Q_ARG(QString, program), Q_ARG(QStringList, arguments));
        return started;
    }
    return QProcess::startDetached(program, arguments);
}

bool startPowerOff()
{
    return startDetached(platform::powerOffProgram(), platform::powerOffArguments());
}

DetachedLaunchRecorder::DetachedLaunchRecorder(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(RecorderProperty, QVariant::fromValue<QObject *>(this));
}

DetachedLaunchRecorder::~DetachedLaunchRecorder()
{
    QCoreApplication *application = QCoreApplication::instance();
    // A later recorder may have replaced this one in the property and must stay installed.
    if (application && installed() == this)
        application->setProperty(RecorderProperty, QVariant());
}

bool DetachedLaunchRecorder::recordLaunch(const QString &program, const QStringList &arguments)
{
    m_launches.append(QStringList{program} + arguments);
    return true;
}

QObject *DetachedLaunchRecorder::installed()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    return application->property(RecorderProperty).value<QObject *>();
}

} // namespace vexa
