#include "testkit/AccessRuleChecks.h"
#include "testkit/DateLocaleMain.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include "iface/BaseSessionInterface.h"
#include "iface/ModuleInterface.h"
#include "frame/Clock.h"

#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace talvix::test;

namespace {

// A widget's object name is appended to make the full session key, for example
// "Form_plug_sessionmap_dateEdit".
const QString kStateKey = QStringLiteral("Form_plug_sessionmap_");
const QString kCommand = QStringLiteral("SeanseCard");
const QString kBusy = QStringLiteral("busy: Запрос данных...");
const QString kBadJson = QStringLiteral("Ошибка: Неверный формат данных Json.");
const qint64 kCompany = 101;
const qint64 kAddress = 1001;
const QDateTime kNow(QDate(2024, 2, 20), QTime(12, 30, 15));

// Builds one hour of a day's reply. A default argument is a null QJsonValue, which is not the same
// as an undefined one, so hour(2, 3) carries disconnectCount and empty as JSON null; a key is left
// out only when QJsonValue::Undefined is passed.
QJsonObject hour(int index, const QJsonValue& sessions, const QJsonValue& interrupted = QJsonValue(),
                 const QJsonValue& empty = QJsonValue())
{
    QJsonObject object{{"hour", index}};
    if (!sessions.isUndefined())
        object.insert(QStringLiteral("connectCount"), sessions);
    if (!interrupted.isUndefined())
        object.insert(QStringLiteral("disconnectCount"), interrupted);
    if (!empty.isUndefined())
        object.insert(QStringLiteral("empty"), empty);
    return object;
}

// Hours 0 to hours - 1 with three sessions each. The default is a full day; quietDay(25) adds an
// hour 24, which malformedReplies() uses as a day that is too long.
QJsonArray quietDay(int hours = 24)
{
    QJsonArray day;
    for (int index = 0; index < hours; ++index)
        day.append(hour(index, 3));
    return day;
}

QTextTable* mapTable(QTextDocument* document)
{
    // The root frame's iterator visits text blocks as well as child frames. currentFrame() is null
    // for a block and the cast then gives null too, so the title and other plain text are passed
    // over until the first table; without a table the result is null, which the callers verify.
    for (auto frame = document->rootFrame()->begin(); !frame.atEnd(); ++frame) {
        if (auto* table = qobject_cast<QTextTable*>(frame.currentFrame()))
            return table;
    }
    return nullptr;
}

QString cellText(QTextTable* table, int row, int column)
{
    // The selection runs from the first to the last position inside the cell. selectedText() gives
    // paragraph breaks as a Unicode separator, and simplified() turns those and runs of blanks
    // into single spaces, so a cell of several lines compares as one.
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().simplified();
}

// "colour text" of a cell, "none" for a cell without a background (a cell without a class
// has the page's white).
QString cellLook(QTextTable* table, int row, int column)
{
    const QBrush background = table->cellAt(row, column).format().background();
    const QString colour = background.style() == Qt::NoBrush ? QStringLiteral("none") : background.color().name();
    const QString look = colour + QLatin1Char(' ') + cellText(table, row, column);
    // Trimming drops the blank left behind the colour when the cell has no text: one session gives
    // "#87e275", two give "#87e275 2".
    return look.trimmed();
}

// Width and height of the first page of a PDF, in points, by pdfinfo.
QSizeF pdfPageSize(const QString& fileName)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {fileName});
    // Both a tool that does not finish in ten seconds and output without a size line end in
    // QSizeF(), which is -1 by -1, so the callers' width > height check fails instead of passing
    // by accident.
    if (!pdfinfo.waitForFinished(10000))
        return QSizeF();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                                             .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return size.hasMatch() ? QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) : QSizeF();
}

