#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include "frame/Clock.h"
#include "log/LogFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace talvix::test;

namespace {

const QString kServerLog = QStringLiteral("plug_serverlog");
const QString kApiLog = QStringLiteral("plug_apilog");
// Used both as the server command that a fixture answers and, in clickWhileBusy, as the name
// expected among the recorded requests.
const QString kFileCommand = QStringLiteral("Get_LogFile");
const QString kListBusy = QStringLiteral("busy: Чтение списка файлов...");
const QString kFileBusy = QStringLiteral("busy: Чтение log файла...");
const QString kNotFound = QStringLiteral("Подтверждение: Строка не найдена. Продолжить поиск с начала файла?");
// The date fields expected in requests are written out as 2024-03-05, so changing this day means
// changing those strings too.
const QDate kToday(2024, 3, 5);
// The word "связи" stands once in the first line and once in the second, which searchToTheEnd
// relies on for its two matches. The third line has no time stamp and contains a tag, so it must
// come through as literal text.
const QStringList kLines{QStringLiteral("[10:20:30.123][inf] Начало сеанса связи"),
                         QStringLiteral("[10:20:31.000][err] Обрыв связи с концентратором"),
                         QStringLiteral("строка без метки <b>")};

QJsonObject fileRow(const QString& name)
{
    // There is no "open" member here: the server log lists such a row, while the API log counts it
    // as a file that could not be opened.
    return QJsonObject{{"file", name}};
}

// The colour a rendered log line's message gets, as the log's HTML rendering gives it.
QColor messageColour(const QString& line, bool dark)
{
    const QString html = vexa::logLineToHtml(vexa::LogHtmlSpan, line, dark);
    const auto matches = QRegularExpression(QStringLiteral("color: ?(#[0-9a-fA-F]{6})")).globalMatch(html);
    // Stays empty when the HTML has no colour; the QColor built from it is then invalid.
    QString last;
    // The iterator is copied because next() changes it and matches is const. Each match overwrites
    // the one before, so the last colour in the line wins, which belongs to the message and not to
    // what precedes it.
    for (auto it = matches; it.hasNext();)
        last = it.next().captured(1);
    return QColor(last);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, calling init() and cleanup() around
// each test function and each row of its _data table. The fixture members below are shared by
// these tests, so whatever a test changes in them must be undone there.
class LogViewersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void moduleAnswers();
    void startState();
    void serverLogRequests_data();
    void serverLogRequests();
    void serverLogFilterState();
    void apiLogButtons_data();
    void apiLogButtons();
    void listedAndSorted();
    void apiLogCountsUnopened();
    void listFailure();
    void fileShownLightAndDark();
    void fileFailure();
    void clickWhileBusy();
    void searchToTheEnd();
    void save();

private:
    // Account type 1 is the default because both modules allow it.
    void open(module::Interface* module, quint16 accountType = 1);
    template <typename Widget> Widget* widget(const char* name) const
    {
        // The search runs in the form that is open now. A pointer obtained here dies when open()
        // replaces the form, so fetch it again afterwards.
        return findWidget<Widget>(form.get(), QLatin1String(name));
    }
    QListWidget* files() const { return widget<QListWidget>("listWidget_Files"); }
    QTextEdit* text() const { return widget<QTextEdit>("textEdit"); }
    QString caption() const { return widget<QLabel>("label")->text(); }
    QStringList listed() const;
    void list();
    void loadFile(int row);
    void clearState(const QString& module);

    StandinServer server{QStringLiteral("tst_log_viewers")};
    // Handed over by address in initTestCase, so it is a member and outlives the individual tests.
    QTranslator translator;
    PluginHost host;
    // Set once in initTestCase and reused by each test; nothing here deletes them.
    module::Interface* serverLog = nullptr;
    module::Interface* apiLog = nullptr;
    std::unique_ptr<UserLog> log;
    // Members are destroyed in reverse order, so a form still open at the end goes before the log,
    // the host and the server.
    std::unique_ptr<QWidget> form;
};

void LogViewersTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(installProgramTranslation(&translator));
    QVERIFY2(host.loadCoreModules(server.url(QString())), qPrintable(host.error()));
    serverLog = host.loadModule(pluginPath(kServerLog));
    QVERIFY2(serverLog, qPrintable(host.error()));
    apiLog = host.loadModule(pluginPath(kApiLog));
    QVERIFY2(apiLog, qPrintable(host.error()));
    // Must come before any form is opened, since a new form takes its starting date from this
    // clock.
    talvix::Clock::set(QDateTime(kToday, QTime(23, 30)));
}

