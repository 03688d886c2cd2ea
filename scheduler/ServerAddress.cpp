/*
 * Completes a server address with a scheme and a closing slash; an empty address stays empty, and
 * a short one gets at most the slash.
 */
#include "ServerAddress.h"

#include "CronTexts.h"

QString normalisedServerUrl(const QString &url)
{
    QString normalised = url;
    if (normalised.size() > cron::Server::shortestBareAddress && !normalised.startsWith(cron::Server::http)
        && !normalised.startsWith(cron::Server::https))
        normalised.prepend(cron::Server::https);
    if (!normalised.isEmpty() && !normalised.endsWith(QLatin1Char('/')))
        normalised.append(QLatin1Char('/'));
    return normalised;
}
