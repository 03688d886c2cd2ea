/*
 * Shows the profile's settings in a dialog's controls and writes them back on request. The
 * constructor fills the controls from the profile; the slots then only adjust the controls, try
 * the connection or open a module's own settings. The profile changes nowhere but in apply(),
 * which the caller runs after the dialog is accepted, so a cancelled dialog leaves it as it was.
 * The module table and the profile's module list share one index, the row number.
 */
#include "DialogSettings.h"
#include "ui_DialogSettings.h"

#include "Settings.h"

#include "gui/GuiHelpers.h"
#include "http/HttpTalvixClient.h"
#include "iface/BaseSessionInterface.h"
#include "metering/Dictionaries.h"
#include "reply/RequestFields.h"
#include "util/FileUtils.h"
#include "widgets/CellPainter.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QResource>
#include <QTableWidgetItem>

namespace {

// The two proxy type names as the profile keeps them; fillServer(), needsRelogin() and
// chosenProxyType() compare or return these exact texts.
const char kProxyHttp[] = "http";
const char kProxySocks5[] = "socks5";
const char kSkinsDir[] = "skins";
const char kSkinExtension[] = ".skin";
const char kSkinFilter[] = "*.skin";
// A skin file is mounted under this root while its preview is read, so its picture path cannot
// collide with the same path among the program's own resources.
const char kSkinPreviewRoot[] = "/skin/preview";
const char kSkinPreviewPicture[] = ":/skin/preview/png/other/skin.png";
const char kBuiltInPreviewPicture[] = ":/png/other/skin.png";
const char kTestScript[] = "bin/talvix.cgi";
const char kTestCommand[] = "test";
// Fixed limit for the connection test, ten seconds, whatever the timeout box holds.
const qint64 kTestTimeoutMs = 10000;

// Units offered for conversion, in the order the user sees them.
const quint16 kEnergyUnits[] = {5, 6, 35, 36, 7, 8, 23, 9, 1, 2, 34, 42};
const quint16 kVolumeUnits[] = {11, 10};

// N is deduced from the array, so a unit added to a list needs no count changed. Each item carries
// the unit code as its data; selectUnit() and unitOf() work with that code and not with the
// translated name.
template <size_t N> void fillUnitCombo(QComboBox* box, const quint16 (&units)[N])
{
    box->clear();
    for (quint16 unit : units)
        box->addItem(talvix::unitName(unit), unit);
}

// The order must match both the header labels and the list of texts in fillModules(), which are
// addressed by position. ColumnCount stays last, so that it equals the number of columns, 5.
enum ModuleColumn { ColumnName, ColumnVersion, ColumnAuthor, ColumnTitle, ColumnDescription, ColumnCount };

} // namespace

// setupUi() comes first because it creates the controls and connects the on_..._... slots by name.
// From then on filling the controls can fire those slots, so the filling flag keeps the module
// table's slot quiet until everything is in place.
DialogSettings::DialogSettings(QWidget* parent, base_session::Interface* sessionProfile)
    : QDialog(parent)
    , ui(new Ui::DialogSettings)
    , profile(sessionProfile)
{
    ui->setupUi(this);
    filling = true;
    fillServer();
    ui->checkBox_Update->setChecked(profile->checkUpdates());
    ui->checkBox_SaveLogin->setChecked(profile->saveLogin());
    ui->checkBox_OneTab->setChecked(profile->oneTab());
    fillUnits();
    fillModules();
    fillSkins();
    ui->tabWidget->setCurrentIndex(0);
    filling = false;
}

DialogSettings::~DialogSettings()
{
    // Frees only the structure of pointers; the controls themselves are children of the dialog and
    // go with it.
    delete ui;
}

