/*
 * Fills the address editor, sends its contents to the server as one add or update command and
 * completes the address text from the suggestion service. isNew() decides the course of a save: a
 * new address is added first and its flats second, under the id the server answered. If the flats
 * fail, the editor turns into one for the address just added. The requests share one transport, so
 * each sets its command before its parameters, and the id in a reply is taken before the next
 * request starts.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "frame/ObjectSeries.h"
#include "frame/OpeningParameters.h"
#include "gui/GuiHelpers.h"
#include "reply/JsonNumbers.h"
#include "tasks/TaskFile.h"

#include <QCursor>
#include <QDateTime>
#include <QJsonArray>
#include <QMenu>
#include <QPointer>

namespace plug_addressedit {

namespace {

const char kScript[] = "client.cgi";
const QLatin1String kCompanyKey("CompanyId");
const QLatin1String kAddressKey("AddressId");
const QLatin1String kValueKey("value");
const QLatin1String kDataKey("data");
// Counted on the text as typed, outer spaces included: four characters leave the search button
// off, five turn it on.
const int kMinSearchLength = 5;
const QLatin1String kAmpersands("&&");
// The flats a new address may get at once.
const int kResidentialPremises = 3;

// Words of the service's suggestions that are written with a dot.
const QStringList kAbbreviations{"аобл", "респ", "вл",  "г",  "д",    "двлд", "днп", "дор",   "дп",  "жт",
                                 "им",   "к",    "кв",  "км", "комн", "кп",   "лпх", "м",     "мкр", "наб",
                                 "нп",   "обл",  "оф",  "п",  "пгт",  "пер",  "пл",  "платф", "рзд", "рп",
                                 "с",    "сл",   "снт", "ст", "стр",  "тер",  "туп", "ул",    "х",   "ш"};

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : EditorForm(parent, module)
    , ui(new Ui::Form)
{
    // setupUi also connects the on_widget_signal slots by object name, so a slot renamed on its
    // own still compiles but is no longer called.
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

// The base opening runs first because loadData fills keyLossText. The message is shown whether or
// not the editor opened, and it does not change the result.
bool Form::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& newUser,
                const CompanyInfo& newCompany, const QJsonObject& parameters)
{
    const bool opened = EditorForm::init(coreModules, newUser, newCompany, parameters);
    if (!keyLossText.isEmpty())
        vexa::showError(keyLossText, messageParent());
    return opened;
}

// The organisation is read for a new address too. If it does not read, the address id is not
// looked at.
bool Form::readParameters(talvix::OpeningParameters* reader)
{
    return reader->readId(kCompanyKey, &companyId) && reader->readId(kAddressKey, &addressId);
}

bool Form::loadData()
{
    // The editor works without the suggestions; the key's loss is said once, as it leaves the
    // file, by init after the busy text.
    if (!suggestions.load(session()->profileDir() + talvix::ProfileFiles::settingsFile, session()->profilesDir()))
        keyLossText = tr("Ключ службы подсказок не удалось сохранить в защищённом виде, он удалён из файла "
                         "настроек.\n")
                      + suggestions.lastError();
    // Must come before readAddress: setting a text there fires textChanged, which turns Save on
    // for a stored address. A new one has to wait for typing.
    ui->pushButton_Save->setEnabled(false);
    // offsetFromUtc gives seconds and the box holds minutes: UTC+3 is 10800 / 60 = 180. For a
    // stored address readAddress puts the record's shift in its place.
    ui->spinBox_TimeShift->setValue(QDateTime::currentDateTime().offsetFromUtc() / 60);
    if (!isNew()) {
        ui->groupBox_Obj->setChecked(false);
        ui->groupBox_Obj->hide();
        if (!readAddress())
            return false;
    }
    // toggled fires only when a box changes, so the fields whose boxes kept their state are
    // matched to them here.
    enableOptionalEdits();
    if (!fillCompanies())
        return false;
    // textChanged does not fire while the text stays empty, so the button's first state is set by
    // hand.
    ui->toolButton_SearchFias->setEnabled(ui->lineEdit_Address->text().size() >= kMinSearchLength);
    return true;
}

bool Form::readAddress()
{
    transport()->setCommand(QStringLiteral("Get_AddressTable"), false);
    transport()->addParamInt64(kAddressKey, addressId);
    transport()->addParamInt64(kCompanyKey, companyId);
    QJsonObject record;
    if (!readFirstRecord(&record, tr("Адрес не найден в БД.")))
        return false;
    ui->lineEdit_Address->setText(recordText(record, QLatin1String("name")));
    // A record without a time shift gives 0, not the local shift set by loadData.
    ui->spinBox_TimeShift->setValue(int(talvix::wholeNumber(record.value(QLatin1String("timeShift")), 0)));
    const QJsonObject extra = record.value(kDataKey).toObject();
    // An empty value unticks its box, so a field that came empty is not sent on the next save
    // unless the user ticks it.
    for (const OptionalField& field : optionalFields()) {
        const QString value = recordText(field.inData ? extra : record, field.replyKey);
        field.edit->setText(value);
        field.check->setChecked(!value.isEmpty());
    }
    return true;
}

// Reading, enabling and saving all walk this list, so a field added here takes part in each of
// them; its toggled slot has to be written separately. Fias alone is looked up in the reply's data
// object, but in a request it goes beside the others.
QList<Form::OptionalField> Form::optionalFields() const
{
    return {{ui->checkBox_PostIndex, ui->lineEdit_PostIndex, QLatin1String("postIndex"), QLatin1String("PostIndex")},
            {ui->checkBox_Lat, ui->lineEdit_Lat, QLatin1String("coordLat"), QLatin1String("CoordLat")},
            {ui->checkBox_Long, ui->lineEdit_Long, QLatin1String("coordLong"), QLatin1String("CoordLong")},
            {ui->checkBox_Note, ui->lineEdit_Note, QLatin1String("note"), QLatin1String("Note")},
            {ui->checkBox_Fias, ui->lineEdit_Fias, QLatin1String("fias"), QLatin1String("Fias"), true}};
}

bool Form::fillCompanies()
{
    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_Company, &error))
        return fail(error);
    for (int index = 0; index < ui->comboBox_Company->count(); ++index) {
        bool ok = false;
        // The ok test matters when companyId is 0: entry data that is not a number also converts
        // to 0 and would otherwise match. If no entry matches, the current choice stays as it was.
        if (ui->comboBox_Company->itemData(index).toLongLong(&ok) == companyId && ok) {
            ui->comboBox_Company->setCurrentIndex(index);
            break;
        }
    }
    // An edited address keeps the organisation it was opened with: the box is not sent.
    ui->comboBox_Company->setEnabled(isNew());
    return true;
}

void Form::enableOptionalEdits()
{
    for (const OptionalField& field : optionalFields())
        field.edit->setEnabled(field.check->isChecked());
}

void Form::updateSaveButton()
{
    // Trimmed, unlike the length test for the search: an address of spaces alone keeps Save off.
    ui->pushButton_Save->setEnabled(!ui->lineEdit_Address->text().trimmed().isEmpty());
}

void Form::on_pushButton_Cancel_clicked()
{
    close();
}

void Form::on_checkBox_PostIndex_toggled(bool checked)
{
    ui->lineEdit_PostIndex->setEnabled(checked);
}

void Form::on_checkBox_Lat_toggled(bool checked)
{
    ui->lineEdit_Lat->setEnabled(checked);
}

void Form::on_checkBox_Long_toggled(bool checked)
{
    ui->lineEdit_Long->setEnabled(checked);
}

void Form::on_checkBox_Note_toggled(bool checked)
{
    ui->lineEdit_Note->setEnabled(checked);
}

void Form::on_checkBox_Fias_toggled(bool checked)
{
    ui->lineEdit_Fias->setEnabled(checked);
}

// Runs on setText from the code as well as on typing, so a loaded record or a chosen suggestion
// updates both buttons.
void Form::on_lineEdit_Address_textChanged(const QString& text)
{
    ui->toolButton_SearchFias->setEnabled(text.size() >= kMinSearchLength);
    updateSaveButton();
}

// False when the box has no current entry or its data is not a number; the id is then set to 0 and
// must not be used.
bool Form::readChosenCompany(qint64* id) const
{
    bool ok = false;
    *id = ui->comboBox_Company->currentData().toLongLong(&ok);
    return ok;
}

// An update takes both ids from the members and ignores the argument, which
// on_pushButton_Save_clicked leaves at 0 for an edited address.
void Form::addAddressParameters(qint64 chosenCompanyId)
{
    if (isNew()) {
        transport()->setCommand(QStringLiteral("Add_Address"), false);
        transport()->addParamInt64(kCompanyKey, chosenCompanyId);
    } else {
        transport()->setCommand(QStringLiteral("Upd_Address"), false);
        transport()->addParamInt64(kAddressKey, addressId);
        transport()->addParamInt64(kCompanyKey, companyId);
    }
    transport()->addParamString(QStringLiteral("Name"), ui->lineEdit_Address->text().trimmed());
    transport()->addParamInt(QStringLiteral("TimeShift"), ui->spinBox_TimeShift->value());
    // A ticked field that holds only spaces is left out just as an unticked one is; no empty text
    // is sent.
    for (const OptionalField& field : optionalFields()) {
        const QString value = field.edit->text().trimmed();
        if (field.check->isChecked() && !value.isEmpty())
            transport()->addParamString(field.requestKey, value);
    }
}

// The second request of a save, made once the address itself is stored. The id is checked as a
// number for keepAddedAddress, while the request carries the server's text unchanged. Every false
// return has already shown its message.
bool Form::addObjects(const QString& newId, qint64 chosenCompanyId, talvix::BusyGuard* busy)
{
    qint64 id = 0;
    if (!talvix::readIdentifier(QJsonValue(newId), &id)) {
        // Without the new address's id no object can be added to it, and the address itself
        // is saved: say so and close, as a retry would add it twice.
        refuseSave(busy, tr("Адрес добавлен, но сервер не вернул его идентификатор: объекты не добавлены."), nullptr);
        close();
        return false;
    }
    transport()->setCommand(QStringLiteral("Add_Object"), false);
    transport()->addParamString(kAddressKey, newId);
    transport()->addParamInt64(kCompanyKey, chosenCompanyId);
    transport()->addParamInt(QStringLiteral("ObjType"), kResidentialPremises);
    talvix::addObjectSeries(transport(), ui->spinBox_NewCount->value(), ui->spinBox_NewStartNum->value(),
                            ui->lineEdit_NewPrefix->text());
    if (transport()->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript)))
        return true;
    // The editor is switched before the message appears, so a save pressed after it goes out as
    // Upd_Address.
    keepAddedAddress(id, chosenCompanyId);
    refuseSave(busy,
               transport()->errorString() + QLatin1Char('\n')
                   + tr("Адрес добавлен в БД (идентификатор %1), объекты не добавлены. "
                        "Редактор переключен на изменение этого адреса.")
                         .arg(newId),
               nullptr);
    return false;
}

void Form::keepAddedAddress(qint64 id, qint64 chosenCompanyId)
{
    // The address is on the server now: a second save must change it, never add it again.
    setNew(false);
    // addAddressParameters reads these two for an update, so they have to name the address just
    // added rather than what the editor was opened with.
    addressId = id;
    companyId = chosenCompanyId;
    // Objects are added only along with a new address, so after the switch this editor offers them
    // no more.
    ui->groupBox_Obj->setChecked(false);
    ui->groupBox_Obj->hide();
    ui->comboBox_Company->setEnabled(false);
}

// Takes the busy text down before the message is shown. It does not end the save: the caller has
// to return after it.
void Form::refuseSave(talvix::BusyGuard* busy, const QString& error, QWidget* parent)
{
    setLastError(error);
    busy->hide();
    vexa::showError(error, parent);
}

void Form::on_pushButton_Save_clicked()
{
    if (!vexa::showConfirmation(isNew() ? tr("Добавить новый адрес в базу данных?")
                                        : tr("Сохранить изменения для адреса?"),
                                messageParent()))
        return;
    talvix::BusyGuard busy(session(),
                           isNew() ? tr("Добавление нового адреса в БД...") : tr("Сохранение данных адреса в БД..."));
    qint64 chosenCompanyId = 0;
    // Checked before a command is set, so a refusal sends nothing. An edited address skips this
    // and keeps its own organisation.
    if (isNew() && !readChosenCompany(&chosenCompanyId))
        return refuseSave(&busy, tr("Организация указана неверно."), messageParent());
    if (ui->lineEdit_Address->text().trimmed().isEmpty())
        return refuseSave(&busy, tr("Не указан адрес."), nullptr);
    addAddressParameters(chosenCompanyId);
    if (!transport()->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript)))
        return refuseSave(&busy, transport()->errorString(), nullptr);
    QString doneText = tr("Данные успешно сохранены. Обновите таблицу.");
    if (isNew()) {
        // Taken before addObjects, which starts another request on the same transport.
        const QString newId = transport()->replyId();
        // On false the user has already been told and the editor is either closed or switched to
        // editing, so the success text must not follow.
        if (ui->groupBox_Obj->isChecked() && !addObjects(newId, chosenCompanyId, &busy))
            return;
        if (!newId.isEmpty())
            doneText += tr("\nПоследний идентификатор адреса: ") + newId;
    }
    busy.hide();
    vexa::showInformation(doneText, messageParent());
    close();
}

// Compares whole words between spaces, case included: "д 5 к 2" gives "д. 5 к. 2", while "ул," and
// "г." match no entry and stay as they are. Runs of spaces shrink to one.
QString Form::addAbbreviationDots(const QString& text) const
{
    QString result;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        result += word;
        if (kAbbreviations.contains(word))
            result += QLatin1Char('.');
        result += QLatin1Char(' ');
    }
    // The loop puts a space after each word; this drops the last one.
    return result.trimmed();
}

void Form::on_toolButton_SearchFias_clicked()
{
    QJsonArray found;
    const QPointer<Form> alive(this);
    const bool asked = suggestions.ask(ui->lineEdit_Address->text(), suggestTimeout, &found);
    // The user may close the tab while the service is asked; the editor is gone then.
    if (!alive)
        return;
    auto* menu = new QMenu;
    QList<QAction*> entries;
    if (!asked) {
        entries << menu->addAction(tr("-Ошибка поиска-"));
    } else if (found.isEmpty()) {
        entries << menu->addAction(tr("-Ничего не найдено-"));
    } else {
        for (const QJsonValue& suggestion : qAsConst(found)) {
            QJsonObject entry = suggestion.toObject();
            // The dotted text replaces the service's value in the entry's own data, so a choice
            // puts the same dotted address into the field, without the doubled ampersands of the
            // menu label.
            entry.insert(kValueKey, addAbbreviationDots(entry.value(kValueKey).toString()));
            // A menu takes "&" for a shortcut mark; the address is shown as it is.
            QAction* action = menu->addAction(entry.value(kValueKey).toString().replace(QLatin1Char('&'), kAmpersands));
            action->setData(entry);
            entries << action;
        }
    }
    for (QAction* entry : qAsConst(entries))
        connect(entry, &QAction::triggered, this, &Form::on_menuTriggered);
    // The menu has no parent and popup does not wait, so it has to delete itself. deleteLater
    // leaves that to the event loop, so the actions still exist when on_menuTriggered asks for its
    // sender.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}

void Form::on_menuTriggered(bool)
{
    // The chosen action is known only through sender(), so a direct call finds none and does
    // nothing.
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    ui->lineEdit_Address->setText(entry->text());
    if (!entry->data().isValid())
        return;
    const QJsonObject chosen = entry->data().toJsonObject();
    ui->lineEdit_Address->setText(chosen.value(kValueKey).toString());
    const QJsonValue fias = chosen.value(kDataKey).toObject().value(QLatin1String("house_fias_id"));
    // A suggestion without a house id empties the field and the next line unticks its box, so the
    // code of an earlier choice does not stay with the new address.
    ui->lineEdit_Fias->setText(fias.isUndefined() || fias.isNull() ? QString() : fias.toVariant().toString());
    ui->checkBox_Fias->setChecked(!ui->lineEdit_Fias->text().isEmpty());
}

} // namespace plug_addressedit
