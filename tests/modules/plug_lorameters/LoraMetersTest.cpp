/*
 * Drives a list plugin from outside: the suite loads it once, opens its form for a chosen account
 * type, works the widgets by object name and checks table contents, user messages and the requests
 * reaching a test server. A test usually installs the server's replies first, then opens the form,
 * sets filters, refreshes and compares. The order matters, because opening the form already loads
 * data and writes to the message log. Tests therefore create or clear the log, and reset the
 * server where they count requests, just before the step they examine.
 */
#include "../DeviceListsSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace devicelists;

namespace {

const QString kYes = QStringLiteral("Да");
const QString kCancel = QStringLiteral("Отмена");
// Log entry expected when the table is being requested; the tests expect "hide" right after it,
// before any error text.
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы устройств...");
// Expected whenever the table may not match the filters or the database: after opening, after a
// failed refresh, after a deletion, after calling the editor and after changing the organisation.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
// Row background alternates between these two colours by device, not by row, starting with white.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0xF0, 0xF0, 0xF0);

// Smallest channel the form accepts with a readable device text. It has no resource, serial number
// or subscriber, so deviceTexts can add them one at a time. The id is stored as a double, which is
// exact for whole numbers up to 2^53.
QJsonObject channel(qint64 id)
{
    return {{QStringLiteral("id"), double(id)},
            {QStringLiteral("devType"), 22},
            {QStringLiteral("ver"), 1},
            {QStringLiteral("identNum"), 5},
            {QStringLiteral("manId"), QStringLiteral("BMT")},
            {QStringLiteral("modelName"), QStringLiteral("ВСХ-15")},
            {QStringLiteral("manufName"), QStringLiteral("Бетар")}};
}

// Carries no installation address, so column 2 stays empty for such devices. An empty channel
// array is valid and yields no table row.
QJsonObject device(const QString& devEui, const QJsonArray& channels)
{
    return {{QStringLiteral("devEUI"), devEui},
            {QStringLiteral("loraDataFormat"), 5},
            {QStringLiteral("channels"), channels}};
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with the suffix _data fills
// the rows for the slot of the same name, which then runs once per row.
class LoraMetersTest : public QObject, private ListHostBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metadataAndAccess();
    void controlsPerAccountType_data();
    void controlsPerAccountType();
    void requestFields_data();
    void requestFields();
    void devEuiTakesHexDigitsOnly();
    void noAddressSendsNothing();
    void fillFromSample();
    void deviceTexts_data();
    void deviceTexts();
    void devicesWithoutChannelsSwitchTheColour();
    void malformedDeviceKeepsRowsBefore_data();
    void malformedDeviceKeepsRowsBefore();
    void failedRequests_data();
    void failedRequests();
    void rowButtons();
    void deleteDevice_data();
    void deleteDevice();
    void editorOpened_data();
    void editorOpened();
    void exportTitleAndHeader();
    void companyRefillsAddresses();
    void savedFiltersRestored();

private:
    // Pairs the account type with a matching organisation. Callers put the returned form in a
    // unique_ptr, so it is destroyed at the end of the test even when a check returns early.
    QWidget* open(ushort accountType) { return host.openForm(lora, accountType, organisationOf(accountType)); }

    // Set once in initTestCase and shared by the tests. If loading fails there, Qt Test skips the
    // test functions, so they need no null check.
    module::Interface* lora = nullptr;
};

void LoraMetersTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    // Must stay shorter than the delayed reply in the "time-out" row of failedRequests; otherwise
    // that reply would arrive in time and the refresh would succeed.
    host.session()->setServerTimeout(3);
    lora = host.loadModule(talvix::test::pluginPath(QStringLiteral("plug_lorameters")));
    QVERIFY2(lora, qPrintable(host.error()));
}

void LoraMetersTest::init()
{
    // Runs before each test function and each data row. Tests do not undo the fixtures they
    // install or the filters they leave saved, so they rely on this call for a known starting
    // state.
    QVERIFY(startTest(&host, server));
}