void DialogSettings::fillServer()
{
    ui->lineEdit_URL->setText(profile->serverUrl());
    ui->spinBox_TimeOut->setValue(profile->serverTimeout());
    ui->checkBox_UseProxy->setChecked(profile->useProxy());
    ui->lineEdit_ProxyIP->setText(profile->proxyAddress());
    ui->spinBox_ProxyPort->setValue(profile->proxyPort());
    // HTTP is the default: a stored type that is empty or unknown shows as HTTP, and only "socks5"
    // moves the choice.
    ui->radioButton_ProxyHTTP->setChecked(true);
    if (profile->proxyType() == QLatin1String(kProxySocks5))
        ui->radioButton_ProxySOCKS5->setChecked(true);
    ui->checkBox_ProxyAuth->setChecked(profile->proxyAuth());
    ui->lineEdit_ProxyLogin->setText(profile->proxyLogin());
    ui->lineEdit_ProxyPas->setText(profile->proxyPassword());
    // Called explicitly because toggled() fires only on a change: a box that already had the
    // stored state would leave the fields' enabled state unset.
    updateProxyControls();
}

void DialogSettings::updateProxyControls()
{
    const bool proxy = ui->checkBox_UseProxy->isChecked();
    // Login and password need both boxes. With the proxy off and authorisation ticked, the tick is
    // kept but greyed, and so are the two fields; turning the proxy on brings them back.
    const bool auth = proxy && ui->checkBox_ProxyAuth->isChecked();
    ui->lineEdit_ProxyIP->setEnabled(proxy);
    ui->spinBox_ProxyPort->setEnabled(proxy);
    ui->radioButton_ProxyHTTP->setEnabled(proxy);
    ui->radioButton_ProxySOCKS5->setEnabled(proxy);
    ui->checkBox_ProxyAuth->setEnabled(proxy);
    ui->lineEdit_ProxyLogin->setEnabled(auth);
    ui->lineEdit_ProxyPas->setEnabled(auth);
}

// A code that is not among the offered units leaves the selection alone. Straight after
// fillUnitCombo() that is the first unit of the list, as a combo box selects the first item it
// gets.
void DialogSettings::selectUnit(QComboBox* box, quint16 unit)
{
    const int index = box->findData(unit);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// A negative precision means the option is off. For 3 the box is ticked and the spin box shows 3;
// for -1 the box is cleared and the spin box is disabled, keeping the number it had.
void DialogSettings::showPrecision(QCheckBox* check, QSpinBox* spin, int precision)
{
    if (precision >= 0)
        spin->setValue(precision);
    check->setChecked(precision >= 0);
    spin->setEnabled(check->isChecked());
}

// The reverse of showPrecision(): an unticked box gives -1, whatever number the disabled spin box
// still shows.
int DialogSettings::precisionOf(const QCheckBox* check, const QSpinBox* spin)
{
    return check->isChecked() ? spin->value() : -1;
}

// An empty box has no current data, which converts to 0.
quint16 DialogSettings::unitOf(const QComboBox* box)
{
    return static_cast<quint16>(box->currentData().toUInt());
}

// The boxes must be filled before selectUnit(), which searches their items. Electricity and heat
// share the energy list, water and gas the volume list.
void DialogSettings::fillUnits()
{
    fillUnitCombo(ui->comboBox_EdElectro, kEnergyUnits);
    fillUnitCombo(ui->comboBox_EdTeplo, kEnergyUnits);
    fillUnitCombo(ui->comboBox_EdVoda, kVolumeUnits);
    fillUnitCombo(ui->comboBox_EdGas, kVolumeUnits);
    selectUnit(ui->comboBox_EdElectro, profile->unitElectro());
    selectUnit(ui->comboBox_EdTeplo, profile->unitTeplo());
    selectUnit(ui->comboBox_EdVoda, profile->unitVoda());
    selectUnit(ui->comboBox_EdGas, profile->unitGas());

    ui->checkBox_Electro->setChecked(profile->recalcElectro());
    ui->checkBox_Teplo->setChecked(profile->recalcTeplo());
    ui->checkBox_Voda->setChecked(profile->recalcVoda());
    ui->checkBox_Gas->setChecked(profile->recalcGas());
    // Set by hand for the same reason as in fillServer(): a check box that does not change state
    // sends no toggled() to its slot.
    ui->comboBox_EdElectro->setEnabled(ui->checkBox_Electro->isChecked());
    ui->comboBox_EdTeplo->setEnabled(ui->checkBox_Teplo->isChecked());
    ui->comboBox_EdVoda->setEnabled(ui->checkBox_Voda->isChecked());
    ui->comboBox_EdGas->setEnabled(ui->checkBox_Gas->isChecked());

    showPrecision(ui->checkBox_PreciseElectro, ui->spinBox_Electro, profile->preciseElectro());
    showPrecision(ui->checkBox_PreciseTeplo, ui->spinBox_Teplo, profile->preciseTeplo());
    showPrecision(ui->checkBox_PreciseVoda, ui->spinBox_Voda, profile->preciseVoda());
    showPrecision(ui->checkBox_PreciseGas, ui->spinBox_Gas, profile->preciseGas());
}

// Row N shows module N of the profile, and the slots below pass the row back as the module's
// index. Sorting the table or skipping a module here would therefore open the settings of the
// wrong one.
void DialogSettings::fillModules()
{
    // No row is chosen yet; the button is enabled once a module that has settings becomes current.
    ui->toolButton_ModConfig->setEnabled(false);
    QTableWidget* table = ui->tableWidget_Modules;
    vexa::resetTable(table);
    const int count = profile->moduleCount();
    ui->label_Modules->setText(tr("Modules count: %1").arg(count));
    table->setColumnCount(ColumnCount);
    table->setRowCount(count);
    table->setHorizontalHeaderLabels({tr("Module"), tr("Version"), tr("Author"), tr("Text"), tr("Description")});
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    const vexa::CellPainter painter(table);
    for (int row = 0; row < count; ++row) {
        const QStringList texts = {profile->moduleNameAt(row), profile->moduleVersionAt(row),
                                   profile->moduleAuthorAt(row), profile->moduleTitleAt(row),
                                   profile->moduleDescriptionAt(row)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts.at(column));
            // Without the editable flag the cells can be selected but not typed into.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setTextAlignment((column == ColumnVersion ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
            painter.setStripe(item, row);
            // The table takes ownership of the item.
            table->setItem(row, column, item);
        }
    }
    vexa::fitTableToContents(table);
}