// Gives each test, and each data row, an empty request record, no saved filters and a fresh event
// log.
void LogViewersTest::init()
{
    QVERIFY(server.reset());
    clearState(kServerLog);
    clearState(kApiLog);
    // cleanup() has already deleted the previous UserLog, so two of them never watch the same
    // session at once.
    log.reset(new UserLog(host.sessionObject()));
}

// Overwrites the saved form values with null variants, under keys such as
// "Form_plug_serverlog_checkBox_Dark". Without this, a dark view or a manufacturer code left by
// one test would show up in the forms of later ones. A new saved setting needs its name added to
// the list.
void LogViewersTest::clearState(const QString& module)
{
    const QString key = QStringLiteral("Form_") + module + QLatin1Char('_');
    for (const char* name : {"dir", "checkBox_Dark", "lineEdit_Zorvan", "lineEdit_ManId", "spinBox_IdentNum",
                             "spinBox_Ver", "comboBox_DevType"})
        host.session()->setValue(key + QLatin1String(name), QVariant());
}

void LogViewersTest::cleanup()
{
    // The form goes first, while the log and the session it was opened in still exist.
    form.reset();
    log.reset();
}

void LogViewersTest::cleanupTestCase()
{
    talvix::Clock::set(QDateTime());
}

void LogViewersTest::open(module::Interface* module, quint16 accountType)
{
    // openForm() runs before reset() deletes the old form. A test that reopens a module therefore
    // sees only what the old form saved while it was still open, not anything its destructor might
    // write.
    form.reset(host.openForm(module, accountType));
    QVERIFY2(form, qPrintable(host.error()));
}

// Names are collected from top to bottom as shown, so comparing the result checks the sort order
// as well as the content.
QStringList LogViewersTest::listed() const
{
    QStringList names;
    for (int row = 0; row < files()->count(); ++row)
        names << files()->item(row)->text();
    return names;
}

void LogViewersTest::list()
{
    // Clearing first means that events() afterwards holds just what this one request caused.
    log->clear();
    widget<QPushButton>("pushButton")->click();
}

// Takes a row of the list as shown, after sorting, not as the server sent it.
void LogViewersTest::loadFile(int row)
{
    log->clear();
    files()->setCurrentRow(row);
    // setCurrentRow() does not emit itemClicked, so the signal is sent by hand to act as the mouse
    // click.
    emit files()->itemClicked(files()->item(row));
}