QString pdfText(const QString& fileName)
{
    QProcess pdftotext;
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF. If the
    // tool cannot run, the text is empty and the caller's contains() check fails.
    pdftotext.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    pdftotext.waitForFinished(10000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// The server, host and module live for the whole run, while init() and cleanup() give each test
// its own log and the form is created by the test itself through open().
class SessionMapTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void moduleAnswers();
    void requestsPerDay();
    void cellsByCount();
    void monthLength_data();
    void monthLength();
    void malformedReplies_data();
    void malformedReplies();
    void withoutAddress();
    void escapesServerTexts();
    void savedMonth();
    void monthInNominative();
    void printAndSave();

private:
    // The default month is February of a leap year, which is why requestsPerDay() expects 29
    // dates.
    void open(const QDate& month = QDate(2024, 2, 10));
    QStringList refresh(const QJsonArray& rules);
    QTextDocument* document() const
    {
        return findWidget<QTextEdit>(form.get(), QStringLiteral("textEdit"))->document();
    }
    QToolButton* button(const char* name) const { return findWidget<QToolButton>(form.get(), QLatin1String(name)); }

    // The process id keeps the names of two runs on one machine apart.
    StandinServer server{QStringLiteral("tst_plug_sessionmap-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    module::Interface* sessionmap = nullptr;
    std::unique_ptr<UserLog> log;
    // Declared after the host, so a form still held at the end is destroyed before the host that
    // opened it.
    std::unique_ptr<QWidget> form;
    QTemporaryDir scratch;
};

void SessionMapTest::initTestCase()
{
    QString why;
    sessionmap = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_sessionmap")), &why);
    QVERIFY2(sessionmap, qPrintable(why));
    // Set before any form is opened; requestsPerDay() compares the "Обновлено" text with this very
    // second.
    talvix::Clock::set(kNow);
}

void SessionMapTest::cleanupTestCase()
{
    talvix::Clock::set(QDateTime());
}

void SessionMapTest::init()
{
    QVERIFY(server.reset());
    // The company and address names contain markup characters on purpose: escapesServerTexts()
    // expects to find them literally in the map's title.
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"),
                                  tableRule({idNameRow(kCompany, QStringLiteral("<i>Водоканал</i> & Co"))})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({idNameRow(kAddress, QStringLiteral("ул. <Мира>, 12"))})));
    log.reset(new UserLog(host.sessionObject()));
}

void SessionMapTest::cleanup()
{
    // The form goes first, so the log still exists while the form is being destroyed.
    form.reset();
    log.reset();
}

void SessionMapTest::open(const QDate& month)
{
    // The month must be in the session before the form is opened, because the form takes its
    // starting date from there; savedMonth() checks exactly that.
    host.session()->setValue(kStateKey + QStringLiteral("dateEdit"), month);
    form.reset(host.openForm(sessionmap, 1));
    QVERIFY(form);
    FormDriver driver(form.get());
    // The company is chosen before the address, as the address list is loaded for the chosen
    // company. withoutAddress() relies on the same reload to empty the list.
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_Company"), kCompany));
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_Address"), kAddress));
}

// Runs one update and returns what the user saw during it. The log is cleared just before the
// update, so events from opening the form or from an earlier refresh are not in the result.
// Several rules may be given, as when the first day gets another answer than the later ones.
QStringList SessionMapTest::refresh(const QJsonArray& rules)
{
    server.installFixture(kCommand, rules);
    log->clear();
    FormDriver(form.get()).update();
    return log->events();
}

void SessionMapTest::moduleAnswers()
{
    QCOMPARE(sessionmap->name(), QStringLiteral("plug_sessionmap"));
    QCOMPARE(sessionmap->title(), QStringLiteral("Карта сеансов связи"));
    QCOMPARE(sessionmap->group(), QStringLiteral("Администратор"));
    QCOMPARE(sessionmap->icon(), QStringLiteral("calendar"));
    talvix::test::verifyAllowedTo(sessionmap, {1, 2}, {0, 3, 129});
}

// One request a day of the month, each for the chosen address.
void SessionMapTest::requestsPerDay()
{
    open();
    QCOMPARE(refresh({tableRule(quietDay())}), (QStringList{kBusy, "hide"}));
    QStringList dates;
    // The record also holds the requests for the company and address lists made while opening the
    // form, so other commands are skipped.
    for (const QJsonObject& request : server.requests()) {
        const QMap<QString, QString> fields = fieldMap(request);
        if (fields.value("CMD") != kCommand)
            continue;
        QCOMPARE(request.value("script").toString(), QStringLiteral("admin.cgi"));
        QCOMPARE(fields.value("AddressId"), QString::number(kAddress));
        dates << fields.value("Date");
    }
    // The stored date is the 10th, yet the requests run from the first day of the month to the
    // last.
    QCOMPARE(dates.size(), 29);
    QCOMPARE(dates.first(), QStringLiteral("2024-02-01"));
    QCOMPARE(dates.last(), QStringLiteral("2024-02-29"));
    QCOMPARE(FormDriver(form.get()).countText(), QStringLiteral("Обновлено 2024-02-20 12:30:15"));
    QVERIFY(button("toolButton_ActPrint")->isEnabled());
    QVERIFY(button("toolButton_ActSave")->isEnabled());
}

// Each hour's cell by its sessions, interrupted sessions and the empty flag.
void SessionMapTest::cellsByCount()
{
    struct Case
    {
        QJsonObject hour;
        // The expected cellLook(): the background colour, then the text if the cell has any.
        const char* look;
    };
    // The rows sit at the edges of the colour steps: 1 and 2 sessions share a green, 3 has the
    // next, 10 and 24 share one and 25 starts the darkest. A single session prints no number. With
    // interrupted sessions the text is "sessions/interrupted", so 4 and 1 give "4/1", while -1
    // counts as none. The empty flag makes a cell white only without sessions: hour 10 is white,
    // hour 11 with 3 sessions stays green. A null count and the string "5" both look like zero,
    // which is red.
    const Case cases[] = {
        {hour(0, 1, 0), "#87e275"},          {hour(1, 2, 0), "#87e275 2"},      {hour(2, 3), "#67bf60 3"},
        {hour(3, 9, 0), "#44993d 9"},        {hour(4, 10, 0), "#337b2d 10"},    {hour(5, 24, 0), "#337b2d 24"},
        {hour(6, 25, 0), "#266022 25"},      {hour(7, 4, 1), "#dda842 4/1"},    {hour(8, 1, 1), "#ecb64f"},
        {hour(9, 0, 0), "#e23940"},          {hour(10, 0, 0, true), "#ffffff"}, {hour(11, 3, 0, true), "#67bf60 3"},
        {hour(12, QJsonValue()), "#e23940"}, {hour(13, "5"), "#e23940"},        {hour(14, 30, 2), "#ba793f 30/2"},
        {hour(15, 12, 3), "#ba883f 12/3"},   {hour(16, 6, 1), "#d09642 6/1"},   {hour(17, 2, -1), "#87e275 2"},
    };
    QJsonArray day;
    // Column 0 holds the day, so the list of looks starts with the day cell and hour N stands in
    // column N + 1.
    QStringList expected{QStringLiteral("#dedede 01")};
    for (const Case& one : cases) {
        day.append(one.hour);
        expected << QString::fromUtf8(one.look);
    }
    open();
    QCOMPARE(refresh({tableRule(day)}), (QStringList{kBusy, "hide"}));
    QTextTable* table = mapTable(document());
    QVERIFY(table);
    QStringList looks;
    // Row 0 is the heading, so row 1 is the first of the month; 18 cases and the day cell make 19
    // columns. The reply stops at hour 17, which shows that a day shorter than 24 hours is
    // accepted.
    for (int column = 0; column < int(std::size(cases)) + 1; ++column)
        looks << cellLook(table, 1, column);
    looks[0] = looks[0].section(QLatin1Char(' '), 0, 1); // the day, without its week-day name
    QCOMPARE(looks, expected);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("час>"));
    QCOMPARE(cellText(table, 0, 24), QStringLiteral("23"));
}

