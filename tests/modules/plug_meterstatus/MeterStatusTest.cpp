#include "../DeviceListsSupport.h"

#include "testkit/AccessRuleChecks.h"

#include "metering/DeviceListFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using talvix::test::ListModuleMetadata;
using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;
using talvix::test::verifyListModuleMetadata;
using namespace devicelists;

namespace {

const QString kCommand = QStringLiteral("Get_DeviceList");
const QString kNoAddress = QStringLiteral("Без адреса (не установленные)");
const QString kMalformed = QStringLiteral("Неверный формат данных.");
const char kAddressBox[] = "comboBox_FilterAddress";

// Builds one device entry of a reply. A null devstr is replaced by a default made from the id, so
// 11 gives "07 11 1 QVR", while an empty but non-null QString("") is sent as it is; saveDeviceList
// relies on that difference. The id goes out as a double, the JSON number type, which holds
// integers exactly up to 2^53.
QJsonObject device(qint64 id, const QString& info, const QString& flags = QString(), const QString& devstr = QString())
{
    return {{"id", double(id)},
            {"info", info},
            {"devstr", devstr.isNull() ? QStringLiteral("07 %1 1 QVR").arg(id) : devstr},
            {"status", 1},
            {"dateVal", "01.03.2024 10:00"},
            {"dateRec", "01.03.2024 10:05"},
            {"values", "12.5 м³"},
            {"flags", flags},
            {"lastFlags", QString()},
            {"resCode", 2}};
}

// Builds one address entry that wraps its devices. The texts and the subscriber id derive from
// objectId, so object 2 carries "Абонент 2" and abonentId 1002, and a test can tell from a cell
// which object it came from.
QJsonObject object(qint64 objectId, const QJsonArray& devices)
{
    return {{"obj", QStringLiteral("кв. %1").arg(objectId)},
            {"abonentInfo", QStringLiteral("Абонент %1").arg(objectId)},
            {"objectId", double(objectId)},
            {"objType", 3},
            {"abonentId", double(objectId + 1000)},
            {"devices", devices}};
}

// The cell must have an item, because the pointer is not checked. A cell whose background was
// never set reports the black of a default QBrush, so a comparison with white passes only when
// white was really assigned.
QRgb background(const QTableWidget* table, int row, int column)
{
    return table->item(row, column)->background().color().rgba();
}

// Picks by index because this entry has null item data and so cannot be found by a value. It suits
// account type 1; for 129 and 131 controlsPerAccountType expects an ordinary address at index 0.
void chooseNoAddress(QWidget* form)
{
    child<QComboBox>(form, kAddressBox)->setCurrentIndex(0);
}

} // namespace

// Qt Test runs the private slots in declaration order, and a slot with a _data partner runs once
// for each row that partner adds. The helpers below are not slots, so they are not taken for
// tests.
class MeterStatusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metadata();
    void accessRule_data();
    void accessRule();
    void controlsPerAccountType_data();
    void controlsPerAccountType();
    void requestFields_data();
    void requestFields();
    void failedRequest();
    void layoutByAddress();
    void layoutWithoutAddress();
    void structureErrorsKeepEarlierRows_data();
    void structureErrorsKeepEarlierRows();
    void saveDeviceList_data();
    void saveDeviceList();
    void saveDeviceListFailures();
    void navigation();
    void navigationRefusesRowWithoutId();
    void exportHeader();