void LogViewersTest::moduleAnswers()
{
    for (module::Interface* module : {serverLog, apiLog}) {
        QCOMPARE(module->title(), QStringLiteral("Лог файлы"));
        QCOMPARE(module->group(), QStringLiteral("Администратор"));
        QCOMPARE(module->icon(), QStringLiteral("log"));
        QCOMPARE(module->order(), 3);
        QVERIFY(module->showInMenu() && !module->showOnToolBar() && !module->showOnHomePage());
        QVERIFY(!module->singleInstance());
        // Account type 1 passes when the second argument is true, so this refusal comes from the
        // false alone.
        QVERIFY(!module->isAllowed(1, false));
    }
    for (int type : {1, 2, 128, 129})
        QVERIFY2(serverLog->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
    for (int type : {0, 130, 131})
        QVERIFY2(!serverLog->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
    for (int type : {1, 2})
        QVERIFY2(apiLog->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
    // Type 129 separates the two modules: the server log accepts it and the API log does not.
    for (int type : {0, 3, 129})
        QVERIFY2(!apiLog->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
}

// Nothing saved: today's date, the concentrator filter, padded spin boxes, the device
// types, a light empty view, and no request.
void LogViewersTest::startState()
{
    open(serverLog);
    // The busy text for building the form is expected to be gone again by the time open() returns.
    QCOMPARE(log->events(), (QStringList{"busy: Инициализация интерфейса...", "hide"}));
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(widget<QDateEdit>("dateEdit")->date(), kToday);
    QVERIFY(widget<QRadioButton>("radioButton_Zorvan")->isChecked());
    QCOMPARE(widget<QSpinBox>("spinBox_IdentNum")->text(), QStringLiteral("00000000"));
    QCOMPARE(widget<QSpinBox>("spinBox_Ver")->text(), QStringLiteral("0x00"));
    QVERIFY(widget<QComboBox>("comboBox_DevType")->count() > 10);
    QVERIFY(!widget<QCheckBox>("checkBox_Dark")->isChecked());
    QVERIFY(text()->toPlainText().trimmed().isEmpty());
    QCOMPARE(text()->styleSheet(),
             QStringLiteral("QTextEdit { font: 12pt \"Courier New\"; color: #000000; background-color: #ffffff; }"));
    auto* zorvan = widget<QLineEdit>("lineEdit_Zorvan");
    // Typed key by key, because setText() bypasses a QLineEdit validator. The letter is dropped
    // and the digits on both sides of it stay.
    QTest::keyClicks(zorvan, QStringLiteral("12a34"));
    QCOMPARE(zorvan->text(), QStringLiteral("1234"));

    // Deletes the server log form, so zorvan must not be used from here on.
    open(apiLog);
    QVERIFY(widget<QRadioButton>("radioButton_Talvix")->isChecked());
    QCOMPARE(widget<QDateEdit>("dateEdit")->date(), kToday);
}

void LogViewersTest::serverLogRequests_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("zorvan");
    QTest::addColumn<int>("identNum");
    QTest::addColumn<QString>("manId");
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("ver");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("error");

    // The device columns are filled in although this filter ignores them, which shows that they
    // are not sent along.
    QTest::newRow("concentrator") << false << "1234" << 12345 << "abc" << 7 << 26
                                  << QStringList{"CMD=Get_ZorvanLogList", "Date=2024-03-05", "Zorvan=1234"}
                                  << QString();
    // The number 12345 is padded to eight digits and "abc" is sent in capitals, while 26 goes out
    // in decimal although the spin box shows a 0x prefix.
    QTest::newRow("device") << true << "1234" << 12345 << "abc" << 7 << 26
                            << QStringList{"CMD=Get_ZorvanLogList", "Date=2024-03-05", "DevType=7",
                                           "IdentNum=00012345",     "ManId=ABC",       "Ver=26"}
                            << QString();
    QTest::newRow("no concentrator number")
        << false << "" << 1 << "ABC" << 7 << 1 << QStringList() << QStringLiteral("Ошибка: Не указан номер Зорвана");
    // The concentrator number is filled in, yet it does not make up for the missing manufacturer
    // code when the device filter is chosen.
    QTest::newRow("no manufacturer") << true << "1234" << 1 << "" << 7 << 1 << QStringList()
                                     << QStringLiteral("Ошибка: Не указан ManId");
}

// The concentrator number alone, or the device's four fields (by name); an empty number or code
// sends nothing, says why and leaves the list as it was.
void LogViewersTest::serverLogRequests()
{
    QFETCH(bool, device);
    QFETCH(QString, zorvan);
    QFETCH(int, identNum);
    QFETCH(QString, manId);
    QFETCH(int, devType);
    QFETCH(int, ver);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);
    // A first list puts old.log into the view. Only then can the error rows tell a list left alone
    // from one that was emptied.
    QVERIFY(server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({fileRow("old.log")})));
    open(serverLog);
    widget<QLineEdit>("lineEdit_Zorvan")->setText(QStringLiteral("1"));
    list();
    // Drops the request of the first list, so the check for no requests below concerns the second
    // one alone. The fixture is installed again, now with another name, to tell a new answer from
    // the old one.
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({fileRow("new.log")})));

    widget<QRadioButton>(device ? "radioButton_Device" : "radioButton_Zorvan")->setChecked(true);
    widget<QLineEdit>("lineEdit_Zorvan")->setText(zorvan);
    widget<QSpinBox>("spinBox_IdentNum")->setValue(identNum);
    widget<QLineEdit>("lineEdit_ManId")->setText(manId);
    auto* types = widget<QComboBox>("comboBox_DevType");
    // The number in the data row is the item's stored data, not its position. findData() returns
    // -1 for an unknown type, which would leave the box without a selection.
    types->setCurrentIndex(types->findData(devType));
    widget<QSpinBox>("spinBox_Ver")->setValue(ver);
    list();
    if (error.isEmpty()) {
        QCOMPARE(log->events(), (QStringList{kListBusy, "hide"}));
        const QJsonObject request = server.lastRequest();
        QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
        QCOMPARE(sentFields(request), sent);
        QCOMPARE(listed(), QStringList{"new.log"});
    } else {
        // The busy text appears and goes even though nothing is sent, and the error comes after
        // it.
        QCOMPARE(log->events(), (QStringList{kListBusy, "hide", error}));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(listed(), QStringList{"old.log"});
    }
}

