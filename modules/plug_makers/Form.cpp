/*
 * Sets up the manufacturer list by giving its base class the list command, the columns, and the
 * editor and delete request for a row. The editor is filled from the row's cells, with no further
 * request to the server here.
 */
#include "Form.h"

#include "ui_Form.h"

#include "DialogManuf.h"

namespace plug_makers {

namespace {

// Positions in the setColumns() list of the constructor, where Id is column 0; they must change
// together.
const int kNameColumn = 1;
const int kNoteColumn = 2;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DialogListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setListCommand(QStringLiteral("Get_ManufTable"));
    setColumns({{QStringLiteral("Id"), false},
                {tr("Производитель"), true, talvix::ListColumn::Everyone, "name"},
                {tr("Информация"), true, talvix::ListColumn::Everyone, "note"}});
    setRefreshBusyText(tr("Запрос таблицы производителей приборов..."));
    setEditorBusyText(tr("Редактор производителя приборов"));
}

Form::~Form()
{
    delete ui;
}

std::unique_ptr<QDialog> Form::newEditor(qint64 id, int row)
{
    auto dialog = std::make_unique<DialogManuf>(messageParent());
    // init() runs before the dialog is handed over, so the caller gets it ready to show and owns
    // it through the unique_ptr.
    dialog->init(session(), transport(), id, cellText(row, kNameColumn), cellText(row, kNoteColumn));
    return dialog;
}

talvix::ListDelete Form::deleteRequest() const
{
    return sharedRecordDelete(QStringLiteral("Del_Manuf"),
                              tr("Удалить Производителя <") + currentText(kNameColumn) + QStringLiteral(">?"),
                              tr("Удаление производителя приборов"));
}

} // namespace plug_makers
