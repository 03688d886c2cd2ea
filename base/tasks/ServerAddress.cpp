#include "tasks/ServerAddress.h"

namespace talvix {

namespace {

const QLatin1String http("http://");
const QLatin1String https("https://");
// Up to this length an address without a scheme is taken as it stands.
constexpr int shortestBareAddress = 7;

} // namespace

QString normalisedServerUrl(const QString &url)
{
    QString normalised = url;
    if (normalised.size() > shortestBareAddress && !normalised.startsWith(http) && !normalised.startsWith(https))
        normalised.prepend(https);
    if (!normalised.isEmpty() && !normalised.endsWith(QLatin1Char('/')))
        normalised.append(QLatin1Char('/'));
    return normalised;
}

} // namespace talvix