// What a list request keeps of the filters comes back in the next page; a refused
// request keeps nothing.
void LogViewersTest::serverLogFilterState()
{
    // An empty table is enough here, as the test looks at the saved filters and not at the list.
    QVERIFY(server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({})));
    open(serverLog);
    widget<QRadioButton>("radioButton_Device")->setChecked(true);
    widget<QLineEdit>("lineEdit_Zorvan")->setText(QStringLiteral("77"));
    widget<QSpinBox>("spinBox_IdentNum")->setValue(4321);
    widget<QSpinBox>("spinBox_Ver")->setValue(3);
    auto* types = widget<QComboBox>("comboBox_DevType");
    types->setCurrentIndex(types->findData(4));
    // Taken as text now, because the combo box is deleted when the form is reopened.
    const QString typeText = types->currentText();
    // ManId is still empty since init() cleared the saved one, so this first attempt is refused.
    list();
    QCOMPARE(log->events(), (QStringList{kListBusy, "hide", "Ошибка: Не указан ManId"}));
    widget<QLineEdit>("lineEdit_ManId")->setText(QStringLiteral("KAM"));
    list();

    open(serverLog);
    // The number comes back even though the device filter was chosen and the request did not need
    // it.
    QCOMPARE(widget<QLineEdit>("lineEdit_Zorvan")->text(), QStringLiteral("77"));
    QCOMPARE(widget<QLineEdit>("lineEdit_ManId")->text(), QStringLiteral("KAM"));
    QCOMPARE(widget<QSpinBox>("spinBox_IdentNum")->text(), QStringLiteral("00004321"));
    QCOMPARE(widget<QSpinBox>("spinBox_Ver")->value(), 3);
    QCOMPARE(widget<QComboBox>("comboBox_DevType")->currentText(), typeText);
}

