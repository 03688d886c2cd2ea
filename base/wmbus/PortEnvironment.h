#pragma once

#include <QList>
#include <QString>

#include <functional>

class QSerialPort;

namespace wmbus {

// One serial port as the system lists it.
struct PortEntry
{
    QString name;
    QString description;
};

// Where the driver learns which serial ports exist and how it switches the DTR line.
// Real ports use the system's port list and the port's own DTR line; a pseudo-terminal is
// in neither list and has no modem-control lines, so a test installs its own functions.
class PortEnvironment
{
public:
    using PortLister = std::function<QList<PortEntry>()>;
    using DtrSwitch = std::function<bool(QSerialPort& port, bool on)>;

    static QList<PortEntry> availablePorts();
    static bool setDtr(QSerialPort& port, bool on);

    // An empty function restores the system's behaviour.
    static void setPortLister(PortLister lister);
    static void setDtrSwitch(DtrSwitch dtrSwitch);

private:
    static PortLister& lister();
    static DtrSwitch& dtrSwitch();
};

} // namespace wmbus