void LoraMetersTest::metadataAndAccess()
{
    verifyListModuleMetadata(lora, {"plug_lorameters", "1.0.0", "Устройства LoRa", "Модуль: Устройства LoRa.",
                                    "Управление", "lora", 1, 7, ListModuleMetadata::Everywhere});
    // The second argument decides for these types: true admits them and false refuses them. 65535
    // is the largest value a ushort holds. Type 0 is refused even with true.
    for (int type : {1, 4, 128, 129, 131, 132, 65535}) {
        QVERIFY(lora->isAllowed(ushort(type), true));
        QVERIFY(!lora->isAllowed(ushort(type), false));
    }
    QVERIFY(!lora->isAllowed(0, true));
}

void LoraMetersTest::controlsPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("changes");
    // Indexes of the table columns that must be hidden; 3 is the "Id" column.
    QTest::addColumn<QList<int>>("hidden");

    QTest::newRow("1") << 1 << true << QList<int>{};
    QTest::newRow("128") << 128 << true << QList<int>{};
    QTest::newRow("129") << 129 << true << QList<int>{3};
    QTest::newRow("130") << 130 << true << QList<int>{3};
    // The one row without editing: add, edit and delete are hidden here, while types 129 and 130
    // lose just the Id column.
    QTest::newRow("131") << 131 << false << QList<int>{3};
}

void LoraMetersTest::controlsPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, changes);
    QFETCH(QList<int>, hidden);

    // Created before the form, because the entries checked first are those written while it opens.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Инициализация интерфейса..."), QStringLiteral("hide")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Устройства LoRa"));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    for (const char* name : {"toolButton_NavAdd", "toolButton_NavEdit", "toolButton_NavDel"}) {
        // isVisibleTo asks whether the button would show if the form were shown, so the check does
        // not depend on the form being on screen.
        QCOMPARE(button(form.get(), name)->isVisibleTo(form.get()), changes);
        // Even where they are visible, the buttons start disabled, since no table has been loaded
        // yet.
        QVERIFY(!button(form.get(), name)->isEnabled());
    }
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(!child<QLineEdit>(form.get(), "lineEdit_FilterDevEui")->isEnabled());
    chooseData(form.get(), "comboBox_FilterAddress", 1004);
    QVERIFY(refresh(form.get()));
    QCOMPARE(hiddenColumns(child<QTableWidget>(form.get(), "tableWidget_Result")), hidden);
}

void LoraMetersTest::requestFields_data()
{
    // The setup column holds a function that changes the form before the refresh; fields is the
    // complete set the request must then carry.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Fields>("fields");

    // What account type 1 sends with untouched filters. ResCode and DevEUI are absent rather than
    // sent empty.
    const Fields plain = {{QStringLiteral("CMD"), QStringLiteral("Get_LoRaTable")},
                          {QStringLiteral("CompanyId"), QStringLiteral("0")},
                          {QStringLiteral("AddressId"), QStringLiteral("1001")}};
    QTest::newRow("no filter") << Setup([](QWidget*) {}) << plain;
    QTest::newRow("organisation, address and resource")
        << Setup([](QWidget* form) {
               // Choosing organisation 103 refills the address list, so AddressId is expected to
               // change from 1001 to 1004 although no address is picked here.
               chooseData(form, "comboBox_FilterCompany", 103);
               chooseData(form, "comboBox_FilterRes", 5);
           })
        << withField(withField(withField(plain, QStringLiteral("CompanyId"), QStringLiteral("103")),
                               QStringLiteral("AddressId"), QStringLiteral("1004")),
                     QStringLiteral("ResCode"), QStringLiteral("5"));
    // Upper case is applied to the request: "70b3d5e75e000101" goes out as "70B3D5E75E000101".
    // devEuiTakesHexDigitsOnly shows that the line itself keeps the typed case.
    QTest::newRow("DevEUI trimmed in upper case") << Setup([](QWidget* form) {
        tick(form, "checkBox_FilterDevEui");
        type(form, "lineEdit_FilterDevEui", QStringLiteral("70b3d5e75e000101"));
    }) << withField(plain, QStringLiteral("DevEUI"), QStringLiteral("70B3D5E75E000101"));
    // A ticked box with an empty line adds no DevEUI field, and neither does text without the tick
    // in the next row.
    QTest::newRow("DevEUI empty") << Setup([](QWidget* form) { tick(form, "checkBox_FilterDevEui"); }) << plain;
    QTest::newRow("DevEUI not ticked") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterDevEui", QStringLiteral("ABC"));
    }) << plain;
}

