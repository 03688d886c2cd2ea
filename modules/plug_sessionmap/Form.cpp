/*
 * Builds a month's session map as one HTML string, fetched day by day from the server. updateTable
 * writes the title and table head into m_body, lets appendDay add a row per request, and only then
 * closes the table and shows the page. Printing and saving reuse m_body with the paper style
 * sheet, so their buttons are on only while it holds a complete map. The chosen date is kept in
 * the session under the form's state key.
 */
#include "Form.h"

#include "SessionMap.h"
#include "ui_Form.h"

#include "frame/Clock.h"
#include "gui/HtmlReportOutput.h"
#include "reply/JsonNumbers.h"
#include "util/DateLocale.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPrinter>
#include <QTextDocument>

namespace plug_sessionmap {

namespace {

const char kScript[] = "admin.cgi";
const char kDateKey[] = "dateEdit";
const char kDayFormat[] = "yyyy-MM-dd";
const char kDayTitleFormat[] = "dd ddd";
const char kUpdatedFormat[] = "yyyy-MM-dd HH:mm:ss";
const int kHours = 24;
const int kDocumentMargin = 10;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос данных..."));
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    setOutputEnabled(false);
    m_body.clear();
    ui->dateEdit->setDate(session()->value(stateKey() + QLatin1String(kDateKey), talvix::Clock::today()).toDate());
    if (!bindOrganisationFilters(ui->comboBox_Company, ui->comboBox_Address))
        return false;
    ui->textEdit->clear();
    return true;
}

void Form::setOutputEnabled(bool enabled)
{
    ui->toolButton_ActSave->setEnabled(enabled);
    ui->toolButton_ActPrint->setEnabled(enabled);
}

void Form::on_dateEdit_userDateChanged(const QDate& date)
{
    // The check keeps a date set during initialisation from being stored as if the user had picked
    // it.
    if (!isInitialising())
        session()->setValue(stateKey() + QLatin1String(kDateKey), date);
}

bool Form::updateTable()
{
    if (ui->comboBox_Address->count() == 0)
        return fail(tr("Не указан адрес."));
    const QVariant address = ui->comboBox_Address->currentData();
    if (!address.isValid())
        return fail(tr("Не удалось определить параметры адреса."));
    ui->textEdit->clear();
    ui->textEdit->document()->setDocumentMargin(kDocumentMargin);
    // Switched off before m_body is rebuilt: a failed day leaves it without its closing tags, and
    // the buttons then stay off.
    setOutputEnabled(false);
    m_body = SessionMap::title(ui->comboBox_Company->currentText(), ui->comboBox_Address->currentText(),
                               vexa::monthYearText(ui->dateEdit->date()));
    const QDate month = ui->dateEdit->date();
    const QDate first(month.year(), month.month(), 1);
    m_body += SessionMap::tableStart();
    // Runs until the month changes: for February 2024 from the 1st to the 29th, as the next day
    // falls in March. Each day costs one request, and the first failure ends the update.
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
        if (!appendDay(day, address.toLongLong()))
            return false;
    }
    m_body += SessionMap::tableEnd();
    ui->textEdit->setHtml(SessionMap::page(SessionMap::screenStyleSheet(), m_body));
    setOutputEnabled(true);
    ui->label_ActCount->setText(tr("Обновлено ") + talvix::Clock::now().toString(QLatin1String(kUpdatedFormat)));
    return true;
}

bool Form::appendDay(const QDate& day, qint64 addressId)
{
    m_body += SessionMap::dayStart(vexa::dateLocale().toString(day, QLatin1String(kDayTitleFormat)));
    transport()->setCommand(QStringLiteral("SeanseCard"), false);
    transport()->addParamString(QStringLiteral("Date"), day.toString(QLatin1String(kDayFormat)));
    transport()->addParamInt64(QStringLiteral("AddressId"), addressId);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray hours = transport()->replyData();
    for (int hour = 0; hour < hours.size(); ++hour) {
        const QJsonObject object = hours.at(hour).toObject();
        // Index 24 means a 25th entry, which is refused like an entry without the hour key; fewer
        // than 24 entries pass and give a shorter row. The hour's value is not read: a cell's
        // column follows from its position in the reply.
        if (hour == kHours || !object.contains(QLatin1String("hour")))
            return fail(tr("Неверный формат данных Json."));
        m_body += SessionMap::hourCell(talvix::wholeNumber(object.value(QLatin1String("connectCount")), 0),
                                       talvix::wholeNumber(object.value(QLatin1String("disconnectCount")), 0),
                                       object.value(QLatin1String("empty")).toBool(false));
    }
    m_body += SessionMap::dayEnd();
    return true;
}

void Form::on_toolButton_ActPrint_clicked()
{
    vexa::HtmlReportOutput(QPageLayout::Landscape).preview(this, [this](QPrinter* printer) { on_Print(printer); });
}

void Form::on_Print(QPrinter* printer)
{
    // Laid out anew from m_body, as the document on the screen carries the screen style sheet.
    QTextDocument document;
    document.setHtml(SessionMap::page(SessionMap::printStyleSheet(), m_body));
    vexa::HtmlReportOutput::print(document, printer);
}

void Form::on_toolButton_ActSave_clicked()
{
    QTextDocument paper;
    paper.setHtml(SessionMap::page(SessionMap::printStyleSheet(), m_body));
    const vexa::HtmlReportOutput output(QPageLayout::Landscape);
    // Both renderings are handed over: the paper document and the one on the screen.
    const auto result = output.save(this, tr("Сохранить"), paper, *ui->textEdit->document());
    vexa::HtmlReportOutput::showSaveResult(result, messageParent(), tr("Файл сохранен"), tr("Файл не сохранен"));
}

} // namespace plug_sessionmap
