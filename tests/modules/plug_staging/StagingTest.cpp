/*
 * Runs a list module with a table of device readings through its real form, inside a test host
 * that talks to a test server. The module is loaded once and shared, while the tests open their
 * own forms, set filters and refresh. They then check the request the server got, or the table,
 * count label and messages the answer led to. Widgets are found by object name, so renaming one in
 * the form breaks the tests that look it up.
 */
#include "../DeviceListsSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace devicelists;

namespace {

// Stands in the count label until a refresh succeeds: on a newly opened form, and still there
// after an answer that breaks off partway.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы...");

// Builds one element of the table answer. Only the manufacturer code and the readings vary, so
// tests tell rows apart by the code.
QJsonObject reading(const QString& manId, const QJsonArray& values)
{
    return {{QStringLiteral("manId"), manId},
            {QStringLiteral("identNum"), 42},
            {QStringLiteral("devType"), 7},
            {QStringLiteral("ver"), 1},
            {QStringLiteral("recDate"), QStringLiteral("2026-12-17 08:15:02")},
            {QStringLiteral("arcDate"), QStringLiteral("2026-12-17 08:00:00")},
            {QStringLiteral("values"), values}};
}

// Clicks into the empty masked field near its right end, as a user does, and types: the
// keys fill it from the first position.
void typeMasked(QLineEdit* line, const QString& keys)
{
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 4, line->height() / 2));
    QTest::keyClicks(line, keys);
}

} // namespace

// QObject has to stay the first base, as moc requires. The bench base supplies the host and the
// server that the tests use.
class StagingTest : public QObject, private ListHostBench
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. initTestCase runs once at the start, init before
    // each test and each data row, and a slot ending in _data supplies the rows for the slot of
    // the same name.
    void initTestCase();
    void init();

    void metadataAndAccess();
    void opensReadOnly();
    void requestFields_data();
    void requestFields();
    void versionRange();
    void fillFromSample();
    void readingLines_data();
    void readingLines();
    void malformedElementKeepsRowsBefore();
    void failedRequests_data();
    void failedRequests();
    void exportWithoutHeader();
    void copyAndSearch();
    void savedFiltersRestored();

private:
    // The caller owns the form; the tests hold it in a unique_ptr, so it is gone before the next
    // test starts.
    QWidget* open(ushort accountType) { return host.openForm(staging, accountType); }

    // Set in initTestCase and only read afterwards. If loading fails, Qt Test skips the tests, so
    // they don't meet a null pointer here.
    module::Interface* staging = nullptr;
};

void StagingTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    // The "time-out" row in failedRequests_data delays its answer beyond this limit, so the two
    // values have to change together.
    host.session()->setServerTimeout(3);
    staging = host.loadModule(talvix::test::pluginPath(QStringLiteral("plug_staging")));
    QVERIFY2(staging, qPrintable(host.error()));
}

void StagingTest::init()
{
    QVERIFY(startTest(&host, server));
}

void StagingTest::metadataAndAccess()
{
    verifyListModuleMetadata(staging, {"plug_staging", "1.0.0", "Временная таблица приборов",
                                       "Модуль: Временная таблица приборов.", "Администратор", "log", 1, 9,
                                       ListModuleMetadata::Menu});
    // The list takes both sides of each limit: 0 is refused and 1 allowed, 128 allowed and 129
    // refused. With false as the second argument even the allowed types are refused.
    for (int type : {0, 1, 2, 4, 128, 129, 130, 131, 132}) {
        QCOMPARE(staging->isAllowed(ushort(type), true), type >= 1 && type <= 128);
        QVERIFY(!staging->isAllowed(ushort(type), false));
    }
}