void LoraMetersTest::requestFields()
{
    QFETCH(Setup, setup);
    QFETCH(Fields, fields);

    std::unique_ptr<QWidget> form(open(1));
    setup(form.get());
    verifyRefreshSends(form.get(), server, fields);
}

void LoraMetersTest::devEuiTakesHexDigitsOnly()
{
    std::unique_ptr<QWidget> form(open(1));
    // The line is disabled until the box is ticked, and a disabled widget would not take the key
    // clicks below.
    tick(form.get(), "checkBox_FilterDevEui");
    auto* line = child<QLineEdit>(form.get(), "lineEdit_FilterDevEui");
    QVERIFY(line->isEnabled());
    // Real key events go through the line's input restrictions. The "-", "z" and space are
    // dropped, leaving "a1F" plus the first 13 of the following digits, which makes 16 characters;
    // the final "def0" no longer fits.
    QTest::keyClicks(line, QStringLiteral("a1-zF 0123456789abcdef0"));
    QCOMPARE(line->text(), QStringLiteral("a1F0123456789abc"));
}

void LoraMetersTest::noAddressSendsNothing()
{
    // Has to be installed before the form opens, because that is when the address list is loaded.
    // With no address in the list there is nothing to select.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(1));
    // Forgets the requests made while opening, so that the empty list at the end speaks for the
    // refresh alone.
    QVERIFY(server.reset());
    log.clear();
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: Не удалось определить параметры адреса.")}));
    QVERIFY(server.requests().isEmpty());
}

void LoraMetersTest::fillFromSample()
{
    // The sample address with a two-channel, a one-channel and a channel-less device.
    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterAddress", 1004);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(headerTexts(table),
             (QStringList{QStringLiteral("DevEUI"), QStringLiteral("Формат данных"), QStringLiteral("Установка"),
                          QStringLiteral("Id"), QStringLiteral("Параметры\nWMBus"), QStringLiteral("Устройство")}));
    // Two channels plus one channel give three rows; the device without channels adds none.
    QCOMPARE(table->rowCount(), 3);
    // Version and device type appear in hexadecimal, so a type of 22 reads 0x16. The last column
    // joins its parts with "; " but starts a new line before the serial number.
    QCOMPARE(rowTexts(form.get(), 0),
             (QStringList{QStringLiteral("70B3D5E75E000101"), QStringLiteral("Сальвен 4 - LoRa"),
                          QStringLiteral("г. Тула, ул. Северная, д. 3, кв. 11"), QStringLiteral("7001"),
                          QStringLiteral("ManId: BMT\nIdentNum: 12345710\nVer: 0x01\nDevType: 0x16"),
                          QStringLiteral("Водоснабжение (холодная вода); Бетар; ВСХ-15\nЗаводской №: 12345710; "
                                         "Абонент: Смирнов В. Г.")}));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("7002"));
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("70B3D5E75E000102"));
    // The cells keep raw values beside the displayed text: the DevEUI, the format code 5 behind
    // "Сальвен 4 - LoRa", and the channel id as a 64-bit number. The installation column stores
    // none.
    QCOMPARE(table->item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("70B3D5E75E000101"));
    QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toInt(), 5);
    QCOMPARE(table->item(1, 3)->data(Qt::UserRole).toLongLong(), qint64(7002));
    QCOMPARE(table->item(1, 2)->data(Qt::UserRole), QVariant());
    // DevEUI and data format belong to the device, so their cells are merged over its channel
    // rows: rows 0 and 1 here, while row 2 stands alone.
    for (int column : {0, 1}) {
        QCOMPARE(table->rowSpan(0, column), 2);
        QCOMPARE(table->rowSpan(2, column), 1);
    }
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 3)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 5)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 5)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Row 1 also needs its own items in columns 0 and 1, although the merged cells of row 0 cover
    // them; they are read here without a null check.
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(table->item(1, column)->background().color(), kWhite);
        QCOMPARE(table->item(2, column)->background().color(), kGrey);
    }
    // Rows are channels, not devices.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 3"));
    QVERIFY(button(form.get(), "toolButton_NavAdd")->isEnabled());
}

