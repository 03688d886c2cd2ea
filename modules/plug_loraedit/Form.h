#pragma once

#include "frame/EditorForm.h"
#include "frame/MeterCatalogue.h"

#include <QDate>
#include <QJsonObject>

namespace Ui {
class Form;
}

class QComboBox;
class QListWidgetItem;

namespace plug_loraedit {

// The LoRa device editor: address, data format, DevEUI and the structure of channels (a hub
// row for the pulse counters, concentrators and heat computers, then one row per meter),
// with the panel of the channel shown. Opened by the LoRa meters list with CompanyId,
// AddressId and New or DevEUI; saves with "Add_LoRaDevice" or "Upd_LoRaDevice".
class Form : public talvix::EditorForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

signals:
    void cancel();

private slots:
    void on_pushButton_Save_clicked();
    void on_pushButton_Cancel_clicked();
    void on_comboBox_Address_currentIndexChanged(int index);
    void on_lineEdit_Deveui_textChanged(const QString& text);
    void on_comboBox_DataFormat_currentIndexChanged(int index);
    void on_listWidget_Channels_currentRowChanged(int row);
    void on_toolButton_Add_clicked();
    void on_toolButton_Del_clicked();
    void on_toolButton_Copy_clicked();
    void on_toolButton_Up_clicked();
    void on_toolButton_Down_clicked();
    void on_comboBox_DevType_0_currentIndexChanged(int index);
    void on_comboBox_Manuf_0_currentIndexChanged(int index);
    void on_comboBox_Model_0_currentIndexChanged(int index);
    void on_comboBox_Title_0_currentIndexChanged(int index);
    void on_dateEdit_Install_0_dateChanged(const QDate& date);

private:
    bool readParameters(talvix::OpeningParameters* reader) override;
    bool loadData() override;
    bool loadObjects();
    bool loadModelCatalogue();
    bool buildLoadedRows(int format, const QJsonArray& channels, const QJsonValue& hub);
    void updateControls();
    bool showChannel();
    void storeChannel();
    void showInstallDate(const QJsonValue& stored);
    void showChannelObject(qint64 objectId);
    void dropKeptObject();
    void fillChannelManufs(QComboBox* box, int manufId);
    void fillChannelModels(QComboBox* box, int modelId);
    void fillChannelTitles(QComboBox* box, int titleId);
    void fillChannelUnits(QComboBox* box, int unitId);
    // The catalogue's name of the model; empty when it has none.
    QString modelName(int modelId) const;

    // The list's rows.
    QListWidgetItem* appendRow(const QString& text, const QJsonObject& channel, bool checked);
    bool hasHubRow() const;
    bool onHubRow() const;
    int nextChannelNumber();
    void exchangeWith(int other);
    void rebuildForFormat(int format);
    int currentFormat() const;
    int currentDevType() const;
    QJsonObject saveRequest() const;
    // Runs a refill of the dependent lists with the change handlers held.
    template <typename Refill> void refillDependents(Refill refill);

    Ui::Form* ui;
    talvix::MeterCatalogue catalogue;
    qint64 companyId = 0;
    qint64 addressId = 0;
    bool suppressed = true;
    // Whether the date shown for the channel was changed since it was shown.
    bool installDateChanged = false;
    QString openingDevEui;
};

} // namespace plug_loraedit
