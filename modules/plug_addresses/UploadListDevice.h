#pragma once

#include "iface/UserInfo.h"

#include <QDialog>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QVariantList>

class QJsonObject;
class QJsonValue;
class QTableWidget;

namespace Ui {
class UploadListDevice;
}

namespace base_session {
class Interface;
}
namespace base_transport {
class Interface;
}

namespace plug_addresses {

class DialogSplashAdr;
struct WalkByMeter;

// The walk-by reader export: the user ticks addresses, resources and premises types and
// picks a file; the meters of each ticked address ("Get_DeviceList") go with their
// premises and addresses into an SQLite file that the reader's equipment loads. Each
// address is written in a transaction of its own, so a cancel or a failure never leaves
// half an address in the file.
class UploadListDevice : public QDialog
{
    Q_OBJECT

public:
    UploadListDevice(base_session::Interface* session, base_transport::Interface* transport, const UserInfo& user,
                     qint64 companyId, QWidget* parent);
    ~UploadListDevice() override;

    // The addresses to offer, rows of "Get_AddressTable"; false, after telling the user,
    // at the first row that is not an address.
    bool setAddressList(const QJsonArray& rows);
    // Creates the file's tables that are missing; false with the failed statement.
    bool createTables(QSqlDatabase& database, QString* statement);

public slots:
    // Ends a running export and closes the dialog.
    void closeDialog();

signals:
    void doneDialog();

private slots:
    void on_checkBox_selAllAdres_clicked(bool checked);
    void on_checkBox_selAllResurs_clicked(bool checked);
    void on_checkBox_selAllRooms_clicked(bool checked);
    void on_pushButton_Execute_clicked();
    void on_pushButton_Cancel_clicked();

private:
    // What one address put into the file.
    struct Written
    {
        int addresses = 0;
        int objects = 0;
        int devices = 0;
    };

    void fillResourceList();
    void fillObjectTypeList();
    void exportToFile();
    bool chooseFile(QString* fileName);
    void startBusy();
    bool openDatabase(const QString& fileName);
    void closeDatabase();
    void insertCodes(const QString& table, const QSet<int>& codes, QString (*nameOf)(quint16));
    // Each false when the export was cancelled and must end at once.
    bool exportAddress(qint64 id, const QString& name);
    bool exportPremises(const QJsonValue& row, Written* written);
    // Appends the meter's row values when it is of a chosen resource and readable.
    void readMeter(const QJsonValue& element, qint64 objectId, QVariantList* values);
    int insertMeters(const QVariantList& values);
    bool insertRows(const QString& table, const QStringList& columns, const QVariantList& values);
    void showFailure(const QString& text);

    Ui::UploadListDevice* ui;
    base_session::Interface* session;
    base_transport::Interface* transport;
    const UserInfo user;
    const qint64 companyId;
    const QString connectionName;
    QSqlDatabase database;
    QPointer<DialogSplashAdr> splash;
    bool running = false;
    QSet<int> resources;
    QSet<int> objectTypes;
    Written total;
};

} // namespace plug_addresses
