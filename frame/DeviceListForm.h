#pragma once

#include "frame/FormFrame.h"

namespace talvix {

// The frame of the device lists of one address of one organisation (the meters, the LoRa
// meters): the refresh's busy text "Запрос таблицы устройств..." with its error after it,
// the copy keys, the organisation and address filters comboBox_FilterCompany and
// comboBox_FilterAddress, and the export header naming both.
class DeviceListForm : public FormFrame
{
    Q_OBJECT

public:
    DeviceListForm(QWidget* parent, module::Interface* module);

protected:
    // "Организация: " with the chosen organisation and on a second line "Адрес: " with the
    // chosen address.
    QString exportHeader() const override;

    // Account types below the organisations': the system-wide roles.
    bool isSystemRole() const;
    // The ids of the current items of the two filters; 0 when there is none.
    qint64 companyId() const;
    qint64 addressId() const;
    // The resource filter comboBox_FilterRes: every resource after "Все", bound; false with
    // the filler's error.
    bool fillResourceFilter();
    // A filter the user changed: its value saved and the update hint shown. False while
    // initialising, when nothing is kept.
    bool keepFilterChoice(QWidget* widget, const QVariant& value);
    // After a load: "Всего записей: N" in label_ActCount, the export and the add button on.
    void showLoaded();
};

} // namespace talvix
