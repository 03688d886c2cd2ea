#pragma once

#include "frame/FormFrame.h"

#include <QByteArray>
#include <QIODevice>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QSaveFile;
class QToolButton;

namespace Ui {
class Form;
}

namespace plug_rawdata {

// The analysis of the communication sessions of radio meters: the devices of up to five
// device list files and one typed device line, over a period of days, as a table of the
// records that came from each device each day; with the downloads of the server's watch
// table and binary data file, the binary file's deletion and the text report of the
// selected day cells.
class Form : public talvix::FormFrame
{
    Q_OBJECT
    // How long the binary data download may take, in milliseconds.
    Q_PROPERTY(int downloadLimit READ downloadLimit WRITE setDownloadLimit)

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void showUpdateHint() override;

    int downloadLimit() const { return m_downloadLimit; }
    void setDownloadLimit(int milliseconds) { m_downloadLimit = milliseconds; }

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void on_toolButton_ActUpdate_clicked() override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_dateTimeEdit_Start_dateTimeChanged(const QDateTime& dateTime);
    void on_dateTimeEdit_End_dateTimeChanged(const QDateTime& dateTime);
    void on_checkBox_File_1_toggled(bool checked);
    void on_checkBox_File_2_toggled(bool checked);
    void on_checkBox_File_3_toggled(bool checked);
    void on_checkBox_File_4_toggled(bool checked);
    void on_checkBox_File_5_toggled(bool checked);
    void on_checkBox_File_6_toggled(bool checked);
    void on_toolButton_File_1_clicked();
    void on_toolButton_File_2_clicked();
    void on_toolButton_File_3_clicked();
    void on_toolButton_File_4_clicked();
    void on_toolButton_File_5_clicked();
    void on_toolButton_File_6_clicked();
    void on_lineEdit_File_6_editingFinished();
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_tableWidget_Result_itemSelectionChanged();
    void on_toolButton_WatchTable_clicked();
    void on_pushButton_BinFile_clicked();
    void on_pushButton_Del_clicked();
    void on_toolButton_ActTextFull_clicked();

private:
    QCheckBox* fileCheck(int slot) const;
    QLineEdit* fileEdit(int slot) const;
    void restoreInputs();
    void saveValue(QWidget* widget, const QVariant& value);
    void changePeriod(QDateTimeEdit* changed, QDateTimeEdit* other, bool changedIsStart);
    void saveChecked(int slot, bool checked);
    void chooseListFile(int slot);
    QString askListFile();
    // The records of the chosen files and device line; false when the line is unreadable
    // (already told; the files' records are kept).
    bool gatherDevices(QByteArray* devices);
    void readDeviceListFile(const QString& path, QByteArray* devices);
    bool requestDevices(const QStringList& fields, const QByteArray& devices);
    // The save dialog of the downloads and the report; empty when cancelled.
    QString askSaveFile(const QString& filter);
    bool openSaveFile(QSaveFile* file, QIODevice::OpenMode mode);
    bool commitSaveFile(QSaveFile* file);
    // "Файл сохранен." or the last error.
    void showSaveResult(bool saved);
    bool writeWatchTable(QSaveFile* file);
    bool downloadBinaryFile(QByteArray* data);
    bool writeBinaryFile(const QString& fileName, const QByteArray& data);
    QString textReport() const;

    Ui::Form* ui;
    QString m_lastDir;
    int m_downloadLimit;
    // The device records of the refresh being run, read before its busy text comes.
    QByteArray m_refreshDevices;
};

} // namespace plug_rawdata
