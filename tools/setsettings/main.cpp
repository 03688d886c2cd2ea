// Tool: setsettings [--keep] <settings file> <key> <value> [<key> <value> ...]. Writes the
// given keys into a profile's settings file as the programs keep it (INI, UTF-8) and leaves
// every other key as it is; with --keep a key that is there already keeps its value. The
// file is its owner's only, as it may hold protected passwords.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTextStream>

namespace {

const char kUsage[] = "usage: setsettings [--keep] <settings file> <key> <value> [<key> <value> ...]\n";
const char kKeepOption[] = "--keep";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    const bool keep = !arguments.isEmpty() && arguments.first() == QLatin1String(kKeepOption);
    if (keep)
        arguments.removeFirst();
    if (arguments.size() < 3 || arguments.size() % 2 == 0) {
        err << kUsage;
        return 2;
    }
    const QString fileName = arguments.takeFirst();
    QSettings settings(fileName, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    // A file QSettings cannot read would lose its keys when written back.
    if (settings.status() != QSettings::NoError) {
        err << "setsettings: cannot read " << fileName << '\n';
        return 1;
    }
    for (int i = 0; i < arguments.size(); i += 2) {
        if (!keep || !settings.contains(arguments.at(i)))
            settings.setValue(arguments.at(i), arguments.at(i + 1));
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        err << "setsettings: cannot write " << fileName << '\n';
        return 1;
    }
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return 0;
}