// Relies on appDir() ending in a separator. The name "dark" gives the file "dark.skin" in the
// "skins" folder of the program.
QString DialogSettings::skinFile(const QString& skinName) const
{
    return profile->appDir() + QLatin1String(kSkinsDir) + QDir::separator() + skinName + QLatin1String(kSkinExtension);
}

void DialogSettings::fillSkins()
{
    const QDir skins(profile->appDir() + QLatin1String(kSkinsDir));
    const QStringList files = skins.entryList({QLatin1String(kSkinFilter)}, QDir::Files, QDir::Unsorted);
    const int extension = int(qstrlen(kSkinExtension));
    for (const QString& file : files) {
        // Cuts the five characters of ".skin", so "dark.skin" is listed as "dark", the form in
        // which the profile keeps the name and skinFile() expects it.
        const QString skinName = vexa::fileNameFromPath(file).chopped(extension);
        auto* item = new QListWidgetItem(skinName, ui->listWidget_Skins);
        if (skinName == profile->skin()) {
            ui->listWidget_Skins->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    // Called even if the stored skin is not in the list, so that the preview falls back to the
    // built-in picture.
    showSkinPreview(profile->skin());
}

// A skin file that registers decides the preview alone: if it holds no picture, the label stays
// empty. The built-in picture serves when the file is missing or cannot be registered.
void DialogSettings::showSkinPreview(const QString& skinName)
{
    ui->label_Skin->clear();
    const QString file = skinFile(skinName);
    const QString root = QLatin1String(kSkinPreviewRoot);
    if (vexa::fileExists(file) && QResource::registerResource(file, root)) {
        const QString picture = QLatin1String(kSkinPreviewPicture);
        if (QFile::exists(picture))
            ui->label_Skin->setPixmap(QPixmap(picture));
        // Must use the same file and root as the registration, and comes after the picture is
        // loaded, since its path stops existing here. Left registered, this skin's picture could
        // still be found when the next one is previewed.
        QResource::unregisterResource(file, root);
        return;
    }
    const QString builtIn = QLatin1String(kBuiltInPreviewPicture);
    if (QFile::exists(builtIn))
        ui->label_Skin->setPixmap(QPixmap(builtIn));
}

// Anything but HTTP counts as SOCKS5, so the result is one of the two known names.
QString DialogSettings::chosenProxyType() const
{
    return QLatin1String(ui->radioButton_ProxyHTTP->isChecked() ? kProxyHttp : kProxySocks5);
}

// Compares the controls with what the profile holds now, so it gives a meaningful answer only
// before apply() starts writing.
bool DialogSettings::needsRelogin() const
{
    const QString storedType = profile->proxyType();
    // The stored type is compared with the opposite button. An empty or unknown stored type
    // therefore does not count as a change, although apply() will then store a known name.
    const bool typeChanged = (storedType == QLatin1String(kProxyHttp) && ui->radioButton_ProxySOCKS5->isChecked())
                             || (storedType == QLatin1String(kProxySocks5) && ui->radioButton_ProxyHTTP->isChecked());
    return ui->lineEdit_URL->text() != profile->serverUrl() || ui->checkBox_UseProxy->isChecked() != profile->useProxy()
           || ui->lineEdit_ProxyIP->text() != profile->proxyAddress()
           || ui->spinBox_ProxyPort->value() != profile->proxyPort() || typeChanged
           || ui->checkBox_ProxyAuth->isChecked() != profile->proxyAuth()
           || ui->lineEdit_ProxyLogin->text() != profile->proxyLogin()
           || ui->lineEdit_ProxyPas->text() != profile->proxyPassword()
           || ui->spinBox_TimeOut->value() != profile->serverTimeout();
}

void DialogSettings::apply(bool* relogin)
{
    // Has to come before the first setter; afterwards the profile would already equal the controls
    // and no change would be seen.
    if (relogin)
        *relogin = needsRelogin();
    profile->setServerUrl(ui->lineEdit_URL->text());
    profile->setCheckUpdates(ui->checkBox_Update->isChecked());
    profile->setSaveLogin(ui->checkBox_SaveLogin->isChecked());
    profile->setServerTimeout(ui->spinBox_TimeOut->value());
    profile->setOneTab(ui->checkBox_OneTab->isChecked());
    profile->setUseProxy(ui->checkBox_UseProxy->isChecked());
    profile->setProxyAddress(ui->lineEdit_ProxyIP->text());
    profile->setProxyPort(static_cast<quint16>(ui->spinBox_ProxyPort->value()));
    profile->setProxyType(chosenProxyType());
    profile->setProxyAuth(ui->checkBox_ProxyAuth->isChecked());
    profile->setProxyLogin(ui->lineEdit_ProxyLogin->text());
    profile->setProxyPassword(ui->lineEdit_ProxyPas->text());
    profile->setRecalcElectro(ui->checkBox_Electro->isChecked());
    profile->setRecalcTeplo(ui->checkBox_Teplo->isChecked());
    profile->setRecalcVoda(ui->checkBox_Voda->isChecked());
    profile->setRecalcGas(ui->checkBox_Gas->isChecked());
    profile->setUnitElectro(unitOf(ui->comboBox_EdElectro));
    profile->setUnitTeplo(unitOf(ui->comboBox_EdTeplo));
    profile->setUnitVoda(unitOf(ui->comboBox_EdVoda));
    profile->setUnitGas(unitOf(ui->comboBox_EdGas));
    profile->setPreciseElectro(precisionOf(ui->checkBox_PreciseElectro, ui->spinBox_Electro));
    profile->setPreciseTeplo(precisionOf(ui->checkBox_PreciseTeplo, ui->spinBox_Teplo));
    profile->setPreciseVoda(precisionOf(ui->checkBox_PreciseVoda, ui->spinBox_Voda));
    profile->setPreciseGas(precisionOf(ui->checkBox_PreciseGas, ui->spinBox_Gas));
    // With no current item in the list the skin is stored as an empty name.
    const QListWidgetItem* skin = ui->listWidget_Skins->currentItem();
    profile->setSkin(skin ? skin->text() : QString());
}

// Tests what the controls show at this moment, without storing it, so a server can be tried before
// pressing OK. The client lives on the stack and its result is read right after the call.
void DialogSettings::on_toolButton_clicked()
{
    talvix::HttpTalvixClient client(this);
    const bool auth = ui->checkBox_ProxyAuth->isChecked();
    client.setProxy(
        ui->checkBox_UseProxy->isChecked(), ui->lineEdit_ProxyIP->text(),
        static_cast<quint16>(ui->spinBox_ProxyPort->value()), ui->radioButton_ProxySOCKS5->isChecked() ? 1 : 0,
        auth ? ui->lineEdit_ProxyLogin->text() : QString(), auth ? ui->lineEdit_ProxyPas->text() : QString());
    // The address gets the same normalising as in the profile's setter. The script path has no
    // leading slash, so the join relies on the address ending in one.
    client.url =
        base_session::Settings::normaliseServerUrl(ui->lineEdit_URL->text().trimmed()) + QLatin1String(kTestScript);
    client.params.insert(QLatin1String(talvix::kCommandField), QLatin1String(kTestCommand));
    if (client.sendFormRequest(talvix::HttpTalvixClient::ResultInfo, kTestTimeoutMs))
        vexa::showInformation(tr("Connection established"), nullptr);
    else
        vexa::showError(client.errorString, nullptr);
}

void DialogSettings::on_pushButton_OK_clicked()
{
    // Stores nothing itself: it ends the dialog as accepted, and the caller then runs apply() on
    // the controls, which still exist.
    accept();
}

void DialogSettings::on_pushButton_Cancel_clicked()
{
    reject();
}

// Connected by its name, like the other on_ slots: renaming the slot or the control breaks the
// link without a compile error.
void DialogSettings::on_checkBox_Electro_toggled(bool checked)
{
    ui->comboBox_EdElectro->setEnabled(checked);
}

void DialogSettings::on_checkBox_Teplo_toggled(bool checked)
{
    ui->comboBox_EdTeplo->setEnabled(checked);
}

void DialogSettings::on_checkBox_Voda_toggled(bool checked)
{
    ui->comboBox_EdVoda->setEnabled(checked);
}

void DialogSettings::on_checkBox_Gas_toggled(bool checked)
{
    ui->comboBox_EdGas->setEnabled(checked);
}

// The new state is read from the controls, not from the argument, because the fields depend on two
// boxes at once.
void DialogSettings::on_checkBox_UseProxy_toggled(bool)
{
    updateProxyControls();
}

void DialogSettings::on_checkBox_ProxyAuth_toggled(bool)
{
    updateProxyControls();
}

// Changes only the picture; the skin itself is taken from the list's current item in apply().
void DialogSettings::on_listWidget_Skins_itemClicked(QListWidgetItem* item)
{
    showSkinPreview(item->text());
}

// Unticking only greys the spin box, so its number is there again when the box is ticked back.
void DialogSettings::on_checkBox_PreciseElectro_toggled(bool checked)
{
    ui->spinBox_Electro->setEnabled(checked);
}

void DialogSettings::on_checkBox_PreciseTeplo_toggled(bool checked)
{
    ui->spinBox_Teplo->setEnabled(checked);
}

void DialogSettings::on_checkBox_PreciseVoda_toggled(bool checked)
{
    ui->spinBox_Voda->setEnabled(checked);
}

void DialogSettings::on_checkBox_PreciseGas_toggled(bool checked)
{
    ui->spinBox_Gas->setEnabled(checked);
}

void DialogSettings::on_tableWidget_Modules_currentCellChanged(int currentRow, int, int, int)
{
    // Ignores the changes of current cell made while the table is being filled, and those that
    // come while the settings button is not on screen.
    if (filling || !ui->toolButton_ModConfig->isVisible())
        return;
    // The row is -1 when no cell is current; the range test keeps such a row from reaching the
    // profile.
    const bool inside = currentRow >= 0 && currentRow < ui->tableWidget_Modules->rowCount();
    ui->toolButton_ModConfig->setEnabled(inside && profile->moduleHasSettingsAt(currentRow));
}

void DialogSettings::on_toolButton_ModConfig_clicked()
{
    const int row = ui->tableWidget_Modules->currentRow();
    if (row >= 0)
        profile->moduleShowSettingsAt(row);
}

void DialogSettings::on_tableWidget_Modules_cellDoubleClicked(int row, int)
{
    if (ui->toolButton_ModConfig->isVisible() && row >= 0 && row < ui->tableWidget_Modules->rowCount())
        profile->moduleShowSettingsAt(row);
}