private:
    QWidget* open(ushort accountType = 1);
    bool load(QWidget* form, const QJsonArray& rows);
    // Reads the most recent request the server received, so call it right after the click under
    // test and before another request is sent.
    Fields lastFields() const { return sentFields(server.lastRequest()); }

    // The process id in the name keeps two runs at the same time from sharing one server name.
    // Members are destroyed in reverse order, so the host goes before the translator and the
    // server declared above it.
    StandinServer server{QStringLiteral("tst_plug_meterstatus-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    // Null until initTestCase has loaded the module; the tests then use the same instance for
    // every form they open.
    module::Interface* status = nullptr;
};

void MeterStatusTest::initTestCase()
{
    const QString why = startHost(&host, server, &translator);
    // A skip in initTestCase skips all the tests, so an environment where the host cannot start is
    // reported as skipped, with the reason. A module that fails to load is a real failure and is
    // caught by the check below.
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    status = host.loadClientModule(talvix::test::pluginPath(QStringLiteral("plug_meterstatus")));
    QVERIFY2(status, qPrintable(host.error()));
}

// Runs before every test function and again before every data row. If the check fails, that test
// or row is not run.
void MeterStatusTest::init()
{
    QVERIFY(startTest(&host, server));
}

// Opens a form for the account type together with the organisation that belongs to it. The callers
// put the result in a unique_ptr, so each form is deleted when its test ends, also when a failed
// check returns early.
QWidget* MeterStatusTest::open(ushort accountType)
{
    return host.openForm(status, accountType, organisationOf(accountType));
}

// Refreshes the form with the given rows as the reply to kCommand. The rows must match the address
// filter already chosen: object() entries for an address, plain device() entries for the entry
// without one. The result is false when the form rejects the reply, which
// structureErrorsKeepEarlierRows depends on.
bool MeterStatusTest::load(QWidget* form, const QJsonArray& rows)
{
    return refreshWithRows(form, server, kCommand, rows);
}

void MeterStatusTest::metadata()
{
    verifyListModuleMetadata(status, {"plug_meterstatus", "1.0.0", "Состояние приборов учета",
                                      "Модуль: Состояние приборов учета.", "Управление", "energy-meter", 1, 3,
                                      ListModuleMetadata::Everywhere});
}

void MeterStatusTest::accessRule_data()
{
    talvix::test::addAccessRuleRows({1, 128, 131});
}

void MeterStatusTest::accessRule()
{
    talvix::test::verifyAccessRule(status);
}

// The two flags vary separately: 129 loses the entry without address but keeps the command button,
// and 131 loses both.
void MeterStatusTest::controlsPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("noAddressEntry");
    QTest::addColumn<bool>("commands");
    QTest::newRow("1") << 1 << true << true;
    QTest::newRow("129") << 129 << false << true;
    QTest::newRow("131") << 131 << false << false;
}

void MeterStatusTest::controlsPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, noAddressEntry);
    QFETCH(bool, commands);
    // Created before the form, since the busy text of the initialisation appears while the form is
    // being opened.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{"busy: Инициализация интерфейса...", "hide"}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Состояние приборов учета"));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<--  Обновите таблицу"));
    auto* addresses = child<QComboBox>(form.get(), kAddressBox);
    QVERIFY(addresses->count() > 0);
    // Compares two booleans, so the check works both ways: the entry must be first where it is
    // allowed, and must not be first where it is not.
    QCOMPARE(addresses->itemText(0) == kNoAddress, noAddressEntry);
    QCOMPARE(addresses->itemData(0).isNull(), noAddressEntry);
    // The form itself is never shown here, so isVisible() would be false for every button.
    // isVisibleTo() tells whether the button would appear if the form were shown.
    QCOMPARE(button(form.get(), "toolButton_NavElOff")->isVisibleTo(form.get()), commands);
    QVERIFY(!button(form.get(), "toolButton_NavShowDev")->isVisibleTo(form.get()));
    QVERIFY(!button(form.get(), "toolButton_NavTechnical")->isVisibleTo(form.get()));
    // Before the first load there are no rows to act on, so these buttons start disabled whatever
    // the account type.
    for (const char* name : {"toolButton_ActExcel", "toolButton_Save", "toolButton_NavShowDev", "toolButton_NavElOff",
                             "toolButton_NavTechnical"})
        QVERIFY2(!button(form.get(), name)->isEnabled(), name);
}

void MeterStatusTest::requestFields_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("previousFlags");

    const QString days10 = QStringLiteral("Предыдущие флаги\n(последние за 10 дней)");
    const QString days45 = QStringLiteral("Предыдущие флаги\n(последние за 45 дней)");
    // Without an address the organisation is still sent, as "0", and NotAddress takes the place of
    // AddressId. The resource, object type and coefficient filters are left out of the request
    // while they are untouched.
    QTest::newRow("system, no address") << 1 << Setup(chooseNoAddress)
                                        << Fields{{"CMD", kCommand}, {"CompanyId", "0"}, {"NotAddress", "1"}} << 8
                                        << days10;
    // This is the one row that ticks TransKoef, and the one that expects 45 days instead of 10 in
    // the header of the previous flags.
    QTest::newRow("system, address and every filter") << 1 << Setup([](QWidget* form) {
        chooseData(form, "comboBox_FilterCompany", 101);
        chooseData(form, kAddressBox, 1001);
        chooseData(form, "comboBox_FilterRes", 2);
        chooseData(form, "comboBox_FilterObjType", 3);
        tick(form, "checkBox_TransKoef");
    }) << Fields{{"CMD", kCommand}, {"CompanyId", "101"}, {"AddressId", "1001"},
                 {"ResCode", "2"},  {"ObjType", "3"},     {"TransKoef", "1"}}
                                                      << 12 << days45;
    QTest::newRow("organisation, no organisation sent")
        << 129 << Setup([](QWidget* form) { chooseData(form, kAddressBox, 1001); })
        << Fields{{"CMD", kCommand}, {"AddressId", "1001"}} << 12 << days10;
}