void SessionMapTest::monthLength_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("days");
    // The stored day differs between the rows (29, 1 and 18), so the number of table rows must
    // come from the month and not from the day.
    QTest::newRow("February of a leap year") << QDate(2024, 2, 29) << 29;
    QTest::newRow("February") << QDate(2023, 2, 1) << 28;
    QTest::newRow("December") << QDate(2026, 12, 18) << 31;
}

void SessionMapTest::monthLength()
{
    QFETCH(QDate, month);
    QFETCH(int, days);
    open(month);
    QCOMPARE(refresh({tableRule(quietDay())}), (QStringList{kBusy, "hide"}));
    QTextTable* table = mapTable(document());
    QVERIFY(table);
    // One heading row comes on top of the days, so the row with index "days" is the last day. Its
    // first two characters are the day number, before the week-day name.
    QCOMPARE(table->rows(), days + 1);
    QCOMPARE(cellText(table, days, 0).left(2), QString::number(days));
}

void SessionMapTest::malformedReplies_data()
{
    QTest::addColumn<QJsonArray>("rules");
    QTest::addColumn<QString>("message");
    QJsonObject later = tableRule(quietDay(25));
    QJsonObject first = tableRule(quietDay());
    // A "once" rule answers one request and then gives way to the next rule: the first day gets a
    // good reply and the second gets 25 hours. The fault thus comes after part of the month has
    // been read.
    first.insert(QStringLiteral("once"), true);
    QJsonArray withoutHour = quietDay();
    withoutHour[5] = QJsonObject{{"connectCount", 1}};
    QJsonArray notObject = quietDay();
    notObject[0] = 7;
    QTest::newRow("25 hours") << QJsonArray{tableRule(quietDay(25))} << kBadJson;
    QTest::newRow("25 hours on the second day") << QJsonArray{first, later} << kBadJson;
    QTest::newRow("hour without its key") << QJsonArray{tableRule(withoutHour)} << kBadJson;
    QTest::newRow("hour not an object") << QJsonArray{tableRule(notObject)} << kBadJson;
    QTest::newRow("refused") << QJsonArray{refusedRule(QStringLiteral("TABLE"))} << "Ошибка: Отказано сервером";
}