void LoraMetersTest::deviceTexts_data()
{
    // Fields added to the basic channel, and the exact text expected in the device column. Missing
    // parts must leave no stray separator or blank line behind.
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("text");

    QTest::newRow("bare") << QJsonObject() << QStringLiteral("Бетар; ВСХ-15");
    QTest::newRow("resource") << QJsonObject{{QStringLiteral("resCode"), 3}}
                              << QStringLiteral("Водоснабжение (горячая вода); Бетар; ВСХ-15");
    QTest::newRow("serial number") << QJsonObject{{QStringLiteral("zavNum"), QStringLiteral("З-9")}}
                                   << QStringLiteral("Бетар; ВСХ-15\nЗаводской №: З-9");
    QTest::newRow("subscriber") << QJsonObject{{QStringLiteral("abonentName"), QStringLiteral("Ким О.")}}
                                << QStringLiteral("Бетар; ВСХ-15; Абонент: Ким О.");
}

void LoraMetersTest::deviceTexts()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QString, text);

    QJsonObject one = channel(9);
    // insert replaces a key that is already there, so a row could also override one of the basic
    // channel's values.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        one.insert(it.key(), it.value());
    QVERIFY(server.installFixture(QStringLiteral("Get_LoRaTable"), tableRule({device(QStringLiteral("A1"), {one})})));
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->item(0, 5)->text(), text);
    // The test device has no address, which must give an empty cell rather than a missing item.
    QCOMPARE(table->item(0, 2)->text(), QString());
}

void LoraMetersTest::devicesWithoutChannelsSwitchTheColour()
{
    // A1 gets no row but still uses up white. A2 therefore starts at row 0 in grey, and A3 fills
    // rows 1 to 3 in white again.
    QVERIFY(
        server.installFixture(QStringLiteral("Get_LoRaTable"),
                              tableRule({device(QStringLiteral("A1"), {}), device(QStringLiteral("A2"), {channel(1)}),
                                         device(QStringLiteral("A3"), {channel(2), channel(3), channel(4)})})));
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("A2"));
    QCOMPARE(table->item(0, 0)->background().color(), kGrey);
    QCOMPARE(table->item(3, 4)->background().color(), kWhite);
    QCOMPARE(table->rowSpan(0, 0), 1);
    QCOMPARE(table->rowSpan(1, 0), 3);
    QCOMPARE(table->rowSpan(1, 1), 3);
    // The installation column is not merged, even for a device with three channels.
    QCOMPARE(table->rowSpan(1, 2), 1);
}

void LoraMetersTest::malformedDeviceKeepsRowsBefore_data()
{
    // Each value is placed between two valid devices, as the second entry of the reply.
    QTest::addColumn<QJsonValue>("bad");
    QTest::newRow("a number") << QJsonValue(5);
    QTest::newRow("a channel without id") << QJsonValue(device(QStringLiteral("B"), {QJsonObject()}));
    // Here and in the next row a valid channel comes before the broken one. The expected row count
    // still excludes it, so a device must not be left half entered.
    QTest::newRow("a fractional channel id")
        << QJsonValue(device(QStringLiteral("B"), {channel(1), QJsonObject{{QStringLiteral("id"), 0.5}}}));
    QTest::newRow("a channel that is no object") << QJsonValue(device(QStringLiteral("B"), {channel(1), 4}));
}

void LoraMetersTest::malformedDeviceKeepsRowsBefore()
{
    QFETCH(QJsonValue, bad);

    QVERIFY(server.installFixture(QStringLiteral("Get_LoRaTable"),
                                  tableRule({device(QStringLiteral("A1"), {channel(1), channel(2)}), bad,
                                             device(QStringLiteral("A3"), {channel(3)})})));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(1));
    // Drops the entries from opening the form, leaving just those of the refresh.
    log.clear();
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(),
             (QStringList{kBusyTable, QStringLiteral("hide"), QStringLiteral("Ошибка: Неверный формат данных.")}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Both rows belong to A1. Filling stops at the bad entry, so the valid A3 after it is not
    // shown either.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("2"));
    // Despite the rows on screen the refresh counts as failed: the hint stays instead of a record
    // count, and adding remains disabled.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(!button(form.get(), "toolButton_NavAdd")->isEnabled());
}

void LoraMetersTest::failedRequests_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("message");

    QTest::newRow("refused") << refusedRule(QStringLiteral("TABLE"), 7, QStringLiteral("Нет доступа"))
                             << QStringLiteral("Ошибка: Нет доступа");
    // The reply itself is a valid empty table, so the delay alone makes this refresh fail.
    QJsonObject late = tableRule({});
    late.insert(QStringLiteral("delay"), 6000);
    QTest::newRow("time-out") << late << QString();
}