void MeterStatusTest::requestFields()
{
    QFETCH(int, accountType);
    QFETCH(Setup, setup);
    QFETCH(Fields, fields);
    QFETCH(int, columns);
    QFETCH(QString, previousFlags);
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    setup(form.get());
    // An empty reply is enough here: the columns and headers are still built, so the layout can be
    // checked without any devices.
    QVERIFY(server.installFixture(kCommand, tableRule(QJsonArray{})));
    // Starts after the form is open, so the initialisation texts are not among the compared
    // events.
    UserLog log(host.sessionObject());
    button(form.get(), "toolButton_ActUpdate")->click();
    QCOMPARE(log.events(), (QStringList{"busy: Запрос таблицы состояний приборов учета...", "hide"}));
    QCOMPARE(lastFields(), fields);
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), columns);
    // The address layout puts the subscriber column first, which moves the device columns one to
    // the right: the previous flags are at 7 of 12 columns and at 6 of 8.
    const int previousColumn = columns == 8 ? 6 : 7;
    QCOMPARE(table->horizontalHeaderItem(previousColumn)->text(), previousFlags);
    // The previous flags are for system roles only; the identifiers are never shown.
    QList<int> hidden = columns == 8 ? QList<int>{7} : QList<int>{8, 9, 10, 11};
    // Prepending keeps the list ascending for the comparison. For account type 129 with 12 columns
    // the expected list is 7, 8, 9, 10, 11.
    if (accountType > 128)
        hidden.prepend(previousColumn);
    QCOMPARE(hiddenColumns(table), hidden);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 0"));
    // An empty table has nothing to export or save.
    QVERIFY(!button(form.get(), "toolButton_Save")->isEnabled());
}

// The server answers, but with a refusal. The busy text must be hidden before the server's own
// message is shown, the table stays empty and saving stays disabled.
void MeterStatusTest::failedRequest()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(server.installFixture(kCommand, refusedRule(QStringLiteral("TABLE"), 7, QStringLiteral("Нет доступа"))));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(),
             (QStringList{"busy: Запрос таблицы состояний приборов учета...", "hide", "Ошибка: Нет доступа"}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
    QVERIFY(!button(form.get(), "toolButton_Save")->isEnabled());
}

