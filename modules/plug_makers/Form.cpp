#include "Form.h"

#include "ui_Form.h"

#include "DialogManuf.h"

#include "gui/GuiHelpers.h"
#include "widgets/Dialogs.h"

#include <QJsonObject>
#include <QTableWidget>

namespace plug_makers {

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setRefreshBusyText(tr("Запрос таблицы производителей приборов..."));
    setMalformedRecordText(tr("Неверный формат данных"));
    // A row whose id is 0 is no stored manufacturer: editing it would add one, deleting it
    // would name none.
    requireStoredIds();
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

QList<talvix::ListColumn> Form::columns() const
{
    return {{QStringLiteral("Id"), false}, {tr("Производитель"), true}, {tr("Информация"), true}};
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_ManufTable");
}

bool Form::addListParameters()
{
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    setCell(row, 1, recordText(record, "name"));
    setCell(row, 2, recordText(record, "note"));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    // Nothing to choose before adding: a new manufacturer can be added at once.
    ui->toolButton_NavAdd->setEnabled(true);
    return true;
}

void Form::addRecord()
{
    runEditor(0, QString(), QString());
}

void Form::editRecord(qint64 id)
{
    const int row = resultTable()->currentRow();
    runEditor(id, resultTable()->item(row, 1)->text(), resultTable()->item(row, 2)->text());
}

void Form::runEditor(qint64 id, const QString& name, const QString& note)
{
    // The dialog's init hides the busy text.
    session()->showBusy(tr("Редактор производителя приборов"));
    DialogManuf dialog(messageParent());
    dialog.init(session(), transport(), id, name, note);
    if (vexa::execDialog(&dialog) == QDialog::Accepted)
        on_toolButton_ActUpdate_clicked();
}

talvix::ListDelete Form::deleteRequest() const
{
    const QString name = resultTable()->item(resultTable()->currentRow(), 1)->text();
    talvix::ListDelete request;
    request.command = QStringLiteral("Del_Manuf");
    request.idKey = QStringLiteral("Id");
    request.question = tr("Удалить Производителя <") + name + QStringLiteral(">?");
    request.busyText = tr("Удаление производителя приборов");
    request.doneText = tr("Данные удалены.");
    request.idAsNumber = true;
    request.withCompany = false;
    request.reloadAfter = true;
    request.askWithoutParent = true;
    return request;
}

QString Form::exportHeader() const
{
    return QString();
}

} // namespace plug_makers
