/*
 * Supplies the current time, or a fixed moment stored as a property of the application object.
 */
#include "frame/Clock.h"

#include <QCoreApplication>
#include <QVariant>

namespace talvix {

namespace {

const char kProperty[] = "talvixClockNow";

} // namespace

QDateTime Clock::now()
{
    const QDateTime moment = qApp ? qApp->property(kProperty).toDateTime() : QDateTime();
    return moment.isValid() ? moment : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime& moment)
{
    // An invalid moment removes the property, which returns now() to the system clock.
    if (qApp)
        qApp->setProperty(kProperty, moment.isValid() ? QVariant(moment) : QVariant());
}

} // namespace talvix
