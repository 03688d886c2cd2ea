#pragma once

#include <QString>

namespace talvix {

// The messages of the account checks (metering/AccountChecks.h), shared by the user
// editor and the own-account form so that both say the same.
QString invalidLoginText();
QString invalidEmailText();
QString shortPasswordText();

} // namespace talvix
