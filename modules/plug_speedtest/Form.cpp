/*
 * Times one exchange with the server: a click builds a block of the chosen size, sends it through
 * the transport and logs a stamped line before and after, then the rows of the reply. The two spin
 * boxes keep their values in the session under the form's state key, and nothing is saved while
 * the form initialises. Protocol lines, whether stamped or from the server, end in the same
 * plain-text append at the end of the document.
 */
#include "Form.h"
#include "ui_Form.h"

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "frame/BusyGuard.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTextCursor>
#include <QTextDocument>

namespace plug_speedtest {

namespace {

const char kScript[] = "admin.cgi";
const char kCommandField[] = "CMD=SpeedAnalyse";
const char kFontFamily[] = "Courier New";
const int kFontSize = 12;
const int kDefaultDataKb = 1;
const int kDefaultTimeOutSec = 120;
const qint64 kBytesPerKb = 1024;
const qint64 kMsPerSec = 1000;
// The largest block we build: bigger ones are refused rather than sent with a wrong size.
const qint64 kMaxDataKb = 262144;
const char kBlockByte = '\xFF';

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    QFont font(QLatin1String(kFontFamily), kFontSize);
    font.setFixedPitch(true);
    ui->textEdit->setFont(font);
    restoreValue(ui->spinBox_Data, kDefaultDataKb);
    restoreValue(ui->spinBox_TimeOut, kDefaultTimeOutSec);
    return true;
}

// The key is the state key plus the widget's object name, the same one saveValue writes; renaming
// a spin box in the form therefore drops its saved value.
void Form::restoreValue(QSpinBox* spinBox, int defaultValue)
{
    // A saved value that is not a number (an emptied entry) counts as nothing saved.
    bool saved = false;
    const int value = session()->value(stateKey() + spinBox->objectName(), defaultValue).toInt(&saved);
    spinBox->setValue(saved ? value : defaultValue);
}

void Form::on_spinBox_Data_valueChanged(int value)
{
    saveValue(ui->spinBox_Data, value);
}

void Form::on_spinBox_TimeOut_valueChanged(int value)
{
    saveValue(ui->spinBox_TimeOut, value);
}

// Restoring a value also emits valueChanged, so without this check opening the form would write
// the defaults into the session.
void Form::saveValue(const QObject* spinBox, int value)
{
    if (!isInitialising())
        session()->setValue(stateKey() + spinBox->objectName(), value);
}

void Form::on_pushButton_clicked()
{
    if (isInitialising())
        return;
    ui->textEdit->clear();
    const qint64 sizeKb = ui->spinBox_Data->value();
    // Checked before the size is narrowed to int: 262144 * 1024 = 268435456 bytes fits, while
    // 2097152 KB would give 2147483648, one more than a 32-bit int holds.
    if (sizeKb > kMaxDataKb) {
        appendStamped(QDateTime::currentDateTimeUtc(), tr("Размер данных больше допустимого: %1 КБ").arg(kMaxDataKb));
        return;
    }
    talvix::BusyGuard busy(session(), tr("Отправка пакета данных..."));
    // Taken before the block is built, so the total reported at the end includes building it.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    appendStamped(start, tr("Отправка команды SpeedAnalyse с параметром DATA %1 КБ...").arg(sizeKb));
    const QByteArray block(int(sizeKb * kBytesPerKb), kBlockByte);
    transport()->setResultType(base_transport::Interface::ResultTable);
    // The seconds are widened to qint64 before multiplying; the default 120 becomes 120000 ms.
    if (!transport()->sendData(QLatin1String(kScript), {QLatin1String(kCommandField)}, block,
                               qint64(ui->spinBox_TimeOut->value()) * kMsPerSec)) {
        setLastError(transport()->errorString());
        appendStamped(QDateTime::currentDateTimeUtc(), lastErrorText());
        return;
    }
    const QDateTime end = QDateTime::currentDateTimeUtc();
    appendStamped(end, tr("Получен ответ. Общее время: %1 мсек.").arg(start.msecsTo(end)));
    appendReply(transport()->replyData());
}

void Form::appendStamped(const QDateTime& time, const QString& text)
{
    appendLine(QLatin1String("[ UTC ") + time.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1String("] ") + text);
}

void Form::appendReply(const QJsonArray& rows)
{
    // A row that is not a JSON string converts to an empty text and leaves an empty line.
    for (const QJsonValue& row : rows)
        appendLine(row.toString());
}

// QTextEdit::append would read a line that looks like markup as rich text: the server's
// rows and error texts are shown as they came.
void Form::appendLine(const QString& text)
{
    // The first line goes into the block an empty document already has; a new block there would
    // leave a blank line on top.
    QTextCursor cursor(ui->textEdit->document());
    cursor.movePosition(QTextCursor::End);
    if (!ui->textEdit->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

} // namespace plug_speedtest
