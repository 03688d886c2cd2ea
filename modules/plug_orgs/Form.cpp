#include "Form.h"

#include "ui_Form.h"

#include "DialogCompany.h"

#include "frame/BusyGuard.h"
#include "widgets/Dialogs.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableWidget>

#include <utility>

namespace plug_orgs {

namespace {

const int kTextColumns = 4;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setRefreshBusyText(tr("Запрос таблицы организаций..."));
    setMalformedRecordText(tr("Неверный формат данных"));
    // A row whose id is 0 is no stored organisation: editing it would add one.
    requireStoredIds();
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

QList<talvix::ListColumn> Form::columns() const
{
    return {{QStringLiteral("Id"), false},
            {tr("Название"), true},
            {tr("E-Mail"), true},
            {tr("Телефон"), true},
            {tr("Информация"), true}};
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_CompanyTable");
}

bool Form::addListParameters()
{
    return addTextFilter("Name", ui->checkBox_Name, ui->lineEdit_Name, tr("Поле 'Название' не заполнено."))
           && addTextFilter("Mail", ui->checkBox_Mail, ui->lineEdit_Mail, tr("Поле 'E-Mail' не заполнено."))
           && addTextFilter("Phone", ui->checkBox_Phone, ui->lineEdit_Phone, tr("Поле 'Телефон' не заполнено."));
}

bool Form::addTextFilter(const char* key, const QCheckBox* check, const QLineEdit* edit, const QString& emptyError)
{
    if (!check->isChecked())
        return true;
    if (edit->text().isEmpty())
        return fail(emptyError);
    transport()->addParamString(QLatin1String(key), edit->text());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    resultTable()->item(row, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCell(row, 1, recordText(record, "name"));
    setCell(row, 2, recordText(record, "mail"));
    setCell(row, 3, recordText(record, "phone"));
    setCell(row, 4, recordText(record, "note"));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    for (auto [check, edit] :
         {std::pair{ui->checkBox_Name, ui->lineEdit_Name}, std::pair{ui->checkBox_Mail, ui->lineEdit_Mail},
          std::pair{ui->checkBox_Phone, ui->lineEdit_Phone}})
        bindTextFilter(check, edit);
    ui->toolButton_NavAdd->setEnabled(true);
    return true;
}

void Form::addRecord()
{
    runEditor(0, QStringList());
}

void Form::editRecord(qint64 id)
{
    const int row = resultTable()->currentRow();
    QStringList texts;
    for (int column = 1; column <= kTextColumns; ++column)
        texts << resultTable()->item(row, column)->text();
    runEditor(id, texts);
}

void Form::runEditor(qint64 id, const QStringList& texts)
{
    talvix::BusyGuard busy(session(), tr("Редактор организации"));
    DialogCompany dialog(messageParent());
    dialog.init(session(), transport(), id, texts.value(0), texts.value(1), texts.value(2), texts.value(3));
    busy.hide();
    if (vexa::execDialog(&dialog) == QDialog::Accepted)
        on_toolButton_ActUpdate_clicked();
}

talvix::ListDelete Form::deleteRequest() const
{
    const QString name = resultTable()->item(resultTable()->currentRow(), 1)->text();
    talvix::ListDelete request;
    request.command = QStringLiteral("Del_Company");
    request.idKey = QStringLiteral("Id");
    request.question = tr("Удалить организацию <") + name + QStringLiteral(">?");
    request.busyText = tr("Удаление организации");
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

} // namespace plug_orgs
