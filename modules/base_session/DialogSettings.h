#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidgetItem;
class QSpinBox;

namespace Ui {
class DialogSettings;
}

namespace base_session {
class Interface;
}

// The client's settings window: server and proxy, readings units and precision, skin,
// login and update options, and the loaded modules with their own settings. Values reach
// the profile only through apply(), after the user pressed OK.
class DialogSettings : public QDialog
{
    Q_OBJECT

public:
    DialogSettings(QWidget* parent, base_session::Interface* profile);
    ~DialogSettings() override;

    // Writes the controls into the profile; relogin (may be null) tells whether the
    // change needs a new login.
    void apply(bool* relogin);

private slots:
    void on_toolButton_clicked();
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();
    void on_checkBox_Electro_toggled(bool checked);
    void on_checkBox_Teplo_toggled(bool checked);
    void on_checkBox_Voda_toggled(bool checked);
    void on_checkBox_Gas_toggled(bool checked);
    void on_checkBox_UseProxy_toggled(bool checked);
    void on_checkBox_ProxyAuth_toggled(bool checked);
    void on_listWidget_Skins_itemClicked(QListWidgetItem* item);
    void on_checkBox_PreciseElectro_toggled(bool checked);
    void on_checkBox_PreciseTeplo_toggled(bool checked);
    void on_checkBox_PreciseVoda_toggled(bool checked);
    void on_checkBox_PreciseGas_toggled(bool checked);
    void on_tableWidget_Modules_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                   int previousColumn);
    void on_toolButton_ModConfig_clicked();
    void on_tableWidget_Modules_cellDoubleClicked(int row, int column);

private:
    void fillServer();
    void updateProxyControls();
    void fillUnits();
    static void selectUnit(QComboBox* box, quint16 unit);
    static void showPrecision(QCheckBox* check, QSpinBox* spin, int precision);
    static int precisionOf(const QCheckBox* check, const QSpinBox* spin);
    static quint16 unitOf(const QComboBox* box);
    void fillModules();
    void fillSkins();
    void showSkinPreview(const QString& skinName);
    QString skinFile(const QString& skinName) const;
    QString chosenProxyType() const;
    bool needsRelogin() const;

    Ui::DialogSettings* ui;
    base_session::Interface* profile;
    bool filling = false;
};
