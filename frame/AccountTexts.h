#pragma once

#include <QString>

namespace talvix {

// The messages of the account checks (metering/AccountChecks.h), shared by the user
// editor and the own-account form so that both say the same.
QString invalidLoginText();
QString invalidEmailText();
QString shortPasswordText();

// The own-account form saves an empty e-mail or phone as the text "NULL", which the server
// keeps: both editors show that text as an empty field, and the form saves an empty field so.
QString shownContact(const QString& stored);
QString storedContact(const QString& typed);

} // namespace talvix