void LogViewersTest::apiLogButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sent");
    const QString date = QStringLiteral("Date=2024-03-05");
    const QString command = QStringLiteral("CMD=Get_LogList");
    QTest::newRow("devices") << "radioButton_Talvix" << QStringList{command, date, "FindStr=/bin/talvix.cgi"};
    QTest::newRow("client") << "radioButton_Client" << QStringList{command, date, "FindStr=/bin/client.cgi"};
    QTest::newRow("admin") << "radioButton_Admin" << QStringList{command, date, "FindStr=/bin/admin.cgi"};
    QTest::newRow("subscribers") << "radioButton_Abonent" << QStringList{command, date, "FindStr=/bin/abonent.cgi"};
    QTest::newRow("sessions") << "radioButton_Session" << QStringList{command, date, "FindStr=/bin/session.cgi"};
    // Exclude=1 turns the search round: it goes with this choice and with "not containing", and
    // the other rows have no such field.
    QTest::newRow("unfinished") << "radioButton_Error"
                                << QStringList{command, date, "Exclude=1", "FindStr=----- Окончание. Время работы:"};
    // The outer spaces, the ampersand and the percent sign would reveal any trimming or faulty
    // encoding on the way to the server.
    QTest::newRow("containing") << "radioButton_IncText" << QStringList{command, date, "FindStr= ключ & 100% "};
    QTest::newRow("not containing") << "radioButton_ExcText"
                                    << QStringList{command, date, "Exclude=1", "FindStr= ключ & 100% "};
}

// Each of the eight choices, as the server recorded it; the typed text goes as typed.
void LogViewersTest::apiLogButtons()
{
    QFETCH(QString, button);
    QFETCH(QStringList, sent);
    QVERIFY(server.installFixture(QStringLiteral("Get_LogList"), tableRule({})));
    open(apiLog);
    // Filled in for each row, so the rows with a fixed search string also prove that the typed
    // text does not leak into them.
    widget<QLineEdit>("lineEdit")->setText(QStringLiteral(" ключ & 100% "));
    // The button name is a QString from the data table, while widget() takes a character pointer,
    // so findWidget is called directly.
    findWidget<QRadioButton>(form.get(), button)->setChecked(true);
    list();
    QCOMPARE(log->events(), (QStringList{kListBusy, "hide"}));
    QCOMPARE(sentFields(server.lastRequest()), sent);
    QCOMPARE(server.lastRequest().value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
}

// The list runs ascending, or descending with the box ticked, at once; a day without
// files lists nothing.
void LogViewersTest::listedAndSorted()
{
    // The server's order is neither ascending nor descending, so a correct result has to come from
    // the form's own sorting.
    QVERIFY(server.installFixture(QStringLiteral("Get_ZorvanLogList"),
                                  tableRule({fileRow("120000.log"), fileRow("080000.log"), fileRow("230000.log")})));
    open(serverLog);
    widget<QLineEdit>("lineEdit_Zorvan")->setText(QStringLiteral("5"));
    list();
    QCOMPARE(listed(), (QStringList{"080000.log", "120000.log", "230000.log"}));
    QCOMPARE(caption(), QStringLiteral("Найдено файлов: 3"));
    // No new list() here: ticking the box must reorder the rows already shown. The list() that
    // follows checks that a fresh answer obeys the box too.
    widget<QCheckBox>("checkBox_Sort")->setChecked(true);
    QCOMPARE(listed(), (QStringList{"230000.log", "120000.log", "080000.log"}));
    list();
    QCOMPARE(listed(), (QStringList{"230000.log", "120000.log", "080000.log"}));

    QVERIFY(server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({})));
    list();
    QCOMPARE(listed(), QStringList());
    QCOMPARE(caption(), QStringLiteral("Найдено файлов: 0"));
}

// Files the server could not open (and those without "open") are counted, not listed.
void LogViewersTest::apiLogCountsUnopened()
{
    // Two rows are open, one says false and one has no "open" at all, giving two listed files and
    // two counted as failed.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_LogList"),
        tableRule({QJsonObject{{"open", true}, {"file", "b.log"}}, QJsonObject{{"open", false}, {"file", "c.log"}},
                   fileRow("d.log"), QJsonObject{{"open", true}, {"file", "a.log"}}})));
    open(apiLog);
    list();
    QCOMPARE(listed(), (QStringList{"a.log", "b.log"}));
    QCOMPARE(caption(), QStringLiteral("Найдено файлов: 2; Не удалось открыть: 2"));

    QVERIFY(server.installFixture(QStringLiteral("Get_LogList"),
                                  tableRule({QJsonObject{{"open", false}, {"file", "c.log"}}})));
    list();
    QCOMPARE(listed(), QStringList());
    // One and not three: the count starts again with each list.
    QCOMPARE(caption(), QStringLiteral("Найдено файлов: 0; Не удалось открыть: 1"));
}