void StagingTest::opensReadOnly()
{
    // Created before the form, so that it catches the messages shown during opening. Tests that
    // care only about later messages create it after opening.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Инициализация интерфейса..."), QStringLiteral("hide")}));
    // isVisibleTo asks whether the frame would be shown if the form were, so the answer doesn't
    // depend on the form being on screen.
    QVERIFY(!child<QFrame>(form.get(), "frame_Navigator")->isVisibleTo(form.get()));
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
    for (const char* name :
         {"lineEdit_FilterManId", "lineEdit_FilterIdentNum", "comboBox_FilterDevType", "spinBox_FilterVer"})
        QVERIFY2(!child<QWidget>(form.get(), name)->isEnabled(), name);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // A current row is needed for the row buttons to be enabled. click() does nothing on a
    // disabled button, so without it the check on deleting would prove nothing.
    table->setCurrentCell(0, 3);
    // The row buttons follow the current row, though the user never sees them.
    QVERIFY(button(form.get(), "toolButton_NavEdit")->isEnabled());
    button(form.get(), "toolButton_NavDel")->click();
    QVERIFY(log.eventsOf(QStringLiteral("Подтверждение")).isEmpty());
    // The one request is the refresh above; a deletion that got through would add a second.
    QCOMPARE(server.requests().size(), 1);
}

void StagingTest::requestFields_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Fields>("fields");

    // The command alone, which is what an unfiltered refresh sends. The other rows add to it the
    // fields their filters should produce.
    const Fields plain = {{QStringLiteral("CMD"), QStringLiteral("Get_TmpDevTable")}};
    QTest::newRow("no filter") << Setup([](QWidget*) {}) << plain;
    // The tick decides whether a field is sent, not its content: a ticked but empty filter goes
    // out as an empty string.
    QTest::newRow("empty manufacturer code") << Setup([](QWidget* form) { tick(form, "checkBox_FilterManId"); })
                                             << withField(plain, QStringLiteral("ManId"), QString());
    QTest::newRow("manufacturer code in capitals") << Setup([](QWidget* form) {
        tick(form, "checkBox_FilterManId");
        // The field turns letters into capitals and doesn't take the digit, so "bmt7" becomes
        // "BMT".
        typeMasked(child<QLineEdit>(form, "lineEdit_FilterManId"), QStringLiteral("bmt7"));
    }) << withField(plain, QStringLiteral("ManId"), QStringLiteral("BMT"));
    QTest::newRow("identity number") << Setup([](QWidget* form) {
        tick(form, "checkBox_FilterIdentNum");
        // The letter is dropped and the digits close up, so "12a345678" becomes "12345678".
        typeMasked(child<QLineEdit>(form, "lineEdit_FilterIdentNum"), QStringLiteral("12a345678"));
    }) << withField(plain, QStringLiteral("IdentNum"), QStringLiteral("12345678"));
    QTest::newRow("device type and version")
        << Setup([](QWidget* form) {
               tick(form, "checkBox_FilterDevType");
               chooseData(form, "comboBox_FilterDevType", 7);
               tick(form, "checkBox_FilterVer");
               // The request carries type and version in decimal, while the table shows them in
               // hexadecimal, such as 0x07.
               child<QSpinBox>(form, "spinBox_FilterVer")->setValue(255);
           })
        << withField(withField(plain, QStringLiteral("DevType"), QStringLiteral("7")), QStringLiteral("Ver"),
                     QStringLiteral("255"));
    QTest::newRow("values of filters not ticked") << Setup([](QWidget* form) {
        chooseData(form, "comboBox_FilterDevType", 7);
        child<QSpinBox>(form, "spinBox_FilterVer")->setValue(3);
    }) << plain;
}

void StagingTest::requestFields()
{
    QFETCH(Setup, setup);
    QFETCH(Fields, fields);

    // An administrator of the whole system: still no organisation is sent.
    std::unique_ptr<QWidget> form(open(1));
    setup(form.get());
    verifyRefreshSends(form.get(), server, fields);
}

void StagingTest::versionRange()
{
    std::unique_ptr<QWidget> form(open(1));
    auto* version = child<QSpinBox>(form.get(), "spinBox_FilterVer");
    // QSpinBox pulls a value outside its range to the nearest limit: 256 becomes 255 and -1
    // becomes 0.
    version->setValue(256);
    QCOMPARE(version->value(), 255);
    version->setValue(-1);
    QCOMPARE(version->value(), 0);
}

