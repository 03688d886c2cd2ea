/*
 * Sets up a list form for organisations: the constructor names the list command and the columns,
 * and the overrides supply the filters, the editor and the delete request. The editor and the
 * delete question take their texts from the table's cells, not from a new request.
 */
#include "Form.h"

#include "ui_Form.h"

#include "DialogCompany.h"

namespace plug_orgs {

namespace {

// The order has to match the setColumns list in the constructor, since cells are addressed by
// these values: MailColumn is 2, the third entry there.
enum Column { IdColumn, NameColumn, MailColumn, PhoneColumn, NoteColumn };

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DialogListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_CompanyTable"));
    setColumns({{QStringLiteral("Id"), false},
                {tr("Название"), true, ListColumn::Everyone, "name"},
                {tr("E-Mail"), true, ListColumn::Everyone, "mail"},
                {tr("Телефон"), true, ListColumn::Everyone, "phone"},
                {tr("Информация"), true, ListColumn::Everyone, "note"}});
    setRefreshBusyText(tr("Запрос таблицы организаций..."));
    setEditorBusyText(tr("Редактор организации"));
}

Form::~Form()
{
    delete ui;
}

bool Form::fillRow(int row, const QJsonObject&)
{
    // Expects the row's Id item to exist already and changes only its alignment.
    resultTable()->item(row, IdColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    bindTextFilter(ui->checkBox_Name, ui->lineEdit_Name, "Name", tr("Поле 'Название' не заполнено."));
    bindTextFilter(ui->checkBox_Mail, ui->lineEdit_Mail, "Mail", tr("Поле 'E-Mail' не заполнено."));
    bindTextFilter(ui->checkBox_Phone, ui->lineEdit_Phone, "Phone", tr("Поле 'Телефон' не заполнено."));
    return true;
}

std::unique_ptr<QDialog> Form::newEditor(qint64 id, int row)
{
    // The cell texts matter only for a stored organisation; with an id below 1 init does not use
    // them.
    auto dialog = std::make_unique<DialogCompany>(messageParent());
    dialog->init(session(), transport(), id, cellText(row, NameColumn), cellText(row, MailColumn),
                 cellText(row, PhoneColumn), cellText(row, NoteColumn));
    return dialog;
}

talvix::ListDelete Form::deleteRequest() const
{
    return sharedRecordDelete(QStringLiteral("Del_Company"),
                              tr("Удалить организацию <") + currentText(NameColumn) + QStringLiteral(">?"),
                              tr("Удаление организации"));
}

} // namespace plug_orgs