// A fault ends the map: the error after the busy text, the view empty, print and save off,
// and no "Обновлено" of the last map beside it.
void SessionMapTest::malformedReplies()
{
    QFETCH(QJsonArray, rules);
    QFETCH(QString, message);
    open();
    // A good map comes first, so that the text, the enabled buttons and the "Обновлено" line are
    // there to be taken away by the fault.
    QCOMPARE(refresh({tableRule(quietDay())}), (QStringList{kBusy, "hide"}));
    QVERIFY(FormDriver(form.get()).countText().startsWith(QStringLiteral("Обновлено ")));
    QCOMPARE(refresh(rules), (QStringList{kBusy, "hide", message}));
    QVERIFY(document()->toPlainText().isEmpty());
    QVERIFY(!button("toolButton_ActPrint")->isEnabled());
    QVERIFY(!button("toolButton_ActSave")->isEnabled());
    QCOMPARE(FormDriver(form.get()).countText(), QStringLiteral("<--  Обновите таблицу"));
}

// Without an address nothing is asked and the map shown stays.
void SessionMapTest::withoutAddress()
{
    open();
    QCOMPARE(refresh({tableRule(quietDay())}), (QStringList{kBusy, "hide"}));
    const QString shown = document()->toPlainText();
    // Emptying the address list on the server and then leaving and choosing the company again
    // makes the form reload it, which ends with a company chosen but no address.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    QVERIFY(FormDriver(form.get()).chooseData(QStringLiteral("comboBox_Company"), 0));
    QVERIFY(FormDriver(form.get()).chooseData(QStringLiteral("comboBox_Company"), kCompany));
    // Clears the recorded requests, so the emptiness check below speaks only of the refresh that
    // follows.
    QVERIFY(server.reset());
    QCOMPARE(refresh({tableRule(quietDay())}), (QStringList{kBusy, "hide", "Ошибка: Не указан адрес."}));
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(document()->toPlainText(), shown);
    QVERIFY(button("toolButton_ActSave")->isEnabled());
}

// Organisation and address names come as text, never as markup.
void SessionMapTest::escapesServerTexts()
{
    open();
    refresh({tableRule(quietDay())});
    // The title is the first line of the document. Had the names been inserted as HTML, "<i>"
    // would have become formatting and be absent from the plain text.
    const QString title = document()->toPlainText().section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(title.startsWith(QStringLiteral("Сеансы связи <i>Водоканал</i> & Co, ул. <Мира>, 12, ")),
             qPrintable(title));
}

// The month is kept when the user changes it, and comes back.
void SessionMapTest::savedMonth()
{
    open(QDate(2023, 5, 1));
    auto* month = findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit"));
    QCOMPARE(month->date(), QDate(2023, 5, 1));
    // Changing the month alone must leave the count text as it was; only the session value follows
    // the picker.
    const QString hint = FormDriver(form.get()).countText();
    month->setDate(QDate(2023, 7, 1));
    QCOMPARE(host.session()->value(kStateKey + "dateEdit", QVariant()).toDate(), QDate(2023, 7, 1));
    QCOMPARE(FormDriver(form.get()).countText(), hint);
}

