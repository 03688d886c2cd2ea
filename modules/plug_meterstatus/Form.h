#pragma once

#include "frame/FormFrame.h"

#include <QJsonArray>

class QTableWidgetItem;

namespace Ui {
class Form;
}

namespace talvix {
class DevCmd;
class ReplyRow;
} // namespace talvix

namespace plug_meterstatus {

// The state of the meters of one address, or of the meters without an address: per device
// its description, id and state, the dates and values of its last reading and its error
// flags; the ways to its readings, its command menu and its technological data, the export
// and the device list file (*.zrv) of the shown devices.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void showUpdateHint() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override;

private slots:
    void on_checkBox_TransKoef_toggled(bool checked);
    void on_toolButton_Save_clicked();
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_tableWidget_Result_cellDoubleClicked(int row, int column);
    void on_toolButton_NavShowDev_clicked();
    void on_toolButton_NavElOff_clicked();
    void on_toolButton_NavTechnical_clicked();

private:
    bool fillAddresses();
    bool isSystemRole() const;
    qint64 companyId() const;
    void setNavigationEnabled(bool enabled);
    void sendFilters(bool byAddress);
    void setLayoutColumns(bool byAddress);
    // The rows the reply's elements give up to the first malformed one, whose error it
    // leaves in *error.
    int countRows(const QJsonArray& elements, bool byAddress, QString* error) const;
    bool fillRows(const QJsonArray& elements, bool byAddress, int rows, int* devices);
    bool fillDevice(int row, int firstColumn, const talvix::ReplyRow& device, int stripe);
    static bool isCounted(const talvix::ReplyRow& device);
    void setCell(int row, int column, const QString& text, int stripe, Qt::Alignment alignment);
    bool updateNavigation();
    // The current row's device id; 0 (after telling the user when the id is unusable) when
    // there is none to open.
    qint64 currentDeviceId();

    Ui::Form* ui;
    talvix::DevCmd* devCmd = nullptr;
    bool byAddressLayout = false;
};

} // namespace plug_meterstatus
