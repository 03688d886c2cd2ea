/*
 * Runs the common life of a module's window: binds the core modules, connects the standard
 * controls, restores saved filter choices, and sends refresh, search, export and deletion through
 * shared busy and message handling. init prepares the controls, binds the modules and then lets
 * the Form build itself in initInterface; it does not load the table itself. While m_initialising
 * is set, filter handlers ignore changes made by code. m_lastError carries the reason of a failed
 * step to the place that shows it.
 */
#include "frame/FormFrame.h"

#include "frame/BusyGuard.h"
#include "frame/Fillers.h"

#include "iface/ModuleInterface.h"

#include "gui/GuiHelpers.h"
#include "widgets/ShortTextDelegate.h"
#include "widgets/MaskedFieldStart.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QTableWidget>
#include <QToolButton>

#include <optional>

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
const char kUpdateArrow[] = "<--  ";
const char kServerScript[] = "client.cgi";

template <typename Interface>
Interface* coreInterface(const QMap<QString, QPluginLoader*>& coreModules, const char* name)
{
    // A name missing from the map gives a null loader, and an instance that does not implement the
    // interface gives null from the cast, so both cases end as a null pointer.
    QPluginLoader* loader = coreModules.value(QLatin1String(name));
    return loader ? qobject_cast<Interface*>(loader->instance()) : nullptr;
}

} // namespace

FormFrame::FormFrame(QWidget* parent, module::Interface* creator)
    : QWidget(parent)
    , m_messageParent(parent)
    , m_module(creator)
    , m_updateBusyText(tr("Запрос данных..."))
{
    // Closing the window deletes it, so whoever keeps a pointer to it must expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!m_module) {
        m_stateKey = QLatin1String(kUnknownStateKey);
        return;
    }
    // Prefix of the saved settings. For a module named "abc", saveChoice on a widget "checkBox_X"
    // writes "Form_abc_checkBox_X", so renaming a module or a widget loses its saved value.
    m_stateKey = QLatin1String(kStateKeyPrefix) + m_module->name() + QLatin1Char('_');
    setWindowTitle(m_module->title());
    setWindowIcon(QIcon(QLatin1String(kIconPrefix) + m_module->icon() + QLatin1String(kIconSuffix)));
}

bool FormFrame::bindCoreModules(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& newUser,
                                const CompanyInfo& newCompany)
{
    // Session and transport are required. The table export is optional: its pointer may stay null,
    // and the export methods test it before use.
    for (const char* required : {kSessionName, kTransportName}) {
        if (!coreModules.contains(QLatin1String(required)))
            return fail(
                QCoreApplication::translate(kFormContext, "Core module not found: %1.").arg(QLatin1String(required)));
    }
    m_session = coreInterface<base_session::Interface>(coreModules, kSessionName);
    m_transport = coreInterface<base_transport::Interface>(coreModules, kTransportName);
    m_tableExport = coreInterface<base_tableexport::Interface>(coreModules, kTableExportName);
    m_company = newCompany;
    m_user = newUser;
    return true;
}

bool FormFrame::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& newUser,
                     const CompanyInfo& newCompany, const QJsonObject& parameters)
{
    connectStandardControls();
    shortenLongCellTexts();
    vexa::MaskedFieldStart::installUnder(this);
    if (!bindCoreModules(coreModules, newUser, newCompany))
        return false;
    BusyGuard busy(m_session, initBusyText());
    // A failure here does not stop the opening: the reason is shown, the window stays, and init
    // still returns true. The busy text goes first so that it does not stand beside the message.
    if (!initInterface(parameters)) {
        busy.hide();
        vexa::showError(m_lastError, m_messageParent);
    }
    showUpdateHint();
    // Cleared last, so that boxes filled and restored by initInterface neither save themselves nor
    // start refills.
    m_initialising = false;
    return true;
}

void FormFrame::connectStandardControls()
{
    StandardActionHandlers handlers;
    handlers.update = [this] { on_toolButton_ActUpdate_clicked(); };
    handlers.search = [this] { on_toolButton_ActSearch_clicked(); };
    handlers.exportTable = [this] { on_toolButton_ActExcel_clicked(); };
    handlers.expand = [this] { on_toolButton_Expand_clicked(); };
    connectStandardActions(this, this, handlers);
    // Keys reach the focused table before the Form, so Ctrl+Tab has to be caught by a filter on
    // the table and not in keyPressEvent.
    if (QTableWidget* table = resultTable())
        table->installEventFilter(this);
}

