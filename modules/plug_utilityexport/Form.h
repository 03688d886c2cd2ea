#pragma once

#include "DbSettings.h"

#include "db/DBClient.h"
#include "frame/FormFrame.h"

#include <QDate>
#include <QList>
#include <QVariant>

class QSqlQuery;

namespace Ui {
class Form;
}

namespace plug_utilityexport {

// One individual meter of an upload group.
struct UploadEntry
{
    int row = 0;
    qint64 meterId = 0;
    int value = 0;
    qint64 objectId = 0;
};

// The readings of an organisation's address sent into the water utility's own database:
// the table of water meters with their readings and personal accounts from the server,
// the send of individual meters (insert_indications, one call per object and account)
// and building meters (insert_pwtm_indication, one per meter), the processing status read
// back, and the connection settings. Each Form has a database connection of its own.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;

    bool readDbSettings();
    bool writeDbSettings();
    bool isDbOpen() const;
    bool connectDb();
    void closeDb();

    void fillRow(int row, int resourceCode, const QJsonObject& reply);
    bool matchPersonalAccounts();

    bool findWaterMeterId(int resourceCode, const QString& factoryNumber, const QString& account, qint64& meterId);
    void uploadObjectReadings(const QString& account, const QString& date, const QList<UploadEntry>& entries);
    bool uploadBuildingReadings();
    void readUploadStatus();
    void readBuildingUploadStatus();
    void appendUploadResult(int row, const QString& text);

protected:
    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_dateEdit_dateChanged(QDate date);
    void on_toolButton_ActDBSettings_clicked();
    void on_toolButton_ActSend_clicked();
    void on_toolButton_Status_clicked();

private:
    // How a procedure call ended.
    enum class CallResult { Done, CallFailed, ReadFailed, NoRow };

    void setTableHeader();
    bool requestRows(int resourceCode, QJsonArray* rows, bool* sent);
    void insertReplyRows(int resourceCode, const QJsonArray& rows);
    void setMatchedAccounts(int row, QStringList accounts);
    void bandRows();
    void updateActionButtons();
    bool anyRowHas(int rowValue) const;
    qint64 companyId() const;
    QJsonObject addressData() const;
    QString addressFias() const;

    QVariant rowValue(int row, int n) const;
    void setRowValue(int row, int n, const QVariant& value);
    bool isBuildingRow(int row) const;
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    int rowsOfObject(qint64 objectId) const;

    void lookUpMeterIds();
    void uploadIndividualReadings();
    void checkUploadRow(int row, bool* ok);
    void uploadBuildingRow(int row);
    void setRecordId(int row, const QVariant& id);
    QString buildingStatusText(qint64 recordId);
    static bool execBound(QSqlQuery& query, const QString& sql, const QVariantList& values);
    CallResult callProcedure(const QString& procedure, const QStringList& outputs, const QVariantList& inputs,
                             QVariantList* results, QString* driverError);

    Ui::Form* ui;
    DbSettings dbSettings;
    vexa::DBClient db;
};

} // namespace plug_utilityexport
