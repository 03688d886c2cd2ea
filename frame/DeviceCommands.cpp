/*
 * Turns the dictionary of device commands into menu entries and a chosen entry back into a server
 * request. addCommandActions writes the code, the fixed value or the input bounds, and any
 * resource code into the dynamic properties of the actions; showForResource and commandValue work
 * from those properties alone, and sendAddTask takes the resulting code and value. A slot that
 * handles these entries therefore needs only the action that was triggered and the ids of the
 * device.
 */
#include "frame/DeviceCommands.h"

#include "iface/BaseTransportInterface.h"

#include "metering/Dictionaries.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>

#include <limits>

namespace talvix {

namespace devcmd {

const char CmdProperty[] = "cmd";
const char ValueProperty[] = "value";
const char MinProperty[] = "min";
const char MaxProperty[] = "max";
const char UnitProperty[] = "ed";
const char ResCodeProperty[] = "resCode";

namespace {

const char kScript[] = "client.cgi";
const char kHexPrefix[] = "0x";
const int kLimitCommand = 1;
const int kPowerCommand = 2;
const int kAveragingCommand = 3;
const int kElectricity = 4;
const int kMaxPower = 65535;
const int kMaxAveraging = 255;
const int kMaxCommandCode = 255;

QAction* addAction(QMenu* menu, QObject* owner, const QString& text, int command)
{
    auto* action = new QAction(text, owner);
    action->setProperty(CmdProperty, command);
    menu->addAction(action);
    return action;
}

// Leaves ValueProperty unset, and that absence is what makes commandValue ask the user.
void askValue(QAction* action, int maximum, const QString& unit)
{
    action->setProperty(ResCodeProperty, kElectricity);
    action->setProperty(MinProperty, 0);
    action->setProperty(MaxProperty, maximum);
    action->setProperty(UnitProperty, unit);
}

} // namespace

QList<QAction*> addCommandActions(QMenu* menu, QObject* owner)
{
    QList<QAction*> actions;
    // The dictionary names an unknown code by its hexadecimal form: the end of the list.
    for (int code = 1; code <= kMaxCommandCode; ++code) {
        const QString name = deviceCommandName(quint8(code));
        // The scan stops at the first unnamed code, so a named code after a gap would get no
        // entry.
        if (name.startsWith(QLatin1String(kHexPrefix)))
            break;
        // One code gives two entries: value 1 switches the limit on, value 0 switches it off.
        if (code == kLimitCommand) {
            QAction* enable = addAction(menu, owner, name + QObject::tr(" - включить ограничение"), code);
            enable->setProperty(ValueProperty, 1);
            QAction* disable = addAction(menu, owner, name + QObject::tr(" - выключить ограничение"), code);
            disable->setProperty(ValueProperty, 0);
            actions << enable << disable;
            continue;
        }
        QAction* action = addAction(menu, owner, name, code);
        // Power is asked for within 0 to 65535 and averaging within 0 to 255; the other codes get
        // the fixed value 0 and are sent without a question.
        if (code == kPowerCommand)
            askValue(action, kMaxPower, QObject::tr("Вт"));
        else if (code == kAveragingCommand)
            askValue(action, kMaxAveraging, QObject::tr("сек"));
        else
            action->setProperty(ValueProperty, 0);
        actions << action;
    }
    return actions;
}

void showForResource(QMenu* menu, int resourceCode)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // For resource code 4 the two asked entries are shown, for 3 they are hidden; entries
        // without the property are visible in both cases.
        const QVariant only = action->property(ResCodeProperty);
        action->setVisible(!only.isValid() || only.toInt() == resourceCode);
    }
}

bool commandValue(const QAction* action, QWidget* parent, int* value)
{
    const QVariant fixed = action->property(ValueProperty);
    // A fixed 0 is still a valid variant, so switching the limit off does not open the dialog.
    if (fixed.isValid()) {
        *value = fixed.toInt();
        return true;
    }
    QString label = QObject::tr("Значение");
    const QVariant unit = action->property(UnitProperty);
    if (unit.isValid())
        label += QLatin1String(" (") + unit.toString() + QLatin1Char(')');
    const QVariant minimum = action->property(MinProperty);
    const QVariant maximum = action->property(MaxProperty);
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setWindowTitle(QObject::tr("Введите значение"));
    dialog.setLabelText(label);
    // Missing bounds fall back to 0 and the largest int.
    dialog.setIntRange(minimum.isValid() ? minimum.toInt() : 0,
                       maximum.isValid() ? maximum.toInt() : std::numeric_limits<int>::max());
    dialog.setIntStep(1);
    dialog.setIntValue(0);
    // On cancel the caller's value stays untouched.
    if (vexa::execDialog(&dialog) != QDialog::Accepted)
        return false;
    *value = dialog.intValue();
    return true;
}

bool sendAddTask(base_transport::Interface* transport, qint64 companyId, qint64 deviceId, int command, int value)
{
    transport->setCommand(QStringLiteral("Add_Task"), false);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId);
    transport->addParamInt64(QStringLiteral("DeviceId"), deviceId);
    transport->addParamInt(QStringLiteral("CommandCode"), command);
    transport->addParamInt(QStringLiteral("Value"), value);
    return transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
}

} // namespace devcmd

} // namespace talvix