bool FormFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The table's Tab navigation would take Ctrl+Tab as well: ignored here, it goes on to
    // the parents, where the main window's tabs switch.
    if (event->type() == QEvent::KeyPress && watched == resultTable()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With Shift held, Qt reports Tab as Backtab, so both keys are tested to cover
        // Ctrl+Shift+Tab.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            // Both lines are needed: returning true keeps the event from the table, and the
            // ignored state makes Qt offer it to the parent widgets.
            key->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormFrame::shortenLongCellTexts()
{
    // A server text of megabytes in one cell would freeze the window while it is painted.
    for (QTableWidget* table : findChildren<QTableWidget*>())
        table->setItemDelegate(new vexa::ShortTextDelegate(table));
}

bool FormFrame::updateTable()
{
    // A Form without a table has nothing to load.
    return true;
}

void FormFrame::showUpdateHint()
{
    if (auto* label = findChild<QLabel*>(QLatin1String(controls::kCountLabel)))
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

QString FormFrame::exportHeader() const
{
    return QString();
}

void FormFrame::on_toolButton_ActUpdate_clicked()
{
    refreshTable(m_updateBusyText);
}

void FormFrame::on_toolButton_ActSearch_clicked()
{
    auto* field = findChild<QLineEdit*>(QLatin1String(controls::kSearchField));
    // Without a search field the search still runs, with an empty text.
    if (QTableWidget* table = resultTable())
        searchTable(table, field ? field->text() : QString());
}

void FormFrame::on_toolButton_ActExcel_clicked()
{
    if (QTableWidget* table = resultTable())
        exportTable(table, windowTitle(), exportHeader());
}

void FormFrame::on_toolButton_Expand_clicked()
{
    auto* button = findChild<QToolButton*>(QLatin1String(controls::kExpandButton));
    auto* body = findChild<QWidget*>(QLatin1String(controls::kFilterBody));
    if (button && body)
        vexa::toggleExpand(button, body);
}

void FormFrame::keyPressEvent(QKeyEvent* event)
{
    QTableWidget* table = resultTable();
    // A handled copy key stops here; other keys go on to the base class.
    if (m_copyKeys && table && copyTableOnKey(table, event))
        return;
    QWidget::keyPressEvent(event);
}

void FormFrame::setUpdateBusyText(const QString& text)
{
    m_updateBusyText = text;
}

void FormFrame::bindFilter(QComboBox* filter, const std::function<bool()>& refillDependents,
                           const QString& refillBusyText)
{
    QList<std::function<bool()>> steps;
    // An empty function must not become a step, since calling it would throw. With no steps, a
    // change is just saved and the hint shown.
    if (refillDependents)
        steps.append(refillDependents);
    bindFilterSteps(filter, steps, refillBusyText);
}

void FormFrame::bindFilterSteps(QComboBox* filter, const QList<std::function<bool()>>& refillSteps,
                                const QString& refillBusyText)
{
    // Restored before the connection is made, so that the restored index is not taken for a user's
    // change.
    m_session->restoreComboBox(filter, m_stateKey);
    connect(filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, filter, refillSteps, refillBusyText] {
                if (m_initialising)
                    return;
                m_session->saveComboBox(filter, m_stateKey);
                if (!refillSteps.isEmpty())
                    refillInSteps(refillSteps, refillBusyText);
                // The rows on show were loaded for the former choice, so the hint replaces their
                // count.
                showUpdateHint();
            });
}

void FormFrame::refillInSteps(const QList<std::function<bool()>>& steps, const QString& busyText)
{
    // A refill without a busy text of its own shows none.
    std::optional<BusyGuard> busy;
    if (!busyText.isEmpty())
        busy.emplace(m_session, busyText);
    // Refilling changes the dependent boxes, and their own handlers must stay quiet meanwhile.
    // They start no refills of their own then, so the steps have to name boxes further down the
    // chain too, in order.
    m_initialising = true;
    for (const std::function<bool()>& step : steps) {
        // A failed step does not stop the later ones. Each failure shows the m_lastError that the
        // step has set, and the busy text stays hidden after the first.
        if (step())
            continue;
        if (busy)
            busy->hide();
        vexa::showError(m_lastError, m_messageParent);
    }
    m_initialising = false;
}

void FormFrame::refreshTable(const QString& busyText)
{
    // The count of the last load must not stand beside a table that this one may empty.
    showUpdateHint();
    // The error is passed as a function because m_lastError gets its text only once updateTable
    // has run.
    refreshUnderBusy(
        m_session, busyText, [this] { return updateTable(); }, [this] { return m_lastError; }, m_messageParent);
}

void FormFrame::searchTable(QTableWidget* table, const QString& text)
{
    searchInTable(table, text, m_messageParent);
}

void FormFrame::exportTable(QTableWidget* table, const QString& title, const QString& header)
{
    if (!m_tableExport)
        return;
    QString fileName;
    if (m_tableExport->exportTable(table, title, header, &fileName)) {
        if (vexa::showConfirmation(tr("Файл сохранен. Открыть сейчас?"), m_messageParent))
            vexa::openLocalFileOrSay(fileName, m_messageParent);
        return;
    }
    // A cancelled export has no error text and shows nothing.
    const QString error = m_tableExport->lastError();
    if (!error.isEmpty())
        vexa::showError(error, m_messageParent);
}

void FormFrame::offerSavedExport(QTableWidget* table, const QString& question, const QString& title,
                                 const QString& header)
{
    const QString saved = tr("Данные успешно сохранены.");
    // Without the export module the question makes no sense, so the user is just told that the
    // data are saved.
    if (!m_tableExport) {
        vexa::showInformation(saved, m_messageParent);
        return;
    }
    if (vexa::showConfirmation(saved + QLatin1Char('\n') + question, m_messageParent))
        exportTable(table, title, header);
}

bool FormFrame::copyTableOnKey(QTableWidget* table, QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || !event->matches(QKeySequence::Copy))
        return false;
    // The key counts as handled even when the window is not active and nothing is copied.
    if (table->isActiveWindow())
        vexa::copyTableSelection(table);
    event->accept();
    return true;
}

