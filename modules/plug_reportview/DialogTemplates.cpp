/*
 * Edits a report template in memory and writes it out as a JSON object. The catalogue variables
 * live as JSON in the rows of a list widget, and the detail fields beside it show a copy that
 * reaches the row through the variable's save button. Filling a box from code raises the same
 * signals as a user's choice, so code that rebuilds the form holds `updating` true meanwhile and
 * the handlers return at once. `keptTemplate` is the state that closing compares with, and
 * `resourceIndex` is the resource to return to when a switch is declined.
 */
#include "DialogTemplates.h"
#include "ui_DialogTemplates.h"

#include "ReportTemplate.h"

#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "gui/HtmlReportOutput.h"
#include "metering/CaptionTables.h"
#include "metering/Dictionaries.h"
#include "widgets/CellColours.h"
#include "widgets/Dialogs.h"
#include "widgets/Highlighter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPrinter>
#include <QTextDocument>

namespace plug_reportview {

namespace {

// Codes in box order, kept as item data. A code is not an index: code 2 sits at index 0, so
// selections go through selectCode and currentCode.
const int kResources[] = {2, 3, 4, 5, 6};
const int kDefaultResource = 2;
const int kDefaultPeriod = 1;
const int kDefaultObjectFilter = 1;
const int kPreviewRows = 10;

// The row itself stores the variable's settings, so an edit is lost unless it is written back with
// setData. `item` must not be null.
QJsonObject variableOf(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).toJsonObject();
}

} // namespace

// `updating` starts true in the class, so the signals raised while the boxes are filled do not
// reach the rebuilding code. It is released once the defaults stand, and the baseline is taken
// last, so closing an untouched editor asks nothing.
DialogTemplates::DialogTemplates(QWidget* parent, const QString& folder)
    : QDialog(parent)
    , ui(new Ui::DialogTemplates)
    , folder(folder)
{
    ui->setupUi(this);
    fillCodeLists();
    for (QTextEdit* part : {ui->textEdit_Top, ui->textEdit_TableBody, ui->textEdit_Bottom}) {
        part->clear();
        auto* highlighter =
            new vexa::Highlighter(part->document(), vexa::Highlighter::Html, vexa::CellColours(part).isDark());
        // The destructor emits stopAll, which is what schedules the highlighters for deletion.
        connect(this, &DialogTemplates::stopAll, highlighter, &QObject::deleteLater);
    }
    buildDefaultTemplate(true);
    showVariable(nullptr);
    updating = false;
    keptTemplate = templateObject();
}

DialogTemplates::~DialogTemplates()
{
    emit stopAll();
    // Frees the generated struct alone; the widgets are children of the dialog and are destroyed
    // with it.
    delete ui;
}

void DialogTemplates::fillCodeLists()
{
    for (int code : kResources)
        ui->comboBox_Resource->addItem(talvix::resourceName(quint16(code)), code);
    for (int code = 0; code < 5; ++code)
        ui->comboBox_Period->addItem(QObject::tr(talvix::periodNames[code].toUtf8().constData()), code);
    // Both boxes get the same codes 0 to 5: one is the filter of the whole template, the other
    // that of a single value variable.
    for (int code = 0; code < 6; ++code) {
        const QString title = QObject::tr(talvix::premisesFilterNames[code].toUtf8().constData());
        ui->comboBox_Object->addItem(title, code);
        ui->comboBox_VarObject->addItem(title, code);
    }
    selectCode(ui->comboBox_Resource, kDefaultResource);
    // Recorded here because the change handler, which otherwise tracks it, is silent during
    // construction.
    resourceIndex = ui->comboBox_Resource->currentIndex();
    selectCode(ui->comboBox_Period, kDefaultPeriod);
    selectCode(ui->comboBox_Object, kDefaultObjectFilter);
}

