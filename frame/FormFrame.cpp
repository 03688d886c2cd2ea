#include "frame/FormFrame.h"

#include "iface/ModuleInterface.h"

#include "gui/GuiHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPluginLoader>
#include <QTableWidget>

namespace talvix {

namespace {

const char kFormContext[] = "Form";
const char kSessionName[] = "base_session";
const char kTransportName[] = "base_transport";
const char kTableExportName[] = "base_tableexport";
const char kUnknownStateKey[] = "Form_unknown_";
const char kStateKeyPrefix[] = "Form_";
const char kIconPrefix[] = ":/png/32/";
const char kIconSuffix[] = ".png";
const char kCountLabel[] = "label_ActCount";
const char kUpdateArrow[] = "<--  ";

template <typename Interface>
Interface* coreInterface(const QMap<QString, QPluginLoader*>& coreModules, const char* name)
{
    QPluginLoader* loader = coreModules.value(QLatin1String(name));
    return loader ? qobject_cast<Interface*>(loader->instance()) : nullptr;
}

} // namespace

FormFrame::FormFrame(QWidget* parent, module::Interface* creator)
    : QWidget(parent)
    , parentWidget(parent)
    , module(creator)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (!module) {
        stateKey = QLatin1String(kUnknownStateKey);
        return;
    }
    stateKey = QLatin1String(kStateKeyPrefix) + module->name() + QLatin1Char('_');
    setWindowTitle(module->title());
    setWindowIcon(QIcon(QLatin1String(kIconPrefix) + module->icon() + QLatin1String(kIconSuffix)));
}

bool FormFrame::bindCoreModules(const QMap<QString, QPluginLoader*>& coreModules,
                                const UserInfo& newUser, const CompanyInfo& newCompany)
{
    for (const char* required : {kSessionName, kTransportName}) {
        if (!coreModules.contains(QLatin1String(required))) {
            lastError = QCoreApplication::translate(kFormContext, "Core module not found: %1.")
                            .arg(QLatin1String(required));
            return false;
        }
    }
    session = coreInterface<base_session::Interface>(coreModules, kSessionName);
    transport = coreInterface<base_transport::Interface>(coreModules, kTransportName);
    tableExport = coreInterface<base_tableexport::Interface>(coreModules, kTableExportName);
    company = newCompany;
    user = newUser;
    return true;
}

bool FormFrame::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& newUser,
                     const CompanyInfo& newCompany, const QJsonObject& parameters)
{
    if (!bindCoreModules(coreModules, newUser, newCompany))
        return false;
    session->showBusy(initBusyText());
    if (!initInterface(parameters)) {
        session->hideBusy();
        vexa::showError(lastError, parentWidget);
    }
    showUpdateHint();
    initialising = false;
    session->hideBusy();
    return true;
}

bool FormFrame::updateTable()
{
    // A Form without a table has nothing to load.
    return true;
}

void FormFrame::showUpdateHint()
{
    if (auto* label = findChild<QLabel*>(QLatin1String(kCountLabel)))
        label->setText(QLatin1String(kUpdateArrow)
                       + QCoreApplication::translate(kFormContext, "Update the spreadsheet"));
}

bool FormFrame::initInterface(const QJsonObject&)
{
    return true;
}

QString FormFrame::initBusyText() const
{
    return QCoreApplication::translate(kFormContext, "Initializing the interface...");
}

void FormFrame::refreshTable(const QString& busyText)
{
    session->showBusy(busyText);
    const bool ok = updateTable();
    session->hideBusy();
    if (!ok)
        vexa::showError(lastError, parentWidget);
}

void FormFrame::searchTable(QTableWidget* table, const QString& text)
{
    if (!vexa::findTextInTable(table, text))
        vexa::showInformation(tr("Текст не найден."), parentWidget);
}

void FormFrame::exportTable(QTableWidget* table, const QString& title, const QString& header)
{
    if (!tableExport)
        return;
    QString fileName;
    if (tableExport->exportTable(table, title, header, &fileName)) {
        if (vexa::showConfirmation(tr("Файл сохранен. Открыть сейчас?"), parentWidget))
            vexa::openLocalFile(fileName);
        return;
    }
    // A cancelled export has no error text and shows nothing.
    const QString error = tableExport->lastError();
    if (!error.isEmpty())
        vexa::showError(error, parentWidget);
}

void FormFrame::copyTableOnKey(QTableWidget* table, QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress && event->matches(QKeySequence::Copy)
        && table->isActiveWindow())
        vexa::copyTableSelection(table);
    event->accept();
}

} // namespace talvix
