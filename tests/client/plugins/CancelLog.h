#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>

// Every test plug-in notes its cancel in one list on the application object, so a test
// sees the order in which the host asked them.
inline void logCancel(const QString& name)
{
    QCoreApplication* application = QCoreApplication::instance();
    application->setProperty("cancelLog", application->property("cancelLog").toStringList() << name);
}