// A refused list: the server's text after the busy text has gone; the view stays empty.
void LogViewersTest::listFailure()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_LogList"),
                                  tableRule({QJsonObject{{"open", true}, {"file", "a.log"}}})));
    QVERIFY(server.installFixture(kFileCommand, tableRule(QJsonArray::fromStringList(kLines))));
    open(apiLog);
    list();
    // Fills the list, the caption and the view first, so that the refusal below has something to
    // clear.
    loadFile(0);
    QVERIFY(server.installFixture(QStringLiteral("Get_LogList"),
                                  refusedRule("TABLE", 7, QStringLiteral("Каталог логов недоступен"))));
    list();
    QCOMPARE(log->events(), (QStringList{kListBusy, "hide", "Ошибка: Каталог логов недоступен"}));
    QCOMPARE(listed(), QStringList());
    // The caption is empty after a refusal, unlike a day without files, which reads "Найдено
    // файлов: 0".
    QCOMPARE(caption(), QString());
    QVERIFY(text()->toPlainText().trimmed().isEmpty());
}

// The file of the clicked name and of the date shown at the click; the server's text as
// the caption (plain, never markup); each line coloured by its kind, on white or black.
void LogViewersTest::fileShownLightAndDark()
{
    QVERIFY(
        server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({fileRow("a.log"), fileRow("b.log")})));
    QJsonObject file = tableRule(QJsonArray::fromStringList(kLines));
    // toObject() returns a copy, so the changed envelope has to be put back into the file object
    // before it is installed.
    QJsonObject envelope = file.value(QStringLiteral("envelope")).toObject();
    envelope.insert(QStringLiteral("text"), QStringLiteral("<b>b.log</b>: 3 строки"));
    file.insert(QStringLiteral("envelope"), envelope);
    QVERIFY(server.installFixture(kFileCommand, file));
    open(serverLog);
    widget<QLineEdit>("lineEdit_Zorvan")->setText(QStringLiteral("5"));
    list();
    // Changed after the list was fetched for 5 March. The file request must carry 1 March, the
    // date shown when the row is clicked.
    widget<QDateEdit>("dateEdit")->setDate(QDate(2024, 3, 1));
    loadFile(1);
    QCOMPARE(log->events(), (QStringList{kFileBusy, "hide"}));
    QCOMPARE(sentFields(server.lastRequest()), (QStringList{"CMD=Get_LogFile", "Date=2024-03-01", "Name=b.log"}));
    QCOMPARE(server.lastRequest().value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
    QCOMPARE(caption(), QStringLiteral("<b>b.log</b>: 3 строки"));
    QCOMPARE(widget<QLabel>("label")->textFormat(), Qt::PlainText);
    // Only the first three lines are compared, so an extra line end after the text does not
    // matter.
    QCOMPARE(text()->toPlainText().split(QLatin1Char('\n')).mid(0, 3), kLines);
    QCOMPARE(text()->textCursor().position(), 0);

    // The error line's message, as shown.
    const auto messageShown = [this] {
        // Looks the phrase up again on each call, because a cursor or format kept from before the
        // switch to dark would not describe the newly coloured text.
        return text()
            ->document()
            ->find(QStringLiteral("Обрыв связи с концентратором"))
            .charFormat()
            .foreground()
            .color();
    };
    QCOMPARE(messageShown(), messageColour(kLines.at(1), false));
    widget<QCheckBox>("checkBox_Dark")->setChecked(true);
    QCOMPARE(text()->styleSheet(),
             QStringLiteral("QTextEdit { font: 12pt \"Courier New\"; color: #ffffff; background-color: #000000; }"));
    QCOMPARE(text()->toPlainText().split(QLatin1Char('\n')).mid(0, 3), kLines);
    QCOMPARE(messageShown(), messageColour(kLines.at(1), true));
    // Without a difference between the two colours, the comparisons above could pass with no
    // recolouring. Two invalid colours are equal, so this also fails if the rendering yields none.
    QVERIFY(messageColour(kLines.at(1), true) != messageColour(kLines.at(1), false));

    // The choice is the user's and comes back.
    open(serverLog);
    QVERIFY(widget<QCheckBox>("checkBox_Dark")->isChecked());
    QVERIFY(text()->styleSheet().contains(QStringLiteral("background-color: #000000")));
}