void StagingTest::fillFromSample()
{
    // The other tests open the form with account type 1; this one shows that type 2 can load the
    // table too.
    std::unique_ptr<QWidget> form(open(2));
    // No fixture is installed here, so the rows come from the server's own sample.
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(headerTexts(table), (QStringList{QStringLiteral("WMBus\nManId"), QStringLiteral("WMBus\nIdentNum"),
                                              QStringLiteral("WMBus\nDevType"), QStringLiteral("WMBus\nVer"),
                                              QStringLiteral("Дата записи (UTC)"),
                                              QStringLiteral("Дата показаний (UTC)"), QStringLiteral("Показания")}));
    QCOMPARE(table->rowCount(), 3);
    // The first six columns only; the text of the readings column is covered by readingLines.
    QCOMPARE(rowTexts(form.get(), 0).mid(0, 6),
             (QStringList{QStringLiteral("BMT"), QStringLiteral("12345901"), QStringLiteral("0x07 - Вода (счетчик)"),
                          QStringLiteral("0x01"), QStringLiteral("2026-12-17 08:15:02"),
                          QStringLiteral("2026-12-17 08:00:00")}));
    QCOMPARE(table->item(2, 3)->text(), QStringLiteral("0x10"));
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 6)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // The flags are compared as a whole, so a cell that became editable would fail here.
    QCOMPARE(table->item(0, 6)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(table->item(0, 6)->data(Qt::UserRole), QVariant());
    // Row backgrounds alternate, white for rows 0 and 2 and light grey for row 1.
    QCOMPARE(table->item(0, 4)->background().color(), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(table->item(1, 4)->background().color(), QColor(0xF0, 0xF0, 0xF0));
    QCOMPARE(table->item(2, 4)->background().color(), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 3"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
}

void StagingTest::readingLines_data()
{
    QTest::addColumn<QJsonArray>("values");
    QTest::addColumn<QString>("text");

    const QJsonObject volume = {{QStringLiteral("edId"), 11},
                                {QStringLiteral("titleId"), 5},
                                {QStringLiteral("val"), QStringLiteral("12.345")}};
    // Works on a copy, so the full entry keeps its value for the other rows.
    QJsonObject withoutValue = volume;
    withoutValue.remove(QStringLiteral("val"));
    const QString volumeText = QStringLiteral("Объем: 12.345 л");
    QTest::newRow("none") << QJsonArray() << QString();
    QTest::newRow("one") << QJsonArray{volume} << volumeText;
    // Each entry gives one line and the lines are joined by a line break. The entry without a
    // value gives an empty line, so the text ends in a break.
    QTest::newRow("three, the last without a value")
        << QJsonArray{volume, volume, withoutValue} << volumeText + QLatin1Char('\n') + volumeText + QLatin1Char('\n');
    // A bad entry inside the readings costs only its own line, which stays empty. A bad element of
    // the table itself fails the refresh, as malformedElementKeepsRowsBefore shows.
    QTest::newRow("an entry that is no object") << QJsonArray{7, volume} << QLatin1Char('\n') + volumeText;
}

void StagingTest::readingLines()
{
    QFETCH(QJsonArray, values);
    QFETCH(QString, text);

    QVERIFY(
        server.installFixture(QStringLiteral("Get_TmpDevTable"), tableRule({reading(QStringLiteral("BMT"), values)})));
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->item(0, 6)->text(), text);
}

void StagingTest::malformedElementKeepsRowsBefore()
{
    // The second of three elements is a string. The row before it stays, the refresh fails there,
    // and "CCC" after it never reaches the table.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_TmpDevTable"),
        tableRule({reading(QStringLiteral("AAA"), {}), QStringLiteral("x"), reading(QStringLiteral("CCC"), {})})));
    std::unique_ptr<QWidget> form(open(1));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    // The list's own text has no full stop.
    QCOMPARE(log.events(),
             (QStringList{kBusyTable, QStringLiteral("hide"), QStringLiteral("Ошибка: Неверный формат данных")}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("AAA"));
    // One row is in the table, yet the label keeps the hint rather than counting an incomplete
    // list.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

void StagingTest::failedRequests_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("message");

    QTest::newRow("refused") << refusedRule(QStringLiteral("TABLE"), 7, QStringLiteral("Нет таблицы"))
                             << QStringLiteral("Ошибка: Нет таблицы");
    QJsonObject late = tableRule({reading(QStringLiteral("AAA"), {})});
    // The answer itself is well formed, so the delay alone makes this request fail.
    late.insert(QStringLiteral("delay"), 6000);
    QTest::newRow("time-out") << late << QString();
}

