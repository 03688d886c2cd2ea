#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Starting programs that outlive the caller (an installer, the system's power-off).
//
// Test seam: while a vexa::DetachedLaunchRecorder is installed on the application,
// nothing is started: the recorder notes the program and its arguments and answers for
// the start. It is found through a property of the application object and called through
// Qt's meta-object system, so it also answers the copies of this library that each
// plug-in carries.
namespace vexa {

// Starts the program with the arguments as a process of its own and does not wait for
// it; false when it could not be started.
bool startDetached(const QString &program, const QStringList &arguments);

// Starts the platform's ordinary power-off of the computer (not a forced one).
bool startPowerOff();

class DetachedLaunchRecorder : public QObject
{
    Q_OBJECT

public:
    // Installs itself on the application; only one is installed at a time.
    explicit DetachedLaunchRecorder(QObject *parent = nullptr);
    ~DetachedLaunchRecorder() override;

    // Each start asked for: the program followed by its arguments, oldest first.
    QList<QStringList> launches() const { return m_launches; }
    void clear() { m_launches.clear(); }

    // Called by startDetached through the meta-object system; answers that it started.
    Q_INVOKABLE bool recordLaunch(const QString &program, const QStringList &arguments);

    // The installed recorder, or null.
    static QObject *installed();

private:
    QList<QStringList> m_launches;
};

} // namespace vexa