void LoraMetersTest::failedRequests()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, message);

    QVERIFY(server.installFixture(QStringLiteral("Get_LoRaTable"), rule));
    std::unique_ptr<QWidget> form(open(1));
    // Created after the form, so the entries from opening it are not recorded.
    UserLog log(host.sessionObject());
    verifyRefreshFails(form.get(), log, kBusyTable, message);
}

void LoraMetersTest::rowButtons()
{
    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterAddress", 1004);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Loading the table selects nothing, so editing stays disabled until a cell becomes current.
    QVERIFY(!button(form.get(), "toolButton_NavEdit")->isEnabled());
    table->setCurrentCell(1, 4);
    QVERIFY(button(form.get(), "toolButton_NavEdit")->isEnabled());
    QVERIFY(button(form.get(), "toolButton_NavDel")->isEnabled());
    // An index of -1 leaves the table without a current cell, which must disable both buttons
    // again.
    table->setCurrentCell(-1, -1);
    QVERIFY(!button(form.get(), "toolButton_NavEdit")->isEnabled());
    QVERIFY(!button(form.get(), "toolButton_NavDel")->isEnabled());
}

void LoraMetersTest::deleteDevice_data()
{
    // The answer is the caption of the button to press in the confirmation box; sent tells whether
    // a request may follow.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("confirmed") << kYes << true;
    QTest::newRow("declined") << kCancel << false;
}

void LoraMetersTest::deleteDevice()
{
    QFETCH(QString, answer);
    QFETCH(bool, sent);

    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 103);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Row 1 is the second channel of the first device, where the DevEUI cell is covered by the
    // merged one. The request must still name that device, 70B3D5E75E000101.
    table->setCurrentCell(1, 2);
    // Clears the requests made by opening and refreshing; otherwise the declined case could not
    // show that nothing was sent.
    QVERIFY(server.reset());
    UserLog log(host.sessionObject());
    // Must be set before the click, because the question comes up while the click is being
    // handled.
    log.answerBoxesWith(answer);
    button(form.get(), "toolButton_NavDel")->click();
    const QString question = QStringLiteral("Подтверждение: Удалить выбранное устройство из БД?");
    if (!sent) {
        QCOMPARE(log.events(), QStringList{question});
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QCOMPARE(log.events(),
             (QStringList{question, QStringLiteral("busy: Удаление устройства..."), QStringLiteral("hide"),
                          QStringLiteral("Информация: Устройство удалено. Обновите таблицу.")}));
    QCOMPARE(sentFields(server.lastRequest()),
             (Fields{{QStringLiteral("CMD"), QStringLiteral("Del_LoRaDevice")},
                     {QStringLiteral("CompanyId"), QStringLiteral("103")},
                     {QStringLiteral("DevEUI"), QStringLiteral("70B3D5E75E000101")}}));
    // Deleting does not touch the rows on screen. They stay until the next refresh, and the hint
    // asks the user for it.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);

    // Second round with a refusal from the server. The old rows and the current cell are still
    // there, so the same button works again, and the prepared answer still confirms the question.
    QVERIFY(server.installFixture(QStringLiteral("Del_LoRaDevice"),
                                  refusedRule(QStringLiteral("OK"), 7, QStringLiteral("Занято"))));
    log.clear();
    button(form.get(), "toolButton_NavDel")->click();
    QCOMPARE(log.events(), (QStringList{question, QStringLiteral("busy: Удаление устройства..."),
                                        QStringLiteral("hide"), QStringLiteral("Ошибка: Занято")}));
}

void LoraMetersTest::editorOpened_data()
{
    // The C strings streamed below are turned into QString by Qt Test, so they fit this column.
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QJsonObject>("parameters");

    // A new device is marked by New and has no DevEUI, even though a row is selected in the test;
    // editing sends the selected DevEUI and no New.
    QTest::newRow("add") << "toolButton_NavAdd"
                         << QJsonObject{{QStringLiteral("CompanyId"), 103},
                                        {QStringLiteral("AddressId"), 1004},
                                        {QStringLiteral("New"), true}};
    QTest::newRow("edit") << "toolButton_NavEdit"
                          << QJsonObject{{QStringLiteral("CompanyId"), 103},
                                         {QStringLiteral("AddressId"), 1004},
                                         {QStringLiteral("DevEUI"), QStringLiteral("70B3D5E75E000102")}};
}