// Selects the entry whose data equals the code. A value that is not a number, or a code the box
// does not hold, leaves the selection as it was; a template without "resCode" therefore keeps the
// resource already chosen.
void DialogTemplates::selectCode(QComboBox* box, const QJsonValue& code)
{
    if (!code.isDouble())
        return;
    const int index = box->findData(code.toInt());
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Gives 0 when nothing is selected, so an empty title or unit box is stored as code 0.
int DialogTemplates::currentCode(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// Puts back the catalogue variables and the three default texts. With `reset` the name and the
// resource go back too; without it they stay, as a resource switch and a file load need. Period,
// object filter and the empty-row flag are not touched either way. Callers hold `updating`, or
// selecting the resource would start the switch handler, and then call showVariable(nullptr),
// since the details may belong to a deleted row.
void DialogTemplates::buildDefaultTemplate(bool reset)
{
    if (reset) {
        ui->lineEdit_Name->clear();
        selectCode(ui->comboBox_Resource, kDefaultResource);
        resourceIndex = ui->comboBox_Resource->currentIndex();
    }
    ui->listWidget_Var->clear();
    // Fixed variables come before value variables; isEdited compares with a catalogue joined in
    // this same order.
    for (const QJsonArray& family : {ReportTemplate::fixedVariables(), ReportTemplate::valueVariables()}) {
        for (const QJsonValue& variable : family) {
            auto* item = new QListWidgetItem(variable.toObject().value(QLatin1String("name")).toString());
            item->setData(Qt::UserRole, variable.toObject());
            ui->listWidget_Var->addItem(item);
        }
    }
    ui->textEdit_Top->setPlainText(ReportTemplate::defaultTop());
    ui->textEdit_TableBody->setPlainText(ReportTemplate::defaultBody());
    ui->textEdit_Bottom->setPlainText(ReportTemplate::defaultBottom());
}

// Clears the detail fields, then fills and enables those that suit the variable; null leaves them
// empty and disabled. The earlier `updating` is restored rather than set to false, because this
// runs both from a click and inside a longer rebuild that must stay silent.
void DialogTemplates::showVariable(QListWidgetItem* item)
{
    const bool wasUpdating = updating;
    updating = true;
    ui->lineEdit_VarName->clear();
    ui->lineEdit_VarType->clear();
    ui->lineEdit_VarFormat->clear();
    ui->comboBox_VarTitle->clear();
    ui->comboBox_VarEd->clear();
    ui->spinBox_VarPrefix->setValue(0);
    ui->spinBox_VarPostfix->setValue(0);
    ui->comboBox_VarObject->setCurrentIndex(0);
    const QJsonObject variable = item ? variableOf(item) : QJsonObject();
    const QString name = variable.value(QLatin1String("name")).toString();
    // The kind is told by the name: VAL_ or CONS_ anywhere in it makes a value variable, which has
    // title, unit and number settings.
    const bool valueVariable = item && (name.contains(QLatin1String("VAL_")) || name.contains(QLatin1String("CONS_")));
    for (QWidget* field : {static_cast<QWidget*>(ui->lineEdit_VarName), static_cast<QWidget*>(ui->lineEdit_VarType)})
        field->setEnabled(item != nullptr);
    ui->lineEdit_VarFormat->setEnabled(item && variable.contains(QLatin1String("format")));
    if (item) {
        ui->lineEdit_VarName->setText(name);
        ui->lineEdit_VarType->setText(variable.value(QLatin1String("type")).toString());
        ui->lineEdit_VarFormat->setText(variable.value(QLatin1String("format")).toString());
    }
    for (QWidget* field : {static_cast<QWidget*>(ui->comboBox_VarTitle), static_cast<QWidget*>(ui->comboBox_VarEd),
                           static_cast<QWidget*>(ui->spinBox_VarPrefix), static_cast<QWidget*>(ui->spinBox_VarPostfix)})
        field->setEnabled(valueVariable);
    ui->comboBox_VarObject->setEnabled(valueVariable && variable.contains(QLatin1String("obj")));
    if (valueVariable) {
        // The order matters: titles depend on the resource and units on the selected title, so the
        // title must be chosen before the units are filled, and the unit selected last.
        talvix::fillValueTitleCombo(ui->comboBox_VarTitle, currentCode(ui->comboBox_Resource));
        selectCode(ui->comboBox_VarTitle, variable.value(QLatin1String("titleId")));
        talvix::fillUnitComboByTitle(ui->comboBox_VarEd, currentCode(ui->comboBox_VarTitle));
        selectCode(ui->comboBox_VarEd, variable.value(QLatin1String("edId")));
        selectCode(ui->comboBox_VarObject, variable.value(QLatin1String("obj")));
        ui->spinBox_VarPostfix->setValue(variable.value(QLatin1String("postfixNum")).toInt());
        ui->spinBox_VarPrefix->setValue(variable.value(QLatin1String("prefixNum")).toInt());
    }
    // Saving hangs on the format field, so a variable without a "format" key cannot be saved.
    ui->toolButton_VarSave->setEnabled(ui->lineEdit_VarFormat->isEnabled());
    updating = wasUpdating;
}

void DialogTemplates::on_listWidget_Var_itemClicked(QListWidgetItem* item)
{
    showVariable(item);
}

void DialogTemplates::on_comboBox_VarTitle_currentIndexChanged(int)
{
    // showVariable fills the units itself and sets `updating`, so its own title change stops here;
    // otherwise the unit box would be filled a second time.
    if (updating || !ui->comboBox_VarTitle->isEnabled() || ui->lineEdit_VarName->text().isEmpty())
        return;
    talvix::fillUnitComboByTitle(ui->comboBox_VarEd, currentCode(ui->comboBox_VarTitle));
}

// Writes the detail fields back into the list row found by the name in the name field, not by the
// current selection. A name that matches no row changes nothing. The template file is not touched
// until the template itself is saved.
void DialogTemplates::on_toolButton_VarSave_clicked()
{
    if (ui->lineEdit_VarName->text().isEmpty()) {
        ui->toolButton_VarSave->setEnabled(false);
        return;
    }
    const QList<QListWidgetItem*> found = ui->listWidget_Var->findItems(ui->lineEdit_VarName->text(), Qt::MatchExactly);
    if (found.isEmpty())
        return;
    QJsonObject variable = variableOf(found.first());
    // Replaces keys the variable already has and adds none. A variable with "format" alone thus
    // gets no "titleId" of 0, and still equals its catalogue entry in isEdited when its format is
    // unchanged.
    const auto update = [&variable](const char* key, const QJsonValue& value) {
        if (variable.contains(QLatin1String(key)))
            variable.insert(QLatin1String(key), value);
    };
    update("format", ui->lineEdit_VarFormat->text());
    update("titleId", currentCode(ui->comboBox_VarTitle));
    update("edId", currentCode(ui->comboBox_VarEd));
    update("obj", currentCode(ui->comboBox_VarObject));
    update("prefixNum", ui->spinBox_VarPrefix->value());
    update("postfixNum", ui->spinBox_VarPostfix->value());
    found.first()->setData(Qt::UserRole, variable);
}

void DialogTemplates::on_toolButton_New_clicked()
{
    if (!vexa::showConfirmation(tr("Создать новый шаблон?"), parentWidget()))
        return;
    updating = true;
    buildDefaultTemplate(true);
    showVariable(nullptr);
    updating = false;
    // The new template becomes the baseline, so closing straight afterwards asks nothing.
    keptTemplate = templateObject();
}

// Compares with the defaults, not with `keptTemplate`: it tells whether a resource switch would
// replace anything. Name, period and object filter are left out because they survive the switch. A
// template just opened counts as edited when its texts differ from the defaults.
bool DialogTemplates::isEdited() const
{
    QJsonArray catalogue = ReportTemplate::fixedVariables();
    for (const QJsonValue& variable : ReportTemplate::valueVariables())
        catalogue.append(variable);
    return listedVariables() != catalogue || ui->textEdit_Top->toPlainText() != ReportTemplate::defaultTop()
           || ui->textEdit_TableBody->toPlainText() != ReportTemplate::defaultBody()
           || ui->textEdit_Bottom->toPlainText() != ReportTemplate::defaultBottom();
}

void DialogTemplates::on_comboBox_Resource_currentIndexChanged(int index)
{
    if (updating)
        return;
    // Set before the question, because putting the old index back raises this same signal and
    // would ask again.
    updating = true;
    if (isEdited()
        && !vexa::showConfirmation(
            tr("Сменить ресурс? Текст шаблона и переменные будут заменены значениями по умолчанию."), parentWidget())) {
        ui->comboBox_Resource->setCurrentIndex(resourceIndex);
        updating = false;
        return;
    }
    // `resourceIndex` moves on only once the switch is accepted. `keptTemplate` stays as it was,
    // so closing after a switch asks first.
    resourceIndex = index;
    buildDefaultTemplate(false);
    showVariable(nullptr);
    updating = false;
}

void DialogTemplates::on_toolButton_PreView_clicked()
{
    vexa::HtmlReportOutput(QPageLayout::Portrait).preview(this, [this](QPrinter* printer) { on_Preview(printer); });
}

void DialogTemplates::on_Preview(QPrinter* printer)
{
    // The editors hold HTML source as plain text, so toPlainText gives the markup itself; toHtml
    // would give it escaped. The row part is repeated with its line break, ten times in a row.
    const QString row = ui->textEdit_TableBody->toPlainText() + QStringLiteral("<br>");
    QTextDocument document;
    document.setHtml(ui->textEdit_Top->toPlainText() + QStringLiteral("<br>") + row.repeated(kPreviewRows)
                     + ui->textEdit_Bottom->toPlainText());
    vexa::HtmlReportOutput::print(document, printer);
}

void DialogTemplates::on_pushButton_Close_clicked()
{
    reject();
}

void DialogTemplates::reject()
{
    // templateObject holds the variables that ReportTemplate::usedVariables picks, so a changed
    // setting of one it leaves out does not bring up the question.
    if (templateObject() != keptTemplate && !vexa::showConfirmation(tr("Закрыть редактор?"), parentWidget()))
        return;
    QDialog::reject();
}

// Reads and parses the file completely before the form is changed, so a file that cannot be used
// leaves the current template in place.
void DialogTemplates::on_toolButton_Open_clicked()
{
    const QString fileName =
        vexa::getOpenFileName(parentWidget(), tr("Открыть шаблон"), folder, ReportTemplate::fileFilter());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        vexa::showError(QObject::tr("Could not open file %1").arg(fileName), nullptr);
        return;
    }
    const QByteArray text = file.readAll();
    // readAll returns an empty array on failure too, so an empty file and a failed read get the
    // same message.
    if (text.isEmpty()) {
        vexa::showError(QObject::tr("Could not read file %1").arg(fileName), nullptr);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        vexa::showError(QObject::tr("File format error: %1").arg(error.errorString()), nullptr);
        return;
    }
    if (!document.isObject()) {
        vexa::showError(QObject::tr("Invalid file format"), nullptr);
        return;
    }
    updating = true;
    // Defaults come first because loadTemplate replaces just the variables named in the file; the
    // others would otherwise keep the settings of the template open before.
    buildDefaultTemplate(false);
    loadTemplate(document.object());
    showVariable(nullptr);
    updating = false;
    // Taken from the form, not from the file, so that values filled in for missing keys do not
    // count as edits.
    keptTemplate = templateObject();
    vexa::showInformation(QObject::tr("File loaded"), parentWidget());
}

// Copies the file's values over a freshly built default. Missing texts become empty and a missing
// "delEmpty" becomes false, while missing codes leave their boxes alone. Needs `updating` held, or
// selecting the resource would rebuild the form in the middle of the load.
void DialogTemplates::loadTemplate(const QJsonObject& reportTemplate)
{
    ui->lineEdit_Name->setText(reportTemplate.value(QLatin1String("name")).toString());
    selectCode(ui->comboBox_Resource, reportTemplate.value(QLatin1String("resCode")));
    resourceIndex = ui->comboBox_Resource->currentIndex();
    selectCode(ui->comboBox_Period, reportTemplate.value(QLatin1String("period")));
    selectCode(ui->comboBox_Object, reportTemplate.value(QLatin1String("obj")));
    ui->checkBox_DelEmpty->setChecked(reportTemplate.value(QLatin1String("delEmpty")).toBool(false));
    ui->textEdit_Top->setPlainText(reportTemplate.value(QLatin1String("htmlTop")).toString());
    ui->textEdit_TableBody->setPlainText(reportTemplate.value(QLatin1String("htmlBody")).toString());
    ui->textEdit_Bottom->setPlainText(reportTemplate.value(QLatin1String("htmlBot")).toString());
    for (const QJsonValue& element : reportTemplate.value(QLatin1String("var")).toArray()) {
        const QJsonObject variable = element.toObject();
        const QList<QListWidgetItem*> found =
            ui->listWidget_Var->findItems(variable.value(QLatin1String("name")).toString(), Qt::MatchExactly);
        // A variable whose name is not in the catalogue list is dropped and will not be written on
        // the next save.
        if (!found.isEmpty())
            found.first()->setData(Qt::UserRole, variable);
    }
}

void DialogTemplates::on_toolButton_Save_clicked()
{
    const QString name = ui->lineEdit_Name->text().trimmed();
    if (name.isEmpty()) {
        vexa::showError(tr("Не указано название шаблона"), parentWidget());
        return;
    }
    const QString fileName =
        vexa::getSaveFileName(parentWidget(), tr("Сохранить шаблон"), folder, ReportTemplate::fileFilter());
    if (fileName.isEmpty())
        return;
    QString error;
    // One object is both written and kept as the baseline. After a failed write the baseline
    // stays, so closing still asks.
    const QJsonObject saved = templateObject();
    if (!ReportTemplate::write(fileName, saved, &error)) {
        vexa::showError(error, parentWidget());
        return;
    }
    keptTemplate = saved;
    vexa::showInformation(QObject::tr("File have been saved"), parentWidget());
}

QJsonArray DialogTemplates::listedVariables() const
{
    QJsonArray variables;
    for (int i = 0; i < ui->listWidget_Var->count(); ++i)
        variables.append(variableOf(ui->listWidget_Var->item(i)));
    return variables;
}

// The form as the JSON that loadTemplate reads back, used both for saving and for spotting
// changes. The name is trimmed, so blanks around it are no change.
QJsonObject DialogTemplates::templateObject() const
{
    const QString top = ui->textEdit_Top->toPlainText();
    const QString body = ui->textEdit_TableBody->toPlainText();
    const QString bottom = ui->textEdit_Bottom->toPlainText();
    return {{QStringLiteral("name"), ui->lineEdit_Name->text().trimmed()},
            {QStringLiteral("resCode"), currentCode(ui->comboBox_Resource)},
            {QStringLiteral("obj"), currentCode(ui->comboBox_Object)},
            {QStringLiteral("period"), currentCode(ui->comboBox_Period)},
            {QStringLiteral("delEmpty"), ui->checkBox_DelEmpty->isChecked()},
            {QStringLiteral("htmlTop"), top},
            {QStringLiteral("htmlBody"), body},
            {QStringLiteral("htmlBot"), bottom},
            {QStringLiteral("var"), ReportTemplate::usedVariables(listedVariables(), {top, body, bottom})}};
}

} // namespace plug_reportview