// A refused file empties the view that the first load filled and shows the general caption, so no
// text of the earlier file remains under the new error.
void LogViewersTest::fileFailure()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_LogList"),
                                  tableRule({QJsonObject{{"open", true}, {"file", "a.log"}}})));
    QVERIFY(server.installFixture(kFileCommand, tableRule(QJsonArray::fromStringList(kLines))));
    open(apiLog);
    list();
    loadFile(0);
    QVERIFY(server.installFixture(kFileCommand, refusedRule("TABLE", 7, QStringLiteral("Файл не найден"))));
    // The same row again: only the server's answer has changed. loadFile() clears the log, so the
    // events below belong to this refused attempt.
    loadFile(0);
    QCOMPARE(log->events(), (QStringList{kFileBusy, "hide", "Ошибка: Файл не найден"}));
    QCOMPARE(caption(), QStringLiteral("Текст лог файла:"));
    QVERIFY(text()->toPlainText().isEmpty());
}

// While a file is read, another click and the list button do nothing.
void LogViewersTest::clickWhileBusy()
{
    QVERIFY(server.installFixture(
        QStringLiteral("Get_LogList"),
        tableRule({QJsonObject{{"open", true}, {"file", "a.log"}}, QJsonObject{{"open", true}, {"file", "b.log"}}})));
    QJsonObject slow = tableRule(QJsonArray::fromStringList(kLines));
    // The answer takes 600 ms and the timer below fires after 150 ms, so its clicks fall while the
    // first file is still being read.
    slow.insert(QStringLiteral("delay"), 600);
    QVERIFY(server.installFixture(kFileCommand, slow));
    open(apiLog);
    list();
    // Must be set up before loadFile(), which returns only after the answer has come; the timer
    // runs in the event loop that turns during that wait.
    QTimer::singleShot(150, this, [this] {
        emit files()->itemClicked(files()->item(1));
        widget<QPushButton>("pushButton")->click();
    });
    loadFile(0);
    // One list and one file request: neither the click on b.log nor the list button sent anything,
    // and neither was kept for later.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_LogList", "Get_LogFile"}));
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("Name")), QStringLiteral("a.log"));
    QCOMPARE(log->events(), (QStringList{kFileBusy, "hide"}));
}

