/*
 * Edits subscribers in one of two views, chosen by the One flag. The batch view has a table row of
 * widgets per subscriber, filled by hand, from a list file or from one stored record, and
 * rowObject turns a row into JSON for saving. The single view shows one subscriber's fields and a
 * table of the places bound to them, and its Save does nothing. loadData fetches the stored record
 * first and passes it to the loader of the view. Which columns show and what a row may leave out
 * depend on isPrivileged.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/AbonentListLine.h"
#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "frame/TableFill.h"
#include "gui/GuiHelpers.h"
#include "reply/JsonNumbers.h"
#include "util/SystemInfo.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace plug_consumeredit {

namespace {

const char kScript[] = "client.cgi";
const QLatin1String kCompanyKey("CompanyId");
const QLatin1String kAbonentKey("AbonentId");

// The values are table column numbers, in the order of the titles in loadBatch. LoginColumn to
// PhoneColumn, 2 to 6, must stay together, since loadBatch hides them as one range.
enum Column {
    ObjectColumn,
    NameColumn,
    LoginColumn,
    ChangeColumn,
    PasswordColumn,
    MailColumn,
    PhoneColumn,
    StatusColumn,
    ColumnCount
};

const int kMaxNameLength = 100;
const int kMaxLoginLength = 40;
const int kMaxPasswordLength = 20;
const int kMaxMailLength = 40;
const int kMaxPhoneLength = 15;
const int kPasswordLength = 6;
const quint16 kLastPrivilegedAccount = 3;
const int kActiveStatus = 1;
const int kSwitchedOffStatus = 2;
// A loaded status that the check box cannot show (neither active nor switched off), kept
// on the box until the user changes it, so a save never alters it unasked.
const char kKeptStatus[] = "keptStatus";

// A stored value longer than the cell takes for new input is shown whole, so that a save
// sends it back uncut.
void setLoadedText(QLineEdit* line, const QString& value)
{
    // The limit is raised before the text is set, because QLineEdit cuts text to its limit. An
    // 18-character phone in a 15-character cell raises the limit to 18; a shorter one leaves it at
    // 15.
    line->setMaxLength(qMax(line->maxLength(), value.size()));
    line->setText(value);
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : BatchForm(parent, module)
    , ui(new Ui::Form)
{
    // Comes before the batch setup, which takes the widgets and actions created here; it also
    // connects the on_ slots by object name.
    ui->setupUi(this);
    setEditorTitles(tr("Новые абоненты"), tr("Редактирование абонента"));
    setUpBatch(ui->tableWidget_Result, ui->comboBox_Address, ui->spinBox_Count,
               {ui->action_All, ui->action_AllNext, ui->action_AllNextInc, ui->action_AllPrev, ui->action_AllPrevDec},
               ObjectColumn);
    batch()->setIncrementColumns({ObjectColumn});
    batch()->addLeadingColumnAction(PasswordColumn, ui->action_GeneratePas, 1);
    batch()->addLeadingColumnAction(PasswordColumn, ui->action_AllGeneratePas, 2);
}

Form::~Form()
{
    delete ui;
}

// True for user types 1 to 3; 0 and anything from 4 up are ordinary. It governs the choice of no
// address, the visible columns, the object check in rowObject and the password change flag.
bool Form::isPrivileged() const
{
    return user().userType >= 1 && user().userType <= kLastPrivilegedAccount;
}

bool Form::readParameters(talvix::OpeningParameters* reader)
{
    if (!reader->readId(kCompanyKey, &companyId) || !reader->readId(kAbonentKey, &abonentId)
        || !reader->readId(QStringLiteral("AddressId"), &addressId))
        return false;
    isOne = reader->flag(QStringLiteral("One"));
    return true;
}

bool Form::loadData()
{
    // Kept hidden; loadOne fills it with the organisations. The reset also destroys the box of an
    // earlier load.
    companyList.reset(new QComboBox);
    companyList->setVisible(false);
    ui->frame_Filter->setVisible(!isOne);
    ui->frame_Actions->setVisible(isOne);
    ui->pushButton_Save->setEnabled(false);
    // loadOne appends after the rows it finds, so the table must be empty before it runs.
    vexa::clearTable(ui->tableWidget_Result);
    ui->tableWidget_Result->setContentsMargins(5, 4, 4, 4);
    // For a new subscriber the record stays empty, and loadOne then shows blank fields from it.
    QJsonObject record;
    if (!isNew() && !loadRecord(&record))
        return false;
    // Returns before Save is enabled, so the button stays off in this view.
    if (isOne)
        return loadOne(record);
    if (!loadBatch(record))
        return false;
    ui->pushButton_Save->setEnabled(true);
    vexa::resizeTableToContents(ui->tableWidget_Result);
    return true;
}

bool Form::loadRecord(QJsonObject* record)
{
    transport()->setCommand(QStringLiteral("Get_AbonentsTable"), false);
    transport()->addParamInt64(kCompanyKey, companyId);
    transport()->addParamInt64(QStringLiteral("Id"), abonentId);
    return readFirstRecord(record, tr("Абонент не найден."));
}

bool Form::loadBatch(const QJsonObject& record)
{
    ui->spinBox_Count->setEnabled(false);
    ui->toolButton_OpenFile->setVisible(false);
    ui->label_Info->clear();
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_Address, &error, false))
        return fail(error);
    // The privileged roles may add subscribers bound to no address.
    if (isPrivileged()) {
        // Inserted after the fill and without data, so it stands for no address. It is selected
        // before the opening address is applied, which therefore takes precedence.
        ui->comboBox_Address->insertItem(0, tr("Нет"));
        ui->comboBox_Address->setCurrentIndex(0);
    }
    if (addressId > 0)
        selectData(ui->comboBox_Address, addressId);
    // The opening address has served its purpose in the box. From here the field starts at 0 for a
    // new batch, or takes the record's address, with 0 if the record has none.
    addressId = 0;
    ui->spinBox_Count->setValue(1);
    if (isNew()) {
        ui->spinBox_Count->setEnabled(true);
        ui->toolButton_OpenFile->setVisible(true);
    } else {
        ui->label_Info->setText(tr("Идентификатор абонента в БД: ") + QString::number(abonentId));
        const QLatin1String addressKey("addressId");
        if (record.contains(addressKey))
            addressId = talvix::wholeNumber(record.value(addressKey), 0);
        selectStoredData(ui->comboBox_Address, addressId);
    }
    setHeaders({tr("Объект"), tr("ФИО/Название"), tr("Логин"), tr("Изменить"), tr("Пароль"), tr("E-Mail"),
                tr("Телефон"), tr("Статус")});
    if (!loadObjects())
        return false;
    updateRows();
    if (isNew()) {
        // A new subscriber has no old password to change, and rowObject adds no changePas for it
        // either.
        ui->tableWidget_Result->hideColumn(ChangeColumn);
        return true;
    }
    // Hidden cells are still filled below and read back by rowObject, so a save returns the stored
    // login, mail and phone.
    if (!isPrivileged()) {
        for (int column = LoginColumn; column <= PhoneColumn; ++column)
            ui->tableWidget_Result->hideColumn(column);
    }
    fillRecordRow(record);
    return true;
}

void Form::fillRecordRow(const QJsonObject& record)
{
    selectData(cell<QComboBox>(0, ObjectColumn), talvix::wholeNumber(record.value(QLatin1String("objectId")), 0));
    setLoadedText(cell<QLineEdit>(0, NameColumn), recordText(record, QLatin1String("name")));
    setLoadedText(cell<QLineEdit>(0, LoginColumn), recordText(record, QLatin1String("login")));
    // No password is taken from the record, and while the box stays unticked changePas goes out as
    // false.
    cell<QCheckBox>(0, ChangeColumn)->setChecked(false);
    cell<QLineEdit>(0, PasswordColumn)->clear();
    setLoadedText(cell<QLineEdit>(0, MailColumn), recordText(record, QLatin1String("mail")));
    setLoadedText(cell<QLineEdit>(0, PhoneColumn), recordText(record, QLatin1String("phone")));
    const qint64 status = talvix::wholeNumber(record.value(QLatin1String("status")), kActiveStatus);
    auto* active = cell<QCheckBox>(0, StatusColumn);
    // setChecked has to precede setProperty: appendRow leaves the box ticked, so unticking it
    // fires toggled, whose handler clears the kept status. A status of 1 ticks the box, 2 unticks
    // it, and 5 unticks it and is kept as 5.
    active->setChecked(status == kActiveStatus);
    if (status != kActiveStatus && status != kSwitchedOffStatus)
        active->setProperty(kKeptStatus, status);
}

bool Form::loadOne(const QJsonObject& record)
{
    ui->lineEdit_Fio->setText(recordText(record, QLatin1String("name")));
    ui->lineEdit_Login->setText(recordText(record, QLatin1String("login")));
    ui->lineEdit_Mail->setText(recordText(record, QLatin1String("mail")));
    ui->checkBox_Mail->setChecked(!ui->lineEdit_Mail->text().isEmpty());
    ui->lineEdit_Phone->setText(recordText(record, QLatin1String("phone")));
    ui->checkBox_Phone->setChecked(!ui->lineEdit_Phone->text().isEmpty());
    // A missing status falls back to active, so the box starts ticked for a new subscriber.
    ui->checkBox_Status->setChecked(talvix::wholeNumber(record.value(QLatin1String("status")), kActiveStatus)
                                    == kActiveStatus);
    if (isNew()) {
        ui->checkBox_Password->setText(tr("Пароль:"));
        ui->checkBox_Password->setCheckable(false);
        ui->spinBox_AdrCount->setValue(0);
    }
    setHeaders({tr("Организация"), tr("Адрес"), tr("Объект")});
    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), companyList.get(), &error))
        return fail(error);
    if (isNew())
        return true;
    transport()->setCommand(QStringLiteral("Get_AbonentObjectsList"), false);
    transport()->addParamInt64(kAbonentKey, abonentId);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    QTableWidget* table = ui->tableWidget_Result;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    for (const QJsonValue& value : transport()->replyData()) {
        const QJsonObject place = value.toObject();
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, talvix::newListCell(recordText(place, QLatin1String("company")), row, left));
        table->setItem(row, 1, talvix::newListCell(recordText(place, QLatin1String("address")), row, left));
        table->setItem(row, 2, talvix::newListCell(recordText(place, QLatin1String("obj")), row, left));
    }
    vexa::resizeTableToContents(table);
    return true;
}

bool Form::loadObjects()
{
    return loadObjectsOf(ui->comboBox_Address, &catalogue, companyId, &addressId, tr("-не определено-"));
}

// Builds the widgets of one row. The cell calls elsewhere rely on their types: a combo box for the
// object, check boxes for the change and status columns, line edits for the rest.
void Form::appendRow(int row)
{
    placeCell(row, ObjectColumn, newObjectBox());

    const auto addLine = [this, row](int column, int maxLength, const QString& placeholder) {
        auto* line = new QLineEdit;
        line->setMaxLength(maxLength);
        line->setPlaceholderText(placeholder);
        placeCell(row, column, line);
    };
    addLine(NameColumn, kMaxNameLength, tr("ФИО"));
    addLine(LoginColumn, kMaxLoginLength, tr("Логин"));
    placeCell(row, ChangeColumn, new QCheckBox(tr("Пароль")));
    addLine(PasswordColumn, kMaxPasswordLength, tr("Пароль"));
    addLine(MailColumn, kMaxMailLength, tr("Mail"));
    addLine(PhoneColumn, kMaxPhoneLength, tr("Телефон"));

    auto* status = new QCheckBox(tr("Действующий"));
    status->setChecked(true);
    // An invalid QVariant removes the property, so after the user's first click rowObject goes by
    // the tick alone: a kept 5 becomes 1, and 2 after another click.
    connect(status, &QCheckBox::toggled, status, [status] { status->setProperty(kKeptStatus, QVariant()); });
    placeCell(row, StatusColumn, status);
}

void Form::on_toolButton_OpenFile_clicked()
{
    QString path;
    QStringList lines;
    if (!readListFile(tr("Открыть файл со списком абонентов"), tr("Файлы списков абонентов (*.txt);;Все файлы (*)"),
                      &path, &lines))
        return;
    // Unreadable lines are dropped before the rows are made, so row numbers follow the records and
    // not the lines. Of 10 lines with one bad, 9 records remain, and allRead is false.
    QVector<talvix::AbonentListLine> records;
    for (const QString& line : lines) {
        talvix::AbonentListLine record;
        if (talvix::parseAbonentListLine(line, &record))
            records.append(record);
    }
    const bool allRead = records.size() == lines.size();
    // Only the name, login and password come from the file. The lambda holds records by reference,
    // so it must not outlive this call.
    const bool replaced = replaceRows(path, tr("Загрузка списка абонентов"), records.size(), [this, &records](int row) {
        const talvix::AbonentListLine& record = records.at(row);
        cell<QLineEdit>(row, NameColumn)->setText(record.name);
        cell<QLineEdit>(row, LoginColumn)->setText(record.login);
        cell<QLineEdit>(row, PasswordColumn)->setText(record.password);
    });
    if (!replaced)
        return;
    ui->label_Info->setText(path);
    if (allRead)
        vexa::showInformation(tr("Список абонентов загружен из файла."), messageParent());
    else
        vexa::showError(tr("Не удалось прочитать некоторые строки из файла\n") + path, messageParent());
}

void Form::on_action_GeneratePas_triggered()
{
    int row = 0;
    int column = 0;
    // Acts only when menuCell yields a cell, and then on that cell's row alone.
    if (batch()->menuCell(&row, &column))
        generatePasswords(row, row);
}

void Form::on_action_AllGeneratePas_triggered()
{
    int row = 0;
    int column = 0;
    // The cell's position is not used here, only the fact that there is one. An empty table would
    // give the range 0 to -1, which generatePasswords passes over.
    if (batch()->menuCell(&row, &column))
        generatePasswords(0, ui->tableWidget_Result->rowCount() - 1);
}

// Both bounds are inclusive. Each row gets its own random password of 6 characters, and a row
// without a password cell is skipped.
void Form::generatePasswords(int first, int last)
{
    whileLoading([this, first, last] {
        for (int row = first; row <= last; ++row) {
            if (auto* password = cell<QLineEdit>(row, PasswordColumn))
                password->setText(vexa::randomPassword(kPasswordLength, false));
        }
    });
}

bool Form::rowObject(int row, QJsonObject* abonent)
{
    const QVariant object = cell<QComboBox>(row, ObjectColumn)->currentData();
    // An entry without data counts as object 0, which only the privileged roles may save.
    const qint64 objectId = object.isNull() ? 0 : object.toLongLong();
    if (!isPrivileged() && objectId <= 0)
        return fail(tr("Не указан объект в строке ") + QString::number(row + 1));
    const QString name = cell<QLineEdit>(row, NameColumn)->text().trimmed();
    if (name.isEmpty())
        return fail(tr("Не указаны ФИО/Название в строке ") + QString::number(row + 1));
    const auto* active = cell<QCheckBox>(row, StatusColumn);
    // Valid only while a loaded status that the box cannot show is untouched; it is then sent in
    // place of the tick.
    const QVariant kept = active->property(kKeptStatus);
    *abonent = QJsonObject{
        {QStringLiteral("objectId"), objectId},
        {QStringLiteral("name"), name},
        {QStringLiteral("login"), cell<QLineEdit>(row, LoginColumn)->text().trimmed()},
        {QStringLiteral("pas"), cell<QLineEdit>(row, PasswordColumn)->text().trimmed()},
        {QStringLiteral("mail"), cell<QLineEdit>(row, MailColumn)->text().trimmed()},
        {QStringLiteral("phone"), cell<QLineEdit>(row, PhoneColumn)->text().trimmed()},
        {QStringLiteral("status"),
         kept.isValid() ? kept.toLongLong() : (active->isChecked() ? kActiveStatus : kSwitchedOffStatus)},
    };
    if (!isNew()) {
        // Only the privileged roles change a password; for the others the box is hidden.
        abonent->insert(QStringLiteral("changePas"), isPrivileged() && cell<QCheckBox>(row, ChangeColumn)->isChecked());
    }
    return true;
}

void Form::on_pushButton_Save_clicked()
{
    // The one-subscriber view has no batch cells to save.
    if (isOne)
        return;
    BatchSave save;
    save.question = isNew() ? tr("Добавить новых абонентов в базу данных?") : tr("Сохранить изменения для абонента?");
    save.busyText = isNew() ? tr("Добавление новых абонентов в БД...") : tr("Сохранение данных абонента в БД...");
    // An update names the subscriber AbonentId, while loadRecord asks for the same id as Id. New
    // subscribers have no id yet, so the key is empty and the value 0.
    save.fields = isNew() ? saveFields(QStringLiteral("Add_Abonents"), QString(), 0, companyId)
                          : saveFields(QStringLiteral("Upd_Abonent"), QString(kAbonentKey), abonentId, companyId);
    save.exportQuestion = tr("Сохранить список абонентов в файл?");
    save.exportTitle = tr("Абоненты");
    saveBatch(save);
}

} // namespace plug_consumeredit
