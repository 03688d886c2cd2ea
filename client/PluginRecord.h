#pragma once

#include <QString>

// What became of one plug-in file of the modules folder.
struct PluginRecord
{
    enum Outcome { Loaded, LoadError, WrongInterface, DuplicateName };

    QString fileName;
    Outcome outcome = Loaded;
    // The module's name once it answered the interface.
    QString moduleName;
    // Why it was refused, for the user: empty when it was loaded.
    QString reason;
};