void MeterStatusTest::layoutByAddress()
{
    std::unique_ptr<QWidget> form(open());
    chooseData(form.get(), kAddressBox, 1001);
    // Three objects of 2, 1 and 3 devices; one device has no description.
    const qint64 bigId = 9000000000123;
    QVERIFY(
        load(form.get(), QJsonArray{object(1, {device(11, "ВСХ-15"), device(12, "ВСГ-15")}),
                                    object(2, {device(21, "ЭС-1", "Нет связи")}),
                                    object(3, {device(31, "ТС-20"), device(bigId, QString()), device(33, "ВСХ-20")})}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // The objects take rows 0-1, 2 and 3-5. The device with the null description sits in row 4: it
    // keeps its row but is not counted, hence 6 rows and a total of 5.
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 5"));
    // Row 2 is the single device of the second object. The last four texts belong to the hidden
    // columns 8 to 11: resource code, object type, subscriber id and device id.
    QCOMPARE(rowTexts(form.get(), 2),
             (QStringList{"Абонент 2", "ЭС-1", "Идентификатор в БД:\n21\nТекущий статус:\nНедействующее устройство",
                          "01.03.2024 10:00", "01.03.2024 10:05", "12.5 м³", "Нет связи", "", "2", "3", "1002", "21"}));
    QCOMPARE(table->item(4, 11)->text(), QString::number(bigId));
    QCOMPARE(table->verticalHeaderItem(3)->text(), QStringLiteral("кв. 3"));
    // The device text is kept in the user role of the description cell, separate from the visible
    // name. That cell is column 1 here and column 0 in the layout without address.
    QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toString(), QStringLiteral("07 11 1 QVR"));
    QCOMPARE(table->item(0, 11)->data(Qt::UserRole).toInt(), 2);
    QCOMPARE(table->item(0, 3)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table->item(0, 1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Stripes per object, the flags cell pink on the grey object; subscriber cells merged.
    QCOMPARE(background(table, 1, 4), QColor(0xFFFFFF).rgba());
    // The colour alternates per object and not per row: rows 0-1 are white, row 2 grey, and rows
    // 3-5 white again. Only the flags cell of row 2 turns pink, because its device has flags.
    QCOMPARE(background(table, 2, 4), QColor(0xF0F0F0).rgba());
    QCOMPARE(background(table, 2, 6), QColor(0xFFBBBB).rgba());
    QCOMPARE(background(table, 5, 4), QColor(0xFFFFFF).rgba());
    // The subscriber cell spans as many rows as its object has devices, so the spans start at rows
    // 0, 2 and 3, with 2, 1 and 3 rows.
    QCOMPARE(table->rowSpan(0, 0), 2);
    QCOMPARE(table->rowSpan(2, 0), 1);
    QCOMPARE(table->rowSpan(3, 0), 3);
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(button(form.get(), "toolButton_Save")->isEnabled());
    // A filter change stops the export but keeps the list saveable.
    tick(form.get(), "checkBox_TransKoef");
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(button(form.get(), "toolButton_Save")->isEnabled());
}

void MeterStatusTest::layoutWithoutAddress()
{
    std::unique_ptr<QWidget> form(open());
    chooseNoAddress(form.get());
    QVERIFY(load(form.get(), QJsonArray{device(11, "ВСХ-15", "Утечка"), device(12, "ВСГ-15", "Утечка")}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 2);
    // With no subscriber column the description comes first and the device id is last, in hidden
    // column 7.
    QCOMPARE(rowTexts(form.get(), 1).first(), QStringLiteral("ВСГ-15"));
    QCOMPARE(rowTexts(form.get(), 1).last(), QStringLiteral("12"));
    QCOMPARE(table->item(1, 0)->data(Qt::UserRole).toString(), QStringLiteral("07 12 1 QVR"));
    // Each device is its own stripe.
    QCOMPARE(background(table, 0, 5), QColor(0xFFCCCC).rgba());
    QCOMPARE(background(table, 1, 5), QColor(0xFFBBBB).rgba());
    QCOMPARE(background(table, 1, 4), QColor(0xF0F0F0).rgba());
}

void MeterStatusTest::structureErrorsKeepEarlierRows_data()
{
    QTest::addColumn<bool>("byAddress");
    QTest::addColumn<QJsonValue>("bad");
    QTest::addColumn<QString>("error");
    QTest::newRow("element not an object") << true << QJsonValue(5) << kMalformed;
    QTest::newRow("object without devices") << true << QJsonValue(QJsonObject{{"obj", "кв. 9"}}) << kMalformed;
    QTest::newRow("device not an object") << true << QJsonValue(object(9, {QJsonValue("x")})) << kMalformed;
    // Taken from a valid device with just the id changed, so the fractional number is the sole
    // reason for the rejection.
    QJsonObject fraction = device(9, "ВСХ");
    fraction.insert("id", 9.5);
    // A device's fault names the reply's row of its object, the second here.
    QTest::newRow("fractional id by address")
        << true << QJsonValue(object(9, {fraction})) << QStringLiteral("Неверный формат данных: строка 2, поле id.");
    QTest::newRow("device without address not an object") << false << QJsonValue("x") << kMalformed;
}

// Puts the faulty element between two good ones. Filling stops at the fault: the row before it
// stays, the good one after it is never added, and the partly filled list cannot be saved.
void MeterStatusTest::structureErrorsKeepEarlierRows()
{
    QFETCH(bool, byAddress);
    QFETCH(QJsonValue, bad);
    QFETCH(QString, error);
    std::unique_ptr<QWidget> form(open());
    if (byAddress)
        chooseData(form.get(), kAddressBox, 1001);
    else
        chooseNoAddress(form.get());
    const QJsonValue good =
        byAddress ? QJsonValue(object(1, {device(11, "ВСХ-15")})) : QJsonValue(device(11, "ВСХ-15"));
    UserLog log(host.sessionObject());
    QVERIFY(!load(form.get(), QJsonArray{good, bad, good}));
    // The busy text goes before the message comes.
    QCOMPARE(log.events(), (QStringList{"busy: Запрос таблицы состояний приборов учета...", "hide",
                                        QStringLiteral("Ошибка: ") + error}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 1);
    // The description is in column 1 behind the subscriber, or in column 0 without an address.
    QCOMPARE(rowTexts(form.get(), 0).at(byAddress ? 1 : 0), QStringLiteral("ВСХ-15"));
    QVERIFY(!button(form.get(), "toolButton_Save")->isEnabled());
}

void MeterStatusTest::saveDeviceList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("with its suffix") << "devices.zrv";
    // The meter editor's open dialog lists only *.zrv files.
    QTest::newRow("typed without a suffix") << "devices";
}

void MeterStatusTest::saveDeviceList()
{
    QFETCH(QString, typed);
    std::unique_ptr<QWidget> form(open());
    // Device 12 passes an empty, non-null text so that device() does not put its default in place.
    // Device 13 has a line break followed by a space, and the two must end up as one single space
    // in the file.
    chooseData(form.get(), kAddressBox, 1001);
    // A device text with a line break stays one line; a device without one writes none.
    QVERIFY(load(form.get(), QJsonArray{object(1, {device(11, "ВСХ-15", QString(), "07 12345678 1 QVR"),
                                                   device(12, "ВСГ-15", QString(), QString("")),
                                                   device(13, "ЭС-1", QString(), "02 00000042\r\n 2 ABC")})}));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("devices.zrv"));
    UserLog log(host.sessionObject());
    // Gives the file dialog its answer in advance. For "devices" the name written must still be
    // devices.zrv, which the directory listing below proves, as it allows exactly that one file.
    log.answerFilesWith(folder.filePath(typed));
    button(form.get(), "toolButton_Save")->click();
    QCOMPARE(log.events(),
             (QStringList{"file: Сохранить файл", "busy: Сохранение файла...", "hide", "Информация: Файл сохранен."}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"devices.zrv"});
    QCOMPARE(log.fileDialogs().first().filter, QStringLiteral("Файл со списком устройств ZRV (*.zrv);;Все файлы (*)"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Three devices give two lines, since the empty text of device 12 is left out. Each line ends
    // with CR LF, the last one too.
    QCOMPARE(file.readAll(), QByteArray("07 12345678 1 QVR\r\n02 00000042 2 ABC\r\n"));
    // What the meter editor and the raw-data view read from it.
    talvix::DeviceListFile list(fileName);
    QVector<talvix::DeviceListLine> lines;
    QVERIFY(list.readLines(&lines));
    QCOMPARE(lines.size(), 2);
    // The identifier is read as a number, so "00000042" in the second line becomes 42.
    QCOMPARE(lines.at(1).identNum, 42);
    QByteArray records;
    QVERIFY(list.readRecords(&records));
    QCOMPARE(records.size(), 2 * talvix::DeviceListFile::kRecordSize);
}

void MeterStatusTest::saveDeviceListFailures()
{
    std::unique_ptr<QWidget> form(open());
    chooseNoAddress(form.get());
    QVERIFY(load(form.get(), QJsonArray{device(11, "ВСХ-15")}));
    {
        // No file chosen: nothing happens.
        UserLog log(host.sessionObject());
        // No answer was prepared for the file dialog, which counts as a cancel. The block ends
        // this log before the next one is created.
        button(form.get(), "toolButton_Save")->click();
        QCOMPARE(log.events(), (QStringList{"file: Сохранить файл"}));
    }
    QTemporaryDir folder;
    // The folder "missing" does not exist, so opening the file for writing must fail. The message
    // carries the full path, and no file may be left behind.
    const QString fileName = folder.filePath(QStringLiteral("missing/devices.zrv"));
    UserLog log(host.sessionObject());
    log.answerFilesWith(fileName);
    button(form.get(), "toolButton_Save")->click();
    // A file that cannot be opened: the box, and no busy text before it.
    QCOMPARE(log.events(),
             (QStringList{"file: Сохранить файл", QStringLiteral("Ошибка: Не удалось открыть файл\n") + fileName}));
    QVERIFY(!QFile::exists(fileName));
}

void MeterStatusTest::navigation()
{
    std::unique_ptr<QWidget> form(open());
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    chooseData(form.get(), kAddressBox, 1001);
    tick(form.get(), "checkBox_TransKoef");
    const qint64 bigId = 9000000000123;
    QVERIFY(load(form.get(), QJsonArray{object(1, {device(bigId, "ВСХ-15")})}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Watches the session object, through which the form asks for another module. Argument 0 is
    // the module name and argument 1 its parameters.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    // By address the subscriber and device columns do not open the readings.
    struct Case
    {
        int column;
        bool opens;
    };
    // The opening case has to stay last: calls is cleared at the start of each pass, and the
    // checks after the loop read the call left by column 2.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        table->setCurrentCell(0, c.column);
        // Emitting the signal by hand does not move the selection as a real double click would, so
        // the current cell is set first.
        calls.clear();
        emit table->cellDoubleClicked(0, c.column);
        QCOMPARE(calls.count() == 1, c.opens);
    }
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("plug_meterreadings"));
    // The organisation and the coefficient come from the filters set above, the device id from the
    // row. The period is a day and the date is today's.
    QCOMPARE(calls.at(0).at(1).toJsonObject(), (QJsonObject{{"DeviceId", double(bigId)},
                                                            {"CompanyId", 101},
                                                            {"TransKoef", true},
                                                            {"Period", "day"},
                                                            {"Date", QDate::currentDate().toString("yyyy-MM-dd")}}));
    calls.clear();
    // click() has no effect on a disabled button, so the recorded call also shows that the
    // selected row enabled it. This target gets the device id alone, without the filters.
    button(form.get(), "toolButton_NavTechnical")->click();
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("plug_techdata"));
    QCOMPARE(calls.at(0).at(1).toJsonObject(), (QJsonObject{{"DeviceId", double(bigId)}}));

    // Without address any column opens the readings.
    chooseNoAddress(form.get());
    // The table must be loaded again after the filter change to get the flat layout, where column
    // 0 holds the device description. The table pointer stays valid because the form keeps the
    // same widget.
    QVERIFY(load(form.get(), QJsonArray{device(bigId, "ВСХ-15")}));
    table->setCurrentCell(0, 0);
    calls.clear();
    emit table->cellDoubleClicked(0, 0);
    QCOMPARE(calls.count(), 1);
}

// An id of 0 counts as no id. Selecting the row still enables the button, and the check happens on
// the click: the user gets an error, the button is disabled and no module is called.
void MeterStatusTest::navigationRefusesRowWithoutId()
{
    std::unique_ptr<QWidget> form(open());
    chooseNoAddress(form.get());
    QVERIFY(load(form.get(), QJsonArray{device(0, "ВСХ-15")}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    table->setCurrentCell(0, 1);
    QToolButton* show = button(form.get(), "toolButton_NavShowDev");
    QVERIFY(show->isEnabled());
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    UserLog log(host.sessionObject());
    show->click();
    QCOMPARE(log.events(), (QStringList{"Ошибка: Не найден идентификатор устройства."}));
    QVERIFY(!show->isEnabled());
    QCOMPARE(calls.count(), 0);
}

void MeterStatusTest::exportHeader()
{
    std::unique_ptr<QWidget> form(open());
    chooseData(form.get(), kAddressBox, 1001);
    QVERIFY(load(form.get(), QJsonArray{object(1, {device(11, "ВСХ-15")})}));
    // The user cancels the file dialog: nothing is saved and nothing is said.
    UserLog log(host.sessionObject());
    button(form.get(), "toolButton_ActExcel")->click();
    QVERIFY(log.eventsOf(QStringLiteral("Ошибка")).isEmpty());
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value("title").toString(), QStringLiteral("Состояние приборов учета"));
    // The header is one string with a line for each of organisation, address, resource and date.
    // The resource filter was not touched, so its line shows the text for all types.
    const QStringList header = call.value("header").toString().split('\n');
    QCOMPARE(header.size(), 4);
    QCOMPARE(header.at(0),
             QStringLiteral("Организация: ") + child<QComboBox>(form.get(), "comboBox_FilterCompany")->currentText());
    QCOMPARE(header.at(1), QStringLiteral("Адрес: ") + child<QComboBox>(form.get(), kAddressBox)->currentText());
    QCOMPARE(header.at(2), QStringLiteral("Ресурс: Все типы ресурсов"));
    // The time itself is not predictable, so only its format is checked: the text after the prefix
    // must parse as day, month, year, hours and minutes.
    QVERIFY(QDateTime::fromString(header.at(3).mid(QStringLiteral("Дата: ").size()), "dd.MM.yyyy HH:mm").isValid());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class, for the test to link.
QTEST_MAIN(MeterStatusTest)
#include "MeterStatusTest.moc"
