#include "Form.h"

#include "ui_Form.h"

#include "gui/GuiHelpers.h"
#include "reply/JsonText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>

namespace plug_finder {

namespace {

// The users' kind is offered up to the organisation administrators.
const quint16 kLastUserSearcher = 129;
const int kUserKind = 3;

// One search row: its caption and the hint inside its line edit.
struct SearchRow
{
    const char* caption;
    const char* placeholder;
};

// The search rows of each kind, by the kind's code.
const QList<QList<SearchRow>> kSearchRows = {
    {{"IdentNum или Заводской №:", "Полный или частичный WMBus Id или Заводской №"},
     {"ManId:", "Трехсимвольный код производителя WMBus"},
     {"DevType:", "Тип прибора WMBus"},
     {"Ver:", "Версия WMBus"}},
    {{"Адрес:", "Полный или частичный адрес"}, {"Объект:", "Полный или частичный объект"}},
    {{"ФИО/Название:", "Полное или частичное имя"},
     {"Логин:", "Полный или частичный логин"},
     {"E-mail:", "Полный или частичный E-mail"}},
    {{"Логин:", "Полный или частичный логин"}},
};

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    // The server chooses the columns of each answer.
    setListCommand(QStringLiteral("Search"));
    setRefreshBusyText(tr("Поиск..."));
    checks = {ui->checkBox_1, ui->checkBox_2, ui->checkBox_3, ui->checkBox_4};
    edits = {ui->lineEdit_1, ui->lineEdit_2, ui->lineEdit_3, ui->lineEdit_4};
}

Form::~Form()
{
    delete ui;
}

bool Form::addListParameters()
{
    transport()->addParamInt(QStringLiteral("Type"), ui->comboBox_Search->currentData().toInt());
    // The rows of the chosen kind go also while the filter panel is collapsed.
    for (int index = 0; index < checks.size(); ++index) {
        if (!checks.at(index)->isHidden() && checks.at(index)->isChecked() && !edits.at(index)->text().isEmpty())
            transport()->addParamString(QStringLiteral("Field%1").arg(index + 1), edits.at(index)->text());
    }
    return true;
}

bool Form::fillReply(const QJsonArray& rows)
{
    if (rows.isEmpty())
        return true;
    QTableWidget* table = resultTable();
    const QJsonArray captions = rows.first().toArray();
    table->setColumnCount(captions.size());
    for (int column = 0; column < captions.size(); ++column) {
        auto* header = new QTableWidgetItem(talvix::replyText(captions.at(column)));
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
    }
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size() - 1);
    for (int row = 1; row < rows.size(); ++row)
        fillResultRow(row - 1, rows.at(row).toArray());
    table->setUpdatesEnabled(true);
    vexa::resizeTableToSample(table);
    return true;
}

void Form::fillResultRow(int row, const QJsonArray& values)
{
    const int columns = resultTable()->columnCount();
    for (int column = 0; column < columns; ++column) {
        // A short row ends with one empty cell; the columns after it have none.
        if (column >= values.size()) {
            setCell(row, column, QString());
            return;
        }
        setCell(row, column, talvix::replyText(values.at(column)));
    }
}

bool Form::initFilters(const QJsonObject&)
{
    QComboBox* kinds = ui->comboBox_Search;
    kinds->clear();
    kinds->addItem(tr("Приборы учета"), 0);
    kinds->addItem(tr("Адреса"), 1);
    kinds->addItem(tr("Абоненты"), 2);
    if (user().userType <= kLastUserSearcher)
        kinds->addItem(tr("Пользователи"), kUserKind);
    // The rows of another kind have other columns: they go, and the hint asks for a search.
    connect(kinds, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (isInitialising())
            return;
        updateSearchFields();
        discardResult();
    });
    updateSearchFields();
    return true;
}

void Form::updateSearchFields()
{
    for (int index = 0; index < checks.size(); ++index) {
        edits.at(index)->clear();
        checks.at(index)->hide();
        edits.at(index)->hide();
    }
    const QList<SearchRow> rows = kSearchRows.value(ui->comboBox_Search->currentData().toInt());
    for (int index = 0; index < rows.size(); ++index) {
        checks.at(index)->setText(QString::fromUtf8(rows.at(index).caption));
        edits.at(index)->setPlaceholderText(QString::fromUtf8(rows.at(index).placeholder));
        checks.at(index)->show();
        edits.at(index)->show();
    }
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(resultTable(), tr("Результат поиска"), ui->comboBox_Search->currentText());
}

} // namespace plug_finder
