#pragma once

#include "frame/FormFrame.h"
#include "frame/PeriodChoice.h"
#include "frame/ReadingsFill.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QLabel;
class QTableWidget;
class QToolButton;

namespace talvix {

class CancellableBuild;

// The frame of the address readings Forms (the readings table and the administrators' raw
// readings): their organisation, address, resource and object type filters, the period and
// the transformation ratio box, the "Get_PeriodValues" request made of them, the table's
// fill and export header, and the way from a device's row to its own readings
// ("plug_meterreadings"). The Form gives the fields its request starts with.
class AddressReadingsForm : public FormFrame
{
    Q_OBJECT

public:
    AddressReadingsForm(QWidget* parent, module::Interface* module);
    ~AddressReadingsForm() override;

protected:
    // From the Form's constructor, once its designer form is set up with the standard
    // names: comboBox_FilterCompany, comboBox_FilterAddress, comboBox_FilterRes,
    // comboBox_FilterObjType, checkBox_TransKoef, the period's radioButton_Year,
    // radioButton_Month, radioButton_Day, radioButton_Period, dateEdit, label_Defis and
    // dateEdit_End, tableWidget_Result, label_ActCount and toolButton_NavShowDev (the way to
    // the current device's own readings).
    void setUpReadings();
    // The common part of initInterface: empties the lists, shows the way to one meter's
    // readings where that module is installed, fills and binds the resource and object type
    // filters, restores the period, the ratio box, the Form's own check boxes and the dates,
    // then binds the organisation filters.
    bool initReadings(const QList<QAbstractButton*>& ownChoices);
    // "Не указан адрес." while the organisation has no address.
    bool checkAddress();
    // The chosen dates, a backwards free period put in order; a free period longer than a
    // year is refused.
    bool readPeriod(QDate* start, QDate* end);
    // Sends "Get_PeriodValues": the Form's leading fields, the period, the address and the
    // chosen filters.
    bool requestPeriodValues(const QDate& start, const QDate& end);
    // What the request starts with: the organisation, as this view sends it.
    virtual void addLeadingFields(base_transport::Interface* transport) const = 0;
    // Fills the table from the reply with the period's labels and, for one resource, the
    // residential sum row, while the build goes on; then the device count.
    bool fillReadings(const QJsonArray& periodValues, ReadingsFill::Options options, const CancellableBuild& build);
    QString exportHeader() const override;

    // A user's change of a period button or of another choice: saved, then the hint.
    void periodToggled(QWidget* button, bool checked);
    void choiceChanged(QWidget* widget, const QVariant& value);

    qint64 companyId() const;
    // A device row is current, outside the first column.
    bool deviceRowChosen() const;
    // The current row's device id; 0, with the way to it turned off, when there is none.
    qint64 chosenDevice();
    // Opens the device's own readings over the chosen period, with the Form's fields.
    void openMeterReadings(qint64 device, QJsonObject fields);

private:
    struct Widgets
    {
        QComboBox* company = nullptr;
        QComboBox* address = nullptr;
        QComboBox* resource = nullptr;
        QComboBox* objectType = nullptr;
        QCheckBox* transKoef = nullptr;
        QDateEdit* start = nullptr;
        QDateEdit* end = nullptr;
        QTableWidget* table = nullptr;
        QLabel* count = nullptr;
        QToolButton* showMeter = nullptr;
    };

    bool isSumMode() const;

    Widgets w;
    std::unique_ptr<PeriodChoice> period;
};

} // namespace talvix