bool FormFrame::bindOrganisationFilters(QComboBox* company, QComboBox* address, bool allAddresses)
{
    QString error;
    if (!fillCompanyCombo(m_user, m_company, m_transport, company, &error))
        return fail(error);
    // Catches the empty box that fillCompanyCombo leaves, with success, for account types from
    // 132. The "Нет" entry passes, since its 0 is not null.
    if (company->currentData().isNull())
        return fail(tr("Не удалось определить организацию."));
    // Also kept as the company box's refill step, so it captures the boxes by pointer and reports
    // through fail, where refillInSteps finds the text.
    auto fillAddresses = [this, company, address, allAddresses] {
        QString fillError;
        return fillAddressCombo(m_user, m_transport, company->currentData().toLongLong(), address, &fillError,
                                allAddresses)
               || fail(fillError);
    };
    // The order matters: binding restores the saved organisation, the addresses are then loaded
    // for it, and the address box is bound last because a saved address can be selected only once
    // its item exists.
    bindFilter(company, fillAddresses, tr("Обновление списка адресов..."));
    if (!fillAddresses())
        return false;
    bindFilter(address);
    return true;
}

bool FormFrame::deleteOnServer(const QString& question, const QString& busyText, const QString& command,
                               const std::function<void()>& addParameters, const QString& doneText,
                               bool askWithoutParent)
{
    // A refusal returns false just like a failed request, but without a message.
    if (!vexa::showConfirmation(question, askWithoutParent ? nullptr : m_messageParent))
        return false;
    BusyGuard busy(m_session, busyText);
    m_transport->setCommand(command, false);
    // Runs after setCommand so that the parameters join the request just begun.
    addParameters();
    const bool deleted = m_transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kServerScript));
    // Hidden by hand, since the guard would otherwise last until the function returns, behind the
    // message boxes.
    busy.hide();
    if (!deleted) {
        vexa::showError(m_transport->errorString(), m_messageParent);
        return false;
    }
    vexa::showInformation(doneText, m_messageParent);
    showUpdateHint();
    return true;
}

void FormFrame::saveChoice(QWidget* widget, const QVariant& value)
{
    m_session->setValue(m_stateKey + widget->objectName(), value);
}

void FormFrame::restoreChecked(QAbstractButton* button)
{
    // A button with no saved state starts unchecked.
    button->setChecked(m_session->value(m_stateKey + button->objectName(), false).toBool());
}

void FormFrame::restoreDate(QDateEdit* edit)
{
    // With no saved date the field starts at today.
    edit->setDate(m_session->value(m_stateKey + edit->objectName(), QDate::currentDate()).toDate());
}

// Returns false so that a failing step can store its reason and leave in one statement.
bool FormFrame::fail(const QString& error)
{
    m_lastError = error;
    return false;
}

QTableWidget* FormFrame::resultTable() const
{
    // Looked up by object name on each call; null for a Form without such a table, which is why
    // callers test the result.
    return findChild<QTableWidget*>(QLatin1String(controls::kResultTable));
}

} // namespace talvix
