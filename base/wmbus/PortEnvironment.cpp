/*
 * Sends port listing and DTR switching through replaceable functions and falls back to Qt's serial
 * port classes while none is installed.
 */
#include "wmbus/PortEnvironment.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace wmbus {

QList<PortEntry> PortEnvironment::availablePorts()
{
    // An empty std::function tests false, which is how resetting brings back the system list.
    if (lister())
        return lister()();
    QList<PortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.append(PortEntry{info.portName(), info.description()});
    return ports;
}

bool PortEnvironment::setDtr(QSerialPort& port, bool on)
{
    if (dtrSwitch())
        return dtrSwitch()(port, on);
    return port.setDataTerminalReady(on);
}

void PortEnvironment::setPortLister(PortLister portLister)
{
    lister() = std::move(portLister);
}

void PortEnvironment::setDtrSwitch(DtrSwitch function)
{
    dtrSwitch() = std::move(function);
}

PortEnvironment::PortLister& PortEnvironment::lister()
{
    // Created on first use and shared by the whole process, so a replacement stays until it is
    // reset.
    static PortLister function;
    return function;
}

PortEnvironment::DtrSwitch& PortEnvironment::dtrSwitch()
{
    static DtrSwitch function;
    return function;
}

} // namespace wmbus