void StagingTest::failedRequests()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, message);

    QVERIFY(server.installFixture(QStringLiteral("Get_TmpDevTable"), rule));
    std::unique_ptr<QWidget> form(open(1));
    UserLog log(host.sessionObject());
    verifyRefreshFails(form.get(), log, kBusyTable, message);
    // Neither failure delivers any rows, so the table stays empty.
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
}

void StagingTest::exportWithoutHeader()
{
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    // Set before the click, because the export reads it while handling the click. The empty name
    // plays the part of a user who cancels.
    host.tableExportObject()->setProperty("answerFile", QString());
    UserLog log(host.sessionObject());
    button(form.get(), "toolButton_ActExcel")->click();
    // value(0) on an empty list gives an empty map, so an export that was never called fails on
    // the title below instead of crashing.
    const QVariantMap call = host.tableExportObject()->property("calls").toList().value(0).toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Временная таблица"));
    QCOMPARE(call.value(QStringLiteral("header")).toString(), QString());
    QCOMPARE(call.value(QStringLiteral("rows")).toInt(), 3);
    // A cancelled export says nothing.
    QVERIFY(log.events().isEmpty());
}

void StagingTest::copyAndSearch()
{
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    QWidget* window = host.window();
    // Qt delivers shortcuts only to the active window, so the window is shown and activated before
    // keys are sent.
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    // Emptied first, so that text found later can only come from the keys pressed below.
    QApplication::clipboard()->clear();
    QTest::keyClick(form.get(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().isEmpty());
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    // Cells are separated by tabs and rows by line breaks, with no break after the last row.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("BMT\t12345901\nZRI\t70010009"));

    UserLog log(host.sessionObject());
    auto* search = child<QLineEdit>(form.get(), "lineEdit_ActSearch");
    search->setText(QStringLiteral("emh"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(table->currentRow(), 2);
    search->setText(QStringLiteral("XYZ"));
    QTest::keyClick(search, Qt::Key_Return);
    // Hidden before the last check, because a failing QCOMPARE returns at once and would leave the
    // window open for the next test.
    window->hide();
    // The single message belongs to the second search; the first, which found its row, said
    // nothing.
    QCOMPARE(log.events(), QStringList{QStringLiteral("Информация: Текст не найден.")});
}

void StagingTest::savedFiltersRestored()
{
    {
        // The inner scope destroys this form before the next one opens, so the second can only get
        // its values from what was saved.
        std::unique_ptr<QWidget> form(open(1));
        tick(form.get(), "checkBox_FilterManId");
        type(form.get(), "lineEdit_FilterManId", QStringLiteral("ZRI"));
        // This filter and the version below stay unticked on purpose: their values have to be kept
        // as well as those of ticked filters.
        type(form.get(), "lineEdit_FilterIdentNum", QStringLiteral("700"));
        tick(form.get(), "checkBox_FilterDevType");
        chooseData(form.get(), "comboBox_FilterDevType", 4);
        child<QSpinBox>(form.get(), "spinBox_FilterVer")->setValue(16);
    }
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterManId")->isChecked());
    QCOMPARE(child<QLineEdit>(form.get(), "lineEdit_FilterManId")->text(), QStringLiteral("ZRI"));
    // Restoring a tick also has to enable its input, just as an unticked filter leaves its input
    // disabled.
    QVERIFY(child<QLineEdit>(form.get(), "lineEdit_FilterManId")->isEnabled());
    QVERIFY(!child<QCheckBox>(form.get(), "checkBox_FilterIdentNum")->isChecked());
    QCOMPARE(child<QLineEdit>(form.get(), "lineEdit_FilterIdentNum")->text(), QStringLiteral("700"));
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterDevType")->isChecked());
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterDevType")->currentData().toInt(), 4);
    QVERIFY(!child<QCheckBox>(form.get(), "checkBox_FilterVer")->isChecked());
    QCOMPARE(child<QSpinBox>(form.get(), "spinBox_FilterVer")->value(), 16);
    QVERIFY(!child<QSpinBox>(form.get(), "spinBox_FilterVer")->isEnabled());
    // Only the filters come back; the table is not loaded until the user refreshes.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

// The class is declared in a source file, so the moc output has to be included here for its slots
// to be known.
QTEST_MAIN(StagingTest)
#include "StagingTest.moc"