void LoraMetersTest::editorOpened()
{
    QFETCH(QString, buttonName);
    QFETCH(QJsonObject, parameters);

    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 103);
    QVERIFY(refresh(form.get()));
    // Row 2 is the second device, after the two channel rows of the first, hence the DevEUI ending
    // in 102 in the "edit" row.
    child<QTableWidget>(form.get(), "tableWidget_Result")->setCurrentCell(2, 0);
    // Attached after the refresh, so the single expected call can come from the button alone.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    button(form.get(), qPrintable(buttonName))->click();
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("plug_loraedit"));
    QCOMPARE(calls.at(0).at(1).toJsonObject(), parameters);
    // The editor may change the data, so the table is treated as out of date as soon as the editor
    // is called.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

void LoraMetersTest::exportTitleAndHeader()
{
    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 103);
    QVERIFY(refresh(form.get()));
    // Prepares the export object to report an error instead of a file, which lets one click check
    // both the passed texts and the error message.
    host.tableExportObject()->setProperty("answerFile", QString());
    host.tableExportObject()->setProperty("answerError", QStringLiteral("Диск заполнен"));
    UserLog log(host.sessionObject());
    button(form.get(), "toolButton_ActExcel")->click();
    // Reset before the first comparison, because a failing QCOMPARE leaves the function at once
    // and the error would stay set for later exports.
    host.tableExportObject()->setProperty("answerError", QString());
    // value(0) on an empty list gives an empty map, so a missing export call shows up as a failed
    // comparison instead of an invalid access.
    const QVariantMap call = host.tableExportObject()->property("calls").toList().value(0).toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Приборы учета LoRa"));
    // Names the current organisation and address on separate lines; the address was selected by
    // the choice of organisation 103.
    QCOMPARE(call.value(QStringLiteral("header")).toString(),
             QStringLiteral("Организация: ТСЖ «Северный»\nАдрес: г. Тула, ул. Северная, д. 3"));
    QCOMPARE(log.events(), QStringList{QStringLiteral("Ошибка: Диск заполнен")});
}

void LoraMetersTest::companyRefillsAddresses()
{
    std::unique_ptr<QWidget> form(open(2));
    UserLog log(host.sessionObject());
    chooseData(form.get(), "comboBox_FilterCompany", 102);
    // Changing the organisation loads its addresses immediately, without a refresh of the table.
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Обновление списка адресов..."), QStringLiteral("hide")}));
    auto* address = child<QComboBox>(form.get(), "comboBox_FilterAddress");
    // The old entries are replaced, not added to: address 1003 is the sole one left and is already
    // selected.
    QCOMPARE(address->count(), 1);
    QCOMPARE(address->currentData().toLongLong(), qint64(1003));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

void LoraMetersTest::savedFiltersRestored()
{
    {
        // The inner block destroys this form before the second one opens, so the values found
        // there must come from saved settings.
        std::unique_ptr<QWidget> form(open(1));
        chooseData(form.get(), "comboBox_FilterCompany", 103);
        chooseData(form.get(), "comboBox_FilterRes", 5);
        tick(form.get(), "checkBox_FilterDevEui");
        type(form.get(), "lineEdit_FilterDevEui", QStringLiteral("70B3"));
    }
    std::unique_ptr<QWidget> form(open(1));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterCompany")->currentData().toLongLong(), qint64(103));
    // Was not chosen directly in the first form; it follows from organisation 103, so the address
    // list must be filled for that organisation on restoring.
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterAddress")->currentData().toLongLong(), qint64(1004));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterRes")->currentData().toInt(), 5);
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterDevEui")->isChecked());
    QCOMPARE(child<QLineEdit>(form.get(), "lineEdit_FilterDevEui")->text(), QStringLiteral("70B3"));
    // Restoring the tick must also enable the line, just as ticking it by hand does.
    QVERIFY(child<QLineEdit>(form.get(), "lineEdit_FilterDevEui")->isEnabled());
    // Restoring the filters does not load the table, so the user is still asked to refresh.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

// Supplies main with the application object that widgets need. The class with Q_OBJECT is defined
// in a .cpp file, so its generated moc code has to be included at the end.
QTEST_MAIN(LoraMetersTest)
#include "LoraMetersTest.moc"
