#pragma once

#include "TiteColumn.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>

class QComboBox;
class QSettings;

namespace Ui {
class DialogEdit;
}

namespace plug_schedtasks {

// The editor of one scheduler task of a task file: an export of readings into txt, csv
// or xlsx files, or an import of concentrator journals over a radio modem. Loads the
// task in its constructor (a new one without a group name) and, once the user confirms
// OK, writes the whole task group; it ends accepted only after a successful save.
class DialogEdit : public QDialog
{
    Q_OBJECT

public:
    DialogEdit(QWidget* parent, const QString& taskFile, const QString& group);
    ~DialogEdit() override;

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();
    void on_toolButton_clicked();
    void on_checkBox_ImportAutoPort_toggled(bool checked);
    void on_comboBox_Type_currentIndexChanged(int index);
    void on_listWidget_Zorvan_currentRowChanged(int row);
    void on_toolButton_ZorvanDel_clicked();
    void on_toolButton_ZorvanAdd_clicked();
    void on_lineEdit_ZorvanManId_textChanged(const QString& text);
    void on_checkBox_onlyintval_XLSX_toggled(bool checked);
    void on_addFild_XLSX_clicked();
    void on_editFild_XLSX_clicked();
    void on_removeFild_XLSX_clicked();
    void on_toolButton_FieldUp_XLSX_clicked();
    void on_toolButton_FieldDown_XLSX_clicked();
    void on_listWidget_Fields_XLSX_currentRowChanged(int row);
    void on_listWidget_Fields_XLSX_doubleClicked(const QModelIndex& index);
    void columChanged(task::TiteColumn* column);
    void on_spinBoxStartOfTime_valueChanged(int day);
    void on_checkBoxCurrentMonth_stateChanged(int state);
    void on_checkBox_Active_stateChanged(int state);

private:
    // Loading (DialogEdit.cpp).
    bool load();
    void fillTypes();
    void prepareImportPage();
    bool fillExportLists();
    void prepareNewTask();
    bool loadTask();
    void loadImport(const QSettings& file);
    bool loadExport(const QSettings& file);
    void loadFormats(const QSettings& file);
    void loadUnits(const QSettings& file);
    void applyCurrentMonth();
    void showTypePage(int index);

    // Saving.
    bool save();
    void writeImport(QSettings& file) const;
    void writeExport(QSettings& file) const;

    // The export's columns.
    int currentColumn() const;
    void openColumnEditor(bool adding);
    void rebuildColumns(int current);
    void updateColumnButtons();

    bool isXlsx() const;

    Ui::DialogEdit* ui;
    const QString taskFile;
    QString group;
    QWidget* const parentWidget;
    bool ready = false;
    QString loadError;
    bool active = true;
    bool activeOld = true;
    bool currentMonth = true;
    bool onlyIntVal = false;
    QList<task::TiteColumn> columns;
    bool addingColumn = false;
};

} // namespace plug_schedtasks