// The picker names the month on its own ("декабрь", not the genitive "декабря"), and the
// month typed over it in that form is the one kept.
void SessionMapTest::monthInNominative()
{
    open(QDate(2026, 12, 1));
    auto* month = findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit"));
    QCOMPARE(month->text(), QStringLiteral("декабрь 2026"));
    const auto* caption = findWidget<QLabel>(form.get(), QStringLiteral("label"));
    QCOMPARE(caption->text() + QLatin1Char(' ') + month->text(), QStringLiteral("Месяц: декабрь 2026"));

    auto* field = month->findChild<QLineEdit*>();
    // Selects the month word up to the blank, so the typed letters replace "декабрь" and leave "
    // 2026" in place.
    field->setSelection(0, month->text().indexOf(QLatin1Char(' ')));
    for (const QChar letter : QStringLiteral("март")) {
        // The Cyrillic letter travels as the event's text with key code 0, since it has no Latin
        // key to press. The event goes to the date edit, which handles typing for its inner field.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(month, &press);
    }
    // Return makes the date edit take over the typed text.
    QTest::keyClick(month, Qt::Key_Return);
    QCOMPARE(month->text(), QStringLiteral("март 2026"));
    QCOMPARE(host.session()->value(kStateKey + "dateEdit", QVariant()).toDate(), QDate(2026, 3, 1));
}

// The preview and the PDF are landscape A4 with the map; HTML keeps the screen's colours.
void SessionMapTest::printAndSave()
{
    open();
    QCOMPARE(refresh({tableRule(quietDay())}), (QStringList{kBusy, "hide"}));

    const QString printed = scratch.filePath(QStringLiteral("printed.pdf"));
    bool fittedToWidth = false;
    // Stands in for the user at the preview. It points the preview's own printer at a PDF file and
    // emits paintRequested, so the form's painting code draws into the file. The lambda refers to
    // local variables, so it must not be called after this test function ends.
    log->setDialogAnswer([&](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview)
            return 0;
        fittedToWidth = preview->findChild<QPrintPreviewWidget*>()->zoomMode() == QPrintPreviewWidget::FitToWidth;
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(printed);
        emit preview->paintRequested(preview->printer());
        return 0;
    });
    button("toolButton_ActPrint")->click();
    QCOMPARE(log->events().last(), QStringLiteral("dialog: Предварительный просмотр"));
    QVERIFY(fittedToWidth);
    QSizeF page = pdfPageSize(printed);
    // Landscape A4 is about 842 by 595 points; the bound of 590 on the height rejects a smaller
    // sheet that merely happens to be wide.
    QVERIFY2(page.width() > page.height() && page.height() > 590, qPrintable(QString::number(page.width())));
    QVERIFY(pdfText(printed).contains(QStringLiteral("Сеансы связи")));

    const QString pdf = scratch.filePath(QStringLiteral("map.pdf"));
    log->clear();
    log->answerFilesWith(pdf, QStringLiteral("Документ PDF (*.pdf)"));
    button("toolButton_ActSave")->click();
    QCOMPARE(log->events(), (QStringList{"file: Сохранить", "Информация: Файл сохранен"}));
    QCOMPARE(log->fileDialogs().first().filter,
             QStringLiteral("Документ HTML (*.html);;Документ ODF (*.odf);;Документ PDF (*.pdf)"));
    page = pdfPageSize(pdf);
    QVERIFY2(page.width() > page.height() && page.height() > 590, qPrintable(QString::number(page.width())));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("нет связи")));

    const QString html = scratch.filePath(QStringLiteral("map.html"));
    log->clear();
    log->answerFilesWith(html, QStringLiteral("Документ HTML (*.html)"));
    button("toolButton_ActSave")->click();
    QCOMPARE(log->events().last(), QStringLiteral("Информация: Файл сохранен"));
    QFile file(html);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Three sessions in each hour of quietDay() give this green, the same colour cellsByCount()
    // expects on the screen.
    QVERIFY(saved.contains("#67bf60"));
    QVERIFY(saved.contains("9pt"));

    log->clear();
    // The folder does not exist, so the file cannot be created and the error path is taken.
    log->answerFilesWith(scratch.filePath(QStringLiteral("no/such/folder/map.pdf")),
                         QStringLiteral("Документ PDF (*.pdf)"));
    button("toolButton_ActSave")->click();
    QCOMPARE(log->events().last(), QStringLiteral("Ошибка: Файл не сохранен"));
}

// The class with Q_OBJECT is defined in this .cpp file, so the output of moc has to be included
// after it.
TALVIX_TEST_MAIN_WITH_DATE_LOCALE(SessionMapTest)
#include "SessionMapTest.moc"
