#pragma once

#include <QString>

namespace talvix {

// One line of a subscriber list file ("*.txt"): the name ("ФИО/Название"), the login and
// the password, separated by ";". Empty fields keep their place; further fields are ignored.
struct AbonentListLine
{
    QString name;
    QString login;
    QString password;
};

// Reads the trimmed fields of the line into record; false for a line whose first field is
// empty (a blank line included), which names no subscriber.
bool parseAbonentListLine(const QString& line, AbonentListLine* record);

} // namespace talvix