// The search runs forward; at the end it asks before starting again from the top, and a
// no leaves the cursor where it was. An empty view is not searched.
void LogViewersTest::searchToTheEnd()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({fileRow("a.log")})));
    QVERIFY(server.installFixture(kFileCommand, tableRule(QJsonArray::fromStringList(kLines))));
    open(serverLog);
    // Written in capitals while the log has lower case, so the matches below also show that case
    // is ignored.
    widget<QLineEdit>("lineEdit_Search")->setText(QStringLiteral("СВЯЗИ"));
    auto* search = widget<QToolButton>("toolButton_Search");
    search->click();
    QVERIFY(log->boxes().isEmpty());

    widget<QLineEdit>("lineEdit_Zorvan")->setText(QStringLiteral("5"));
    list();
    loadFile(0);
    // loadFile() leaves its busy events behind, and the comparisons below expect nothing but the
    // question box.
    log->clear();
    search->click();
    QCOMPARE(text()->textCursor().selectedText(), QStringLiteral("связи"));
    // With a match selected, the cursor position is the end of the match, from which the next
    // search goes on.
    const int first = text()->textCursor().position();
    search->click();
    QCOMPARE(text()->textCursor().selectedText(), QStringLiteral("связи"));
    const int second = text()->textCursor().position();
    QVERIFY(second > first);
    // The answer has to be in place before the click, because the box is raised during it. Both
    // matches are used up by now, so this third search reaches the end.
    log->answerBoxesWith(QStringLiteral("Отмена"));
    search->click();
    QCOMPARE(log->events(), QStringList{kNotFound});
    QCOMPARE(text()->textCursor().position(), second);

    log->answerBoxesWith(QStringLiteral("Да"));
    search->click();
    // The log was not cleared in between, so the question answered with no is still there beside
    // this one.
    QCOMPARE(log->events(), (QStringList{kNotFound, kNotFound}));
    // After a yes the same click already finds the first match again; no further click is needed.
    QCOMPARE(text()->textCursor().position(), first);
    QCOMPARE(text()->textCursor().selectedText(), QStringLiteral("связи"));
}

// The shown text without colours and one more line feed; the folder is kept for the next
// save, which suggests the current file's name in it. A file that cannot be opened keeps
// the folder.
void LogViewersTest::save()
{
    QVERIFY(
        server.installFixture(QStringLiteral("Get_ZorvanLogList"), tableRule({fileRow("a.log"), fileRow("b.log")})));
    QVERIFY(server.installFixture(kFileCommand, tableRule(QJsonArray::fromStringList(kLines))));
    QTemporaryDir dir;
    open(serverLog);
    widget<QLineEdit>("lineEdit_Zorvan")->setText(QStringLiteral("5"));
    list();
    loadFile(0);
    auto* save = widget<QToolButton>("toolButton_Save");
    const QString path = dir.filePath(QStringLiteral("saved.log"));
    log->clear();
    log->answerFilesWith(path);
    save->click();
    QCOMPARE(log->events(),
             (QStringList{"file: Сохранить файл", "busy: Сохранение файла...", "hide", "Информация: Файл сохранен."}));
    // No folder has been saved yet, so the suggestion is the bare file name.
    QCOMPARE(log->fileDialogs().first().directory, QStringLiteral("a.log"));
    QCOMPARE(log->fileDialogs().first().filter, QStringLiteral("Файл лог файла (*.log);;Все файлы (*)"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Read without text mode, so line ends are compared exactly as they were written.
    QCOMPARE(QString::fromUtf8(saved.readAll()), text()->toPlainText() + QLatin1Char('\n'));
    // Makes sure that the comparison above was not between two empty texts.
    QVERIFY(text()->toPlainText().startsWith(kLines.first()));

    // Just the current row moves and no file is loaded; the suggested name follows the row.
    files()->setCurrentRow(1);
    // The folder "none" does not exist and opening a file does not create it, so the save fails.
    const QString missing = dir.filePath(QStringLiteral("none/saved.log"));
    // Also drops the recorded file dialogs, so first() below means the dialog of this save.
    log->clear();
    log->answerFilesWith(missing);
    save->click();
    QCOMPARE(log->fileDialogs().first().directory, QDir::toNativeSeparators(dir.path() + QLatin1Char('/')) + "b.log");
    QCOMPARE(log->events(), (QStringList{"file: Сохранить файл", "Ошибка: Не удалось открыть файл\n" + missing}));

    open(serverLog);
    log->clear();
    log->answerFilesWith(QString());
    widget<QToolButton>("toolButton_Save")->click();
    // The new form has no current file, so the folder stands alone with its closing separator. It
    // is the one from the successful save, not the missing "none" folder, and it outlived the form
    // that saved it.
    QCOMPARE(log->fileDialogs().first().directory, QDir::toNativeSeparators(dir.path() + QLatin1Char('/')));
}

// Supplies main() with an application object and runs the class. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(LogViewersTest)
#include "LogViewersTest.moc"
