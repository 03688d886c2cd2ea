/*
 * Drives a form that asks the server for one address's readings over a period and shows them in a
 * table. setUpReadings must come first, since it finds the widgets and creates the period choice
 * that the other steps use. The update is split into steps, from checking the address and the
 * period through the request to filling the table, and each reports failure through fail. Changes
 * by the user are saved and answered with the update hint, and a chosen device row leads to the
 * meter readings module.
 */
#include "AddressReadingsForm.h"

#include "frame/CancellableBuild.h"
#include "frame/Fillers.h"

#include "gui/GuiHelpers.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace talvix {

namespace {

const char kScript[] = "client.cgi";
const char kCommand[] = "Get_PeriodValues";
const char kMeterReadingsModule[] = "plug_meterreadings";
// A free period reaches at most this many days past its start.
const qint64 kMaxPeriodDays = 365;

// A widget of the designer form, by its standard name.
template <typename Widget> Widget* named(const QWidget* form, const char* name)
{
    // A missing name stops a debug build here; in a release build the assertion is gone and the
    // result is null.
    auto* widget = form->findChild<Widget*>(QLatin1String(name));
    Q_ASSERT_X(widget, "AddressReadingsForm", name);
    return widget;
}

} // namespace

AddressReadingsForm::AddressReadingsForm(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
{
}

AddressReadingsForm::~AddressReadingsForm() = default;

void AddressReadingsForm::setUpReadings()
{
    w.company = named<QComboBox>(this, "comboBox_FilterCompany");
    w.address = named<QComboBox>(this, "comboBox_FilterAddress");
    w.resource = named<QComboBox>(this, "comboBox_FilterRes");
    w.objectType = named<QComboBox>(this, "comboBox_FilterObjType");
    w.transKoef = named<QCheckBox>(this, "checkBox_TransKoef");
    w.start = named<QDateEdit>(this, "dateEdit");
    w.end = named<QDateEdit>(this, "dateEdit_End");
    w.table = named<QTableWidget>(this, controls::kResultTable);
    w.count = named<QLabel>(this, controls::kCountLabel);
    w.showMeter = named<QToolButton>(this, "toolButton_NavShowDev");
    period = std::make_unique<PeriodChoice>(PeriodChoice::Widgets{
        named<QRadioButton>(this, "radioButton_Year"), named<QRadioButton>(this, "radioButton_Month"),
        named<QRadioButton>(this, "radioButton_Day"), named<QRadioButton>(this, "radioButton_Period"), w.start, w.end,
        named<QWidget>(this, "label_Defis")});
    setUpdateBusyText(tr("Запрос таблицы показаний приборов учета..."));
    enableCopyKeys();
}

bool AddressReadingsForm::initReadings(const QList<QAbstractButton*>& ownChoices)
{
    w.address->clear();
    w.resource->clear();
    vexa::clearTable(w.table);
    w.showMeter->setVisible(session()->moduleExists(QLatin1String(kMeterReadingsModule)));
    // Today is the starting value; restoreDate below may replace it.
    w.start->setDate(QDate::currentDate());

    QString error;
    if (!fillResourceCombo(w.resource, &error, true))
        return fail(error);
    bindFilter(w.resource);
    fillObjectTypeFilterCombo(w.objectType);
    bindFilter(w.objectType);
    const QList<QAbstractButton*> choices = period->buttons() << w.transKoef << ownChoices;
    for (QAbstractButton* button : choices)
        restoreChecked(button);
    for (QDateEdit* edit : {w.start, w.end})
        restoreDate(edit);
    // Follows the restoring of buttons and dates, so that the date edits match the restored kind
    // of period.
    period->updateDateEdits();
    return bindOrganisationFilters(w.company, w.address);
}

bool AddressReadingsForm::checkAddress()
{
    return w.address->count() > 0 || fail(tr("Не указан адрес."));
}

bool AddressReadingsForm::readPeriod(QDate* start, QDate* end)
{
    period->readDates(start, end, true);
    // Only the free period is limited. From 2021-01-01 to 2022-01-01 is 365 days and passes; one
    // day more is refused.
    if (period->kind() == PeriodKind::Period && start->daysTo(*end) > kMaxPeriodDays)
        return fail(tr("Слишком большой период выборки."));
    return true;
}

bool AddressReadingsForm::requestPeriodValues(const QDate& start, const QDate& end)
{
    base_transport::Interface* transport = this->transport();
    transport->setCommand(QLatin1String(kCommand), true);
    addLeadingFields(transport);
    period->addRequestFields(transport, start, end);
    const QVariant address = w.address->currentData();
    // An entry without data has no id to send, and toLongLong would turn it into 0, so the request
    // stops here.
    if (address.isNull())
        return fail(tr("Не удалось определить параметры адреса."));
    transport->addParamInt64(QStringLiteral("AddressId"), address.toLongLong());
    // An entry without data means no choice: the field is left out rather than sent as 0. The
    // object type below works alike.
    if (!w.resource->currentData().isNull())
        transport->addParamInt(QStringLiteral("ResCode"), w.resource->currentData().toInt());
    if (!w.objectType->currentData().isNull())
        transport->addParamInt(QStringLiteral("ObjType"), w.objectType->currentData().toInt());
    if (w.transKoef->isChecked())
        transport->addParamInt(QStringLiteral("TransKoef"), 1);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    return true;
}

bool AddressReadingsForm::fillReadings(const QJsonArray& periodValues, ReadingsFill::Options options,
                                       const CancellableBuild& build)
{
    QDate start;
    QDate end;
    period->readDates(&start, &end, true);
    options.sumMode = isSumMode();
    // build is captured by reference; the callback is held by this call's own options and fill
    // objects, which end before build does.
    options.keepGoing = [&build] { return build.keepGoing(); };
    ReadingsFill fill(w.table, periodLabels(period->kind(), start, end), options);
    // A cancelled build and bad data both make fill return false; build.cancelled() picks the
    // message.
    if (!fill.fill(periodValues))
        return fail(build.cancelled() ? tr("Построение таблицы отменено.") : tr("Неверная структура данных"));
    w.count->setText(tr("Всего приборов учета: ") + QString::number(fill.deviceCount()));
    return true;
}

bool AddressReadingsForm::isSumMode() const
{
    const QVariant objectType = w.objectType->currentData();
    // True for a chosen resource with the residential type or no type chosen; without a resource
    // it is false whatever the type.
    return !w.resource->currentData().isNull() && (objectType.isNull() || objectType.toInt() == kResidentialObjectType);
}

QString AddressReadingsForm::exportHeader() const
{
    return tr("Организация: ") + w.company->currentText() + QLatin1Char('\n') + tr("Адрес: ") + w.address->currentText()
           + QLatin1Char('\n') + tr("Ресурс: ") + w.resource->currentText() + QLatin1Char('\n') + period->shownPeriod();
}

void AddressReadingsForm::periodToggled(QWidget* button, bool checked)
{
    // Values set while the form initialises must not be saved again or raise the hint.
    if (isInitialising())
        return;
    saveChoice(button, checked);
    period->updateDateEdits();
    showUpdateHint();
}

void AddressReadingsForm::choiceChanged(QWidget* widget, const QVariant& value)
{
    if (isInitialising())
        return;
    saveChoice(widget, value);
    showUpdateHint();
}

qint64 AddressReadingsForm::companyId() const
{
    // 0 stands for no chosen organisation.
    return w.company->currentIndex() < 0 ? 0 : w.company->currentData().toLongLong();
}

bool AddressReadingsForm::deviceRowChosen() const
{
    // Qt reports -1 for the row or column when no cell is current; column 0 is refused as well.
    if (w.table->rowCount() < 1 || w.table->currentRow() < 0 || w.table->currentColumn() < 1)
        return false;
    const QTableWidgetItem* device = w.table->item(w.table->currentRow(), ReadingsTable::DeviceIdColumn);
    // The id cell decides: a row where it is missing or empty is not a device row.
    return device && !device->text().isEmpty();
}

qint64 AddressReadingsForm::chosenDevice()
{
    // Having no device row current is an ordinary case and gives 0 without a message; an id that
    // does not read as a positive number is an error shown to the user.
    if (!deviceRowChosen()) {
        w.showMeter->setEnabled(false);
        return 0;
    }
    const qint64 id = vexa::strToInt64(w.table->item(w.table->currentRow(), ReadingsTable::DeviceIdColumn)->text(), -1);
    if (id < 1) {
        vexa::showError(tr("Не найден идентификатор устройства."), messageParent());
        w.showMeter->setEnabled(false);
        return 0;
    }
    return id;
}

void AddressReadingsForm::openMeterReadings(qint64 device, QJsonObject fields)
{
    const QJsonObject periodFields = period->navigationFields();
    // insert replaces an existing key, so the period fields override the Form's, and the three set
    // after them override both.
    for (auto field = periodFields.begin(); field != periodFields.end(); ++field)
        fields.insert(field.key(), field.value());
    fields.insert(QStringLiteral("DeviceId"), device);
    fields.insert(QStringLiteral("CompanyId"), companyId());
    fields.insert(QStringLiteral("TransKoef"), w.transKoef->isChecked());
    session()->callModule(QLatin1String(kMeterReadingsModule), fields);
}

} // namespace talvix
