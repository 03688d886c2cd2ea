#pragma once

#include "frame/BatchForm.h"
#include "frame/MeterCatalogue.h"

namespace Ui {
class Form;
}

class QComboBox;
class QGroupBox;

namespace talvix {
struct DeviceListLine;
}

namespace plug_meteredit {

// The meter editor: a batch of new wireless M-Bus meters in a table (entered by hand,
// with the fill actions or from a device list file), one existing meter in the same table,
// or a pulse counter with its four channels, new or existing. Other modules open it with
// the organisation, address and device, or with New; IsSalven chooses the pulse counter.
class Form : public talvix::BatchForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

private slots:
    void on_pushButton_Save_clicked();
    void on_toolButton_OpenFile_clicked();
    void on_action_IdentNum_triggered();
    void on_comboBox_SalvenManuf_currentIndexChanged(int index);

private:
    // Connected by hand to the widgets the form makes itself (batch cells, channels), so
    // no slots: the form's designer file holds no widgets of these names.
    void on_manufBox_currentIndexChanged(int index);
    void on_devTypeBox_currentIndexChanged(int index);
    void on_comboBox_Manuf_Channel_currentIndexChanged(int index);
    void on_comboBox_DevType_Channel_currentIndexChanged(int index);
    void on_toolButton_Chan_clicked();
    void on_action_Chan_clicked();

    bool readParameters(talvix::OpeningParameters* reader) override;
    bool loadData() override;
    bool loadObjects() override;
    QComboBox* addressBox() const;
    // The models of the manufacturer and device type the box belongs to: a batch row's
    // cells, a channel's boxes or the counter's own.
    void fillModelCombo(QComboBox* box, int modelId);

    // The batch page.
    bool loadDevices();
    bool loadDevice(QJsonObject* device);
    void fillDeviceRow(const QJsonObject& device);
    void appendRow(int row) override;
    void fillFileRow(int row, const talvix::DeviceListLine& line);
    bool rowObject(int row, QJsonObject* device) override;
    void saveDevices();

    // The pulse-counter page.
    bool loadSalven();
    void loadChannel(int channel, const QJsonObject& record);
    void fillTitleCombo(QComboBox* box, int titleId);
    void fillUnitCombo(QComboBox* box, int unitId);
    quint8 channelDevType(const QComboBox* box) const;
    QComboBox* channelBox(const char* prefix, int channel) const;
    void exchangeChannels(int source, int target);
    bool saveSalven();
    QJsonObject salvenRecord();
    bool channelRecord(int channel, QJsonObject* record);

    Ui::Form* ui;
    talvix::MeterCatalogue catalogue;
    qint64 companyId = 0;
    qint64 deviceId = 0;
    qint64 addressId = 0;
    bool isSalven = false;
};

} // namespace plug_meteredit
