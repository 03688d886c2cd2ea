#pragma once

#include "frame/FormFrame.h"
#include "frame/MeterCatalogue.h"

namespace Ui {
class Form;
}

class QComboBox;

namespace talvix {
class BatchTable;
}

namespace plug_billacctedit {

struct AccountListLine;

// The personal account editor: a batch of new accounts (entered by hand, with the fill
// actions or from an account list file), or one existing account in the same table. The
// personal accounts list opens it with the organisation and address, and New or the
// LicAccountId.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;

private slots:
    void on_comboBox_Address_currentIndexChanged(int index);
    void on_spinBox_DevCount_valueChanged(int value);
    void on_pushButton_Cancel_clicked();
    void on_pushButton_Save_clicked();
    void on_objectBox_currentIndexChanged(int index);
    void on_toolButton_OpenFile_clicked();
    void contextMenuRequest(const QPoint& pnt);
    void on_action_All_triggered();
    void on_action_AllNext_triggered();
    void on_action_AllNextInc_triggered();
    void on_action_AllPrev_triggered();
    void on_action_AllPrevDec_triggered();

private:
    bool loadData();
    bool loadRecord(QJsonObject* record);
    bool loadObjects();
    void copyObjectItems(QComboBox* box) const;
    void buildTable();
    void updateRows();
    void appendRow(int row);
    void fillRecordRow(const QJsonObject& record);
    void fillFileRow(int row, const AccountListLine& line);
    void runFill(int kind);
    bool rowObject(int row, QJsonObject* account);

    template <typename Widget>
    Widget* cell(int row, int column) const;

    Ui::Form* ui;
    talvix::BatchTable* batch = nullptr;
    talvix::MeterCatalogue catalogue;
    // The objects of the chosen address, which every row's object box copies.
    QComboBox* objectList = nullptr;
    qint64 companyId = 0;
    qint64 licAccountId = 0;
    qint64 addressId = 0;
    bool isNew = false;
};

} // namespace plug_billacctedit
