/*
 * Runs the combo box fillers, the device commands, the task queue dialog and the sample module's
 * form against a local test server. initTestCase points the core modules at that server and loads
 * plug_sample once; init empties the server's record before each test and each data row. A test
 * first installs the replies by command name, then calls a function or clicks a widget, and then
 * compares what the user saw in UserLog, what the server received and what the widgets show.
 * Replies have to be installed before the action, because the request has been answered by the
 * time the call or click returns.
 */
#include "frame/DevCmd.h"
#include "frame/DialogTaskQueue.h"
#include "frame/Fillers.h"
#include "frame/FormFrame.h"

#include "iface/PluginFile.h"
#include "testkit/ComboItems.h"
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/ReplyRules.h"
#include "testkit/Translation.h"
#include "testkit/RecordedRequests.h"
#include "testkit/StandinServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <functional>

using namespace talvix::test;

namespace {

const char kScope[] = "tst_frame_server";
// Captions of the buttons by which UserLog answers the message boxes. queueDelete and queueClear
// also compare against them to choose the expected outcome.
const QString kYes = QStringLiteral("Да");
const QString kCancel = QStringLiteral("Отмена");

QJsonObject row(qint64 id, const QString& name)
{
    return idNameRow(id, name);
}

using ServerFiller = std::function<bool(base_transport::Interface*, QComboBox*, QString*)>;

// The device of the queue tests and its reply.
const qint64 kDevice = 0x100000005;
// Small on purpose beside the device id, so the two cannot be mistaken for each other in a
// request.
const qint64 kCompany = 42;

// One entry of the queue as the server sends it. The value is an array even for a single number,
// and the answer date is an empty text, which the table shows as an empty cell.
QJsonObject task(int id, int command, const QJsonArray& values, int state, int error)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("command"), command},
            {QStringLiteral("value"), values},
            {QStringLiteral("dateStart"), QStringLiteral("2021-07-01 10:00:00")},
            {QStringLiteral("state"), state},
            {QStringLiteral("dateSend"), QStringLiteral("2021-07-01 10:05:00")},
            {QStringLiteral("dateAnswer"), QString()},
            {QStringLiteral("error"), error}};
}

// The single row of a Get_TaskTable reply: the device's own fields once, with the tasks nested in
// taskArr. resCode decides which commands the dialog offers; 4 offers all of them.
QJsonObject queueReply(const QJsonArray& tasks, int resCode = 4)
{
    return {{QStringLiteral("manId"), QStringLiteral("ABC")},
            {QStringLiteral("identNum"), 1234},
            {QStringLiteral("devType"), 7},
            {QStringLiteral("ver"), 26},
            {QStringLiteral("manufName"), QStringLiteral("Завод")},
            {QStringLiteral("modelName"), QStringLiteral("СВ-15")},
            {QStringLiteral("resCode"), resCode},
            {QStringLiteral("taskArr"), tasks}};
}

QStringList cellTexts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

// Records the files the program opens with their default application.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name as text, so it has to stay a slot named open that
    // takes one QUrl.
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// Lets a filler be a column of a data table. The macro has to stand outside the unnamed namespace,
// after the type's definition.
Q_DECLARE_METATYPE(ServerFiller)

class FrameServerTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls initTestCase once, init before every test and every data row, and
    // cleanupTestCase once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void companiesFromServer_data();
    void companiesFromServer();
    void addressesSendCompanyPerAccountType_data();
    void addressesSendCompanyPerAccountType();
    void manufacturersAndModels();
    void malformedRows_data();
    void malformedRows();
    void refusedRequests_data();
    void refusedRequests();

    void commandsQueued_data();
    void commandsQueued();
    void refusedCommandShownAfterBusy();
    void queueEntryOpensTheDialog();
    void queueEntryWithRefusedLoad();

    void queueTable();
    void queueValueCells();
    void queueOfEmptyReply();
    void queueWithBadTask();
    void queueDelete_data();
    void queueDelete();
    void queueDeleteOfEmptyRowAsksNothing();
    void queueClear_data();
    void queueClear();
    void queueAdd();
    void queueRefreshFailure();

    void formInitialisesAndRefreshes();
    void formRefreshFailureAfterBusy();
    void formShowsFailedInitStepAndOpens();
    void formSearch();
    void formExport_data();
    void formExport();
    void formWithoutTableExport();
    void formCopiesSelection();
    void cancelReachesTheForm();

private:
    bool fill(const ServerFiller& filler, QComboBox* combo, QString* error);
    // Returns a dialog already filled from the server, or null. The caller owns it.
    DialogTaskQueue* queueDialog(const QJsonArray& tasks, int resCode = 4);
    // Takes the core modules as an argument so that a test can leave one out. The caller owns the
    // form.
    QWidget* openForm(const QMap<QString, QPluginLoader*>& coreModules);

    StandinServer server{QLatin1String(kScope)};
    QTranslator translator;
    PluginHost host;
    module::Interface* sample = nullptr;
    // Registered as the handler for file URLs, so it must outlive that registration;
    // cleanupTestCase removes it.
    OpenedFiles opened;
};

void FrameServerTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    // Comes before plug_sample is loaded, because the module fixes its texts at that time and
    // formInitialisesAndRefreshes compares the window title with the translated one.
    QVERIFY(installProgramTranslation(&translator));
    QVERIFY2(host.loadCoreModules(server.url(QString())), qPrintable(host.error()));
    host.session()->setUserId(17);
    sample = host.loadModule(pluginPath(QStringLiteral("plug_sample")));
    QVERIFY2(sample, qPrintable(host.error()));
    // File URLs now go to the recorder and start no program on the machine that runs the tests.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
}

void FrameServerTest::init()
{
    // Drops the replies and recorded requests of the previous row, so request counts start from
    // zero and no test depends on another one's replies.
    QVERIFY(server.reset());
    opened.urls.clear();
    // The list of export calls is cleared by setting an invalid value, so formExport can expect
    // exactly one call.
    host.tableExportObject()->setProperty("calls", QVariant());
}

void FrameServerTest::cleanupTestCase()
{
    // Qt does not own the handler object, so the registration is removed while the object still
    // exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Supplies the transport at the time of the call, so the fillers in the data tables need not
// capture the test object.
bool FrameServerTest::fill(const ServerFiller& filler, QComboBox* combo, QString* error)
{
    return filler(host.transport(), combo, error);
}

void FrameServerTest::companiesFromServer_data()
{
    QTest::addColumn<int>("accountType");
    for (int type : {1, 2, 4, 128})
        QTest::addRow("%d", type) << type;
}

void FrameServerTest::companiesFromServer()
{
    QFETCH(int, accountType);

    // Besides a plain row the reply has a bare number, which is passed over without an error, a
    // row with id 0, which is accepted, and an id above 32 bits.
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"),
                                  tableRule({row(5, QStringLiteral("ООО Альфа")), 7, row(0, QStringLiteral("Нулевая")),
                                             row(0x100000002, QStringLiteral("Большая"))})));
    UserInfo user;
    user.userType = quint16(accountType);
    QComboBox combo;
    QString error;
    QVERIFY2(talvix::fillCompanyCombo(user, CompanyInfo(), host.transport(), &combo, &error), qPrintable(error));
    // The fixed first item carries 0, the same value as the row with id 0, so an id of 0 does not
    // tell the two apart.
    QCOMPARE(comboItems(&combo), (ComboItems{{QStringLiteral("Нет"), 0},
                                             {QStringLiteral("ООО Альфа"), 5},
                                             {QStringLiteral("Нулевая"), 0},
                                             {QStringLiteral("Большая"), qint64(0x100000002)}}));
    // 0x100000002 is 4294967298; cut to 32 bits it would read as 2.
    QCOMPARE(combo.itemData(3).toLongLong(), qint64(0x100000002));
    QCOMPARE(combo.currentIndex(), 0);
    const QList<QJsonObject> requests = server.requests();
    // One fill sends one request.
    QCOMPARE(commandNames(requests), QStringList{QStringLiteral("Get_CompanyList")});
    QCOMPARE(requests.first().value(QLatin1String("script")).toString(), QStringLiteral("client.cgi"));
}

// An empty "sent" means the request must not have the field at all, as for types 129, 131 and 132.
// Otherwise the id goes out as 0x and sixteen hexadecimal digits, so 0x1A2B becomes
// 0x0000000000001A2B.
void FrameServerTest::addressesSendCompanyPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<qint64>("companyId");
    QTest::addColumn<QString>("sent");

    QTest::newRow("1, none chosen") << 1 << qint64(0) << "0x0000000000000000";
    QTest::newRow("2") << 2 << qint64(0x1A2B) << "0x0000000000001A2B";
    // Uses all sixteen digits, so a loss of the upper half would show.
    QTest::newRow("128, 64-bit") << 128 << qint64(0x123456789ABCDEF0) << "0x123456789ABCDEF0";
    QTest::newRow("129") << 129 << qint64(77) << QString();
    QTest::newRow("131") << 131 << qint64(77) << QString();
    QTest::newRow("132") << 132 << qint64(77) << QString();
}

void FrameServerTest::addressesSendCompanyPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(qint64, companyId);
    QFETCH(QString, sent);

    const QJsonObject data{{QStringLiteral("fias"), QStringLiteral("f1")}};
    QJsonObject first = row(3, QStringLiteral("ул. Лесная, 1"));
    // The row's nested object is expected back unchanged from the item's AddressDataRole; the
    // second row has none.
    first.insert(QStringLiteral("data"), data);
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({first, row(0x200000000, QStringLiteral("ул. Южная, 2"))})));
    UserInfo user;
    user.userType = quint16(accountType);
    QComboBox combo;
    QString error;
    QVERIFY2(talvix::fillAddressCombo(user, host.transport(), companyId, &combo, &error, true), qPrintable(error));
    QCOMPARE(comboItems(&combo), (ComboItems{{QStringLiteral("Все адреса"), QVariant()},
                                             {QStringLiteral("ул. Лесная, 1"), 3},
                                             {QStringLiteral("ул. Южная, 2"), qint64(0x200000000)}}));
    // The item for all addresses has null data and not 0, unlike the fixed item of the company
    // list.
    QVERIFY(combo.itemData(0).isNull());
    QCOMPARE(combo.itemData(1, talvix::AddressDataRole).toJsonObject(), data);
    QCOMPARE(combo.itemData(2).toLongLong(), qint64(0x200000000));
    const QMap<QString, QString> fields = fieldMap(server.lastRequest());
    QCOMPARE(fields.value(QStringLiteral("CMD")), QStringLiteral("Get_AddressTable"));
    // An absent key also reads as an empty text in the next check, so its presence is compared
    // separately.
    QCOMPARE(fields.contains(QStringLiteral("CompanyId")), !sent.isEmpty());
    QCOMPARE(fields.value(QStringLiteral("CompanyId")), sent);
}

void FrameServerTest::manufacturersAndModels()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_ManufTable"), tableRule({row(2, QStringLiteral("Пульсар"))})));
    // Models carry their text in modelName, where the other lists use name.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_ModelTable"),
        tableRule({QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("modelName"), QStringLiteral("ВСКМ")}}})));
    QComboBox combo;
    QString error;
    QVERIFY(talvix::fillManufacturerCombo(host.transport(), &combo, &error, true));
    QCOMPARE(comboItems(&combo),
             (ComboItems{{QStringLiteral("Все производители"), QVariant()}, {QStringLiteral("Пульсар"), 2}}));
    // Fills the combo box that still holds the manufacturers: the old items must be gone, and the
    // model list has no item for "all".
    QVERIFY(talvix::fillModelCombo(host.transport(), &combo, &error, 0x100000002));
    QCOMPARE(comboItems(&combo), (ComboItems{{QStringLiteral("ВСКМ"), 9}}));
    const QMap<QString, QString> fields = fieldMap(server.lastRequest());
    QCOMPARE(fields.value(QStringLiteral("CMD")), QStringLiteral("Get_ModelTable"));
    // The manufacturer id is sent in decimal, 0x100000002 as 4294967298, while the address request
    // writes its company id in hexadecimal.
    QCOMPARE(fields.value(QStringLiteral("ManufId")), QStringLiteral("4294967298"));
    QCOMPARE(commandNames(server.requests()),
             (QStringList{QStringLiteral("Get_ManufTable"), QStringLiteral("Get_ModelTable")}));
}

// A bad row ends the filling with an error that names the field. The items read before it stay, as
// does a fixed first item; "texts" lists what must be left in the combo box.
void FrameServerTest::malformedRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ServerFiller>("filler");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("texts");

    // The last argument is false, so there is no item for "all" and the expected texts hold rows
    // from the server only.
    const ServerFiller manufacturers = [](base_transport::Interface* t, QComboBox* c, QString* e) {
        return talvix::fillManufacturerCombo(t, c, e, false);
    };
    const ServerFiller models = [](base_transport::Interface* t, QComboBox* c, QString* e) {
        return talvix::fillModelCombo(t, c, e, 3);
    };
    const ServerFiller addresses = [](base_transport::Interface* t, QComboBox* c, QString* e) {
        UserInfo user;
        // With this type no company is sent, so the 0 passed as company id plays no part.
        user.userType = 129;
        return talvix::fillAddressCombo(user, t, 0, c, e, true);
    };
    const ServerFiller companies = [](base_transport::Interface* t, QComboBox* c, QString* e) {
        UserInfo user;
        user.userType = 1;
        return talvix::fillCompanyCombo(user, CompanyInfo(), t, c, e);
    };
    const QString idError = QStringLiteral("Неправильный формат поля id.");
    const QString nameError = QStringLiteral("Неправильный формат поля name.");
    const QJsonObject good = row(1, QStringLiteral("Первый"));
    // The good row after the bad one must not appear: reading stops at the first error.
    QTest::newRow("missing id") << "Get_ManufTable" << manufacturers
                                << QJsonArray{good, QJsonObject{{QStringLiteral("name"), QStringLiteral("Без id")}},
                                              row(2, QStringLiteral("Не дошли"))}
                                << idError << QStringList{QStringLiteral("Первый")};
    QTest::newRow("negative id") << "Get_CompanyList" << companies << QJsonArray{good, row(-1, QStringLiteral("Минус"))}
                                 << idError << QStringList{QStringLiteral("Нет"), QStringLiteral("Первый")};
    // A number written as text is refused and not converted.
    QTest::newRow("id as text") << "Get_AddressTable" << addresses
                                << QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("5")},
                                                          {QStringLiteral("name"), QStringLiteral("Текст")}}}
                                << idError << QStringList{QStringLiteral("Все адреса")};
    // Must be refused and not cut down to 2.
    QTest::newRow("fractional id") << "Get_ManufTable" << manufacturers
                                   << QJsonArray{good, QJsonObject{{QStringLiteral("id"), 2.5},
                                                                   {QStringLiteral("name"), QStringLiteral("Дробь")}}}
                                   << idError << QStringList{QStringLiteral("Первый")};
    // Cutting off the fraction would give 0, which the company list accepts as an id, so the check
    // has to see the number before it is converted.
    QTest::newRow("negative fraction")
        << "Get_CompanyList" << companies
        << QJsonArray{QJsonObject{{QStringLiteral("id"), -0.5}, {QStringLiteral("name"), QStringLiteral("Почти ноль")}}}
        << idError << QStringList{QStringLiteral("Нет")};
    // 1e30 lies far beyond the 64-bit range, whose top is about 9.2e18, and converting such a
    // double to an integer is undefined in C++. The range has to be checked first.
    QTest::newRow("id beyond 64 bits") << "Get_ModelTable" << models
                                       << QJsonArray{QJsonObject{
                                              {QStringLiteral("id"), 1e30},
                                              {QStringLiteral("modelName"), QStringLiteral("Огромный")}}}
                                       << idError << QStringList();
    QTest::newRow("empty name") << "Get_AddressTable" << addresses << QJsonArray{good, row(2, QString())} << nameError
                                << QStringList{QStringLiteral("Все адреса"), QStringLiteral("Первый")};
    // The row has a valid name but no modelName. An absent text counts as an empty one, and the
    // error names the field that is really read.
    QTest::newRow("empty model name") << "Get_ModelTable" << models
                                      << QJsonArray{row(4, QStringLiteral("name is not read"))}
                                      << QStringLiteral("Неправильный формат поля modelName.") << QStringList();
}

void FrameServerTest::malformedRows()
{
    QFETCH(QString, command);
    QFETCH(ServerFiller, filler);
    QFETCH(QJsonArray, rows);
    QFETCH(QString, error);
    QFETCH(QStringList, texts);

    QVERIFY(server.installFixture(command, tableRule(rows)));
    QComboBox combo;
    QString failure;
    // The return value, the error text and the items left are three separate results of a failed
    // fill; the checks below cover the other two.
    QVERIFY(!fill(filler, &combo, &failure));
    QCOMPARE(failure, error);
    QStringList shown;
    for (const auto& item : comboItems(&combo))
        shown << item.first;
    QCOMPARE(shown, texts);
}

// One item is left in both cases: the fixed first entry is added before the request and survives
// its failure.
void FrameServerTest::refusedRequests_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ServerFiller>("filler");
    QTest::addColumn<int>("itemsLeft");

    QTest::newRow("manufacturers") << "Get_ManufTable"
                                   << ServerFiller([](base_transport::Interface* t, QComboBox* c, QString* e) {
                                          return talvix::fillManufacturerCombo(t, c, e, true);
                                      })
                                   << 1;
    QTest::newRow("companies") << "Get_CompanyList"
                               << ServerFiller([](base_transport::Interface* t, QComboBox* c, QString* e) {
                                      UserInfo user;
                                      user.userType = 3;
                                      return talvix::fillCompanyCombo(user, CompanyInfo(), t, c, e);
                                  })
                               << 1;
}

void FrameServerTest::refusedRequests()
{
    QFETCH(QString, command);
    QFETCH(ServerFiller, filler);
    QFETCH(int, itemsLeft);

    // The argument goes with the kind of command: "TABLE" is used for requests that return rows,
    // "OK" for those that only confirm, such as Add_Task.
    QVERIFY(server.installFixture(command, refusedRule(QStringLiteral("TABLE"))));
    QComboBox combo;
    QString error;
    QVERIFY(!fill(filler, &combo, &error));
    QVERIFY(error.contains(QStringLiteral("Отказано сервером")));
    // The filler hands on the transport's own text unchanged.
    QCOMPARE(error, host.transport()->errorString());
    QCOMPARE(combo.count(), itemsLeft);
}

// "entry" is the position in the menu and "entered" the number typed into the prompt; -1 marks
// commands that carry their value themselves and must open no prompt.
void FrameServerTest::commandsQueued_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("entered");
    QTest::addColumn<qint64>("company");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("value");

    // Both limit entries send command 1; only the value, 1 or 0, tells them apart.
    QTest::newRow("limit on") << 0 << -1 << qint64(3) << "1"
                              << "1";
    QTest::newRow("limit off") << 1 << -1 << qint64(3) << "1"
                               << "0";
    QTest::newRow("power, highest") << 2 << 65535 << qint64(3) << "2"
                                    << "65535";
    // The company id 0x100000000 would become 0 if it were cut to 32 bits.
    QTest::newRow("averaging") << 3 << 30 << qint64(0x100000000) << "3"
                               << "30";
    // With no organisation chosen the request still has the field, as "0".
    QTest::newRow("reading request, no organisation") << 4 << -1 << qint64(0) << "4"
                                                      << "0";
}

void FrameServerTest::commandsQueued()
{
    QFETCH(int, entry);
    QFETCH(int, entered);
    QFETCH(qint64, company);
    QFETCH(QString, command);
    QFETCH(QString, value);

    QVERIFY(server.installFixture(QStringLiteral("Add_Task"), okRule()));
    talvix::DevCmd devCmd(nullptr, host.session(), host.transport(), host.window());
    // Stores the company and device that the triggered entry then sends. Resource 4 makes all five
    // commands available.
    devCmd.showMenu(company, kDevice, 4, QPoint(0, 0));
    devCmd.menu()->hide();
    UserLog log(host.sessionObject());
    // Types the number and accepts the prompt; any other kind of dialog is rejected, which leaves
    // no request and fails the checks below.
    log.setDialogAnswer([entered](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        input->setIntValue(entered);
        return int(QDialog::Accepted);
    });
    devCmd.menu()->actions().at(entry)->trigger();

    QStringList expected;
    if (entered >= 0)
        expected << QStringLiteral("dialog: Введите значение");
    // The busy text is taken down before the box appears, so the user never answers a box under
    // it.
    expected << QStringLiteral("busy: Сохранение команды в очередь") << QStringLiteral("hide")
             << QStringLiteral("Информация: Команда добавлена в очередь на исполнение.");
    QCOMPARE(log.events(), expected);
    QCOMPARE(log.boxes().last().parent, host.window());
    // The ids are expected in decimal. kDevice is 0x100000005, so an id cut to 32 bits would
    // arrive as 5 and not as 4294967301.
    const QMap<QString, QString> fields = fieldMap(server.lastRequest());
    QCOMPARE(fields.value(QStringLiteral("CMD")), QStringLiteral("Add_Task"));
    QCOMPARE(fields.value(QStringLiteral("CompanyId")), QString::number(company));
    QCOMPARE(fields.value(QStringLiteral("DeviceId")), QString::number(kDevice));
    QCOMPARE(fields.value(QStringLiteral("CommandCode")), command);
    QCOMPARE(fields.value(QStringLiteral("Value")), value);
    QCOMPARE(server.requests().size(), 1);
}

void FrameServerTest::refusedCommandShownAfterBusy()
{
    QVERIFY(server.installFixture(QStringLiteral("Add_Task"), refusedRule(QStringLiteral("OK"))));
    talvix::DevCmd devCmd(nullptr, host.session(), host.transport(), host.window());
    // Resource 0 hides entries 2 and 3, but entry 4, used below, is offered for it.
    devCmd.showMenu(1, 2, 0, QPoint(0, 0));
    devCmd.menu()->hide();
    UserLog log(host.sessionObject());
    devCmd.menu()->actions().at(4)->trigger();
    // The error text is read from the transport after the failed request and must be the one shown
    // in the box.
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Сохранение команды в очередь"), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: ") + host.transport()->errorString()}));
    // Without this check an empty error text would match itself in the comparison above.
    QVERIFY(host.transport()->errorString().contains(QStringLiteral("Отказано сервером")));
}

void FrameServerTest::queueEntryOpensTheDialog()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"), tableRule({queueReply({task(11, 4, {0}, 0, 0)})})));
    talvix::DevCmd devCmd(nullptr, host.session(), host.transport(), host.window());
    devCmd.showMenu(kCompany, kDevice, 4, QPoint(0, 0));
    devCmd.menu()->hide();
    UserLog log(host.sessionObject());
    // The queue entry is the last one of the menu. It loads the tasks first and shows the dialog
    // afterwards.
    devCmd.menu()->actions().last()->trigger();
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Получение данных..."), QStringLiteral("hide")}));
    // The dialog is reached as a child of the host window, since DevCmd hands out no pointer to
    // it.
    const QList<DialogTaskQueue*> dialogs = host.window()->findChildren<DialogTaskQueue*>();
    QCOMPARE(dialogs.size(), 1);
    // Turns null when the dialog is deleted, which is how the end of the test sees that closing it
    // frees it.
    QPointer<DialogTaskQueue> dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    // The user can go on working in the program while the queue is open.
    QVERIFY(!dialog->isModal());
    const QMap<QString, QString> fields = fieldMap(server.lastRequest());
    QCOMPARE(fields.value(QStringLiteral("CMD")), QStringLiteral("Get_TaskTable"));
    QCOMPARE(fields.value(QStringLiteral("DeviceId")), QString::number(kDevice));
    QCOMPARE(fields.value(QStringLiteral("CompanyId")), QString::number(kCompany));
    dialog->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

// A dialog whose first load fails must not be shown. The user gets the error box over the host
// window, and the dialog is destroyed.
void FrameServerTest::queueEntryWithRefusedLoad()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"), refusedRule(QStringLiteral("TABLE"))));
    talvix::DevCmd devCmd(nullptr, host.session(), host.transport(), host.window());
    devCmd.showMenu(kCompany, kDevice, 4, QPoint(0, 0));
    devCmd.menu()->hide();
    UserLog log(host.sessionObject());
    devCmd.menu()->actions().last()->trigger();
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Получение данных..."), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: ") + host.transport()->errorString()}));
    QCOMPARE(log.boxes().first().parent, host.window());
    // Lets a scheduled deletion happen before the window is searched for leftover dialogs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(host.window()->findChildren<DialogTaskQueue*>().isEmpty());
}

// Installs the reply, creates the dialog and loads it. Any failed step gives null, which the
// caller has to check, since a QVERIFY cannot be used in a function that returns a value.
DialogTaskQueue* FrameServerTest::queueDialog(const QJsonArray& tasks, int resCode)
{
    if (!server.installFixture(QStringLiteral("Get_TaskTable"), tableRule({queueReply(tasks, resCode)})))
        return nullptr;
    // Has the host window as parent although the tests hold it in a unique_ptr. That works because
    // a deleted child takes itself out of its parent's list, so it is not deleted a second time.
    auto* dialog = new DialogTaskQueue(host.window(), host.session(), host.transport(), kDevice, kCompany);
    if (!dialog->updateTaskTable()) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

void FrameServerTest::queueTable()
{
    std::unique_ptr<DialogTaskQueue> dialog(queueDialog({task(11, 4, {0}, 2, 0), task(12, 9, {}, 7, 1)}));
    QVERIFY(dialog);
    // The serial number 1234 is padded to eight digits, and the version 26 is shown in hexadecimal
    // as 1A.
    QCOMPARE(findWidget<QLabel>(dialog.get(), QStringLiteral("label_DeviceInfo"))->text(),
             QStringLiteral("Прибор учета: ABC 00001234 07 1A\nЗавод - СВ-15"));
    QCOMPARE(findWidget<QLabel>(dialog.get(), QStringLiteral("label_ActCount"))->text(),
             QStringLiteral("Всего заданий: 2"));
    auto* table = findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"));
    QCOMPARE(table->columnCount(), 8);
    QStringList titles;
    for (int column = 0; column < 8; ++column) {
        titles << table->horizontalHeaderItem(column)->text();
        QCOMPARE(table->horizontalHeaderItem(column)->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(titles, (QStringList{"Id", "Наименование", "Значение", "UTC дата\nсоздания", "Статус",
                                  "UTC дата\nпередачи", "UTC дата\nполучения ответа", "Результат"}));
    // State 2 and error 0 appear as words. The value 0 of command 4 has no meaning for the user,
    // so its cell stays empty.
    QCOMPARE(cellTexts(table, 0), (QStringList{"11", "Запрос показаний прибора", "", "2021-07-01 10:00:00",
                                               "Выполнено успешно", "2021-07-01 10:05:00", "", "Ошибок нет"}));
    // Codes without a name are shown as two hexadecimal digits: command 9 as 0x09 and state 7 as
    // 0x07.
    QCOMPARE(cellTexts(table, 1), (QStringList{"12", "0x09", "", "2021-07-01 10:00:00", "0x07", "2021-07-01 10:05:00",
                                               "", "Ошибка выполнения"}));
    // The name column is aligned to the left; the id beside it is centred.
    QCOMPARE(table->item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    // The row background alternates, white for row 0 and light grey for row 1.
    QCOMPARE(table->item(0, 3)->background().color(), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(table->item(1, 3)->background().color(), QColor(0xF0, 0xF0, 0xF0));
    QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavAdd"))->isEnabled());
    QVERIFY(findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavClear"))->isEnabled());
    auto* del = findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavDel"));
    // Deleting needs a chosen task, so the button waits for a current cell even though the table
    // has rows.
    QVERIFY(!del->isEnabled());
    table->setCurrentCell(1, 2);
    QVERIFY(del->isEnabled());
}

void FrameServerTest::queueValueCells()
{
    // Covers lists of values: each number gets its own line, with the unit of the command, watts
    // for 2 and seconds for 3. Command 1 shows words, so {1, 0} reads as on and then off.
    std::unique_ptr<DialogTaskQueue> dialog(
        queueDialog({task(1, 2, {1500, 2000}, 0, 0), task(2, 3, {30}, 0, 0), task(3, 2, {1, 2, 3}, 0, 0),
                     task(4, 1, {1, 0}, 0, 0), task(5, 2, {2.5, 1e30, -7}, 0, 0)}));
    QVERIFY(dialog);
    auto* table = findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1500 Вт.\n2000 Вт."));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("30 сек."));
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("1 Вт.\n2 Вт.\n3 Вт."));
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("Включить\nВыключить"));
    // A fraction or a number beyond 64 bits is no whole number and reads as 0.
    QCOMPARE(table->item(4, 2)->text(), QStringLiteral("0 Вт.\n0 Вт.\n-7 Вт."));
}

// A reply without a device row is no error: the dialog opens with empty fields and a count of 0.
void FrameServerTest::queueOfEmptyReply()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"), tableRule({})));
    DialogTaskQueue dialog(host.window(), host.session(), host.transport(), kDevice, kCompany);
    QVERIFY2(dialog.updateTaskTable(), qPrintable(dialog.lastErrorText()));
    // The missing maker code and serial number leave only the blanks between the fields, while
    // type and version read as 00. The serial number is not padded to zeros here.
    QCOMPARE(findWidget<QLabel>(&dialog, QStringLiteral("label_DeviceInfo"))->text(),
             QStringLiteral("Прибор учета:   00 00\n - "));
    QCOMPARE(findWidget<QLabel>(&dialog, QStringLiteral("label_ActCount"))->text(), QStringLiteral("Всего заданий: 0"));
    QCOMPARE(findWidget<QTableWidget>(&dialog, QStringLiteral("tableWidget_Result"))->rowCount(), 0);
    // An empty queue can be added to, but there is nothing to clear or delete.
    QVERIFY(findWidget<QToolButton>(&dialog, QStringLiteral("toolButton_NavAdd"))->isEnabled());
    QVERIFY(!findWidget<QToolButton>(&dialog, QStringLiteral("toolButton_NavClear"))->isEnabled());
    QVERIFY(!findWidget<QToolButton>(&dialog, QStringLiteral("toolButton_NavDel"))->isEnabled());
    // Resource 0: the entries of commands 2 and 3 are hidden in the add menu.
    findWidget<QToolButton>(&dialog, QStringLiteral("toolButton_NavAdd"))->click();
    QStringList visible;
    const QList<QAction*> actions = dialog.commandMenu()->actions();
    for (QAction* action : actions) {
        if (action->isVisible())
            visible << action->property("cmd").toString();
    }
    // The dialog's menu has just the five command entries; the separator and queue entry of the
    // device menu are not in it.
    QCOMPARE(visible, (QStringList{"1", "1", "4"}));
    QCOMPARE(actions.size(), 5);
    dialog.commandMenu()->hide();
}

// The third task is a bare number. Unlike in the company list, where such a row is passed over, it
// makes the whole load fail.
void FrameServerTest::queueWithBadTask()
{
    QVERIFY(server.installFixture(
        QStringLiteral("Get_TaskTable"),
        tableRule({queueReply({task(1, 4, {0}, 0, 0), task(2, 4, {0}, 0, 0), 5, task(4, 4, {0}, 0, 0)})})));
    DialogTaskQueue dialog(host.window(), host.session(), host.transport(), kDevice, kCompany);
    QVERIFY(!dialog.updateTaskTable());
    QCOMPARE(dialog.lastErrorText(), QStringLiteral("Неверный формат данных."));
    auto* table = findWidget<QTableWidget>(&dialog, QStringLiteral("tableWidget_Result"));
    // The table gets its size from the reply before the tasks are read: rows 0 and 1 are filled,
    // rows 2 and 3 exist without items.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
    QVERIFY(!table->item(2, 0));
    // A list not read to its end has no count.
    QCOMPARE(findWidget<QLabel>(&dialog, QStringLiteral("label_ActCount"))->text(), QString());
    // After a failed load no action on the queue is offered. The button's name is the failure
    // message, so a failing run tells which one it was.
    for (const char* name : {"toolButton_NavAdd", "toolButton_NavClear", "toolButton_NavDel"})
        QVERIFY2(!findWidget<QToolButton>(&dialog, QLatin1String(name))->isEnabled(), name);
}

// "refused" makes the server turn down the deletion itself; "reload refused" lets it succeed and
// fails the table request that follows.
void FrameServerTest::queueDelete_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("reloadRefused");
    QTest::newRow("yes") << kYes << false << false;
    QTest::newRow("cancel") << kCancel << false << false;
    QTest::newRow("refused") << kYes << true << false;
    QTest::newRow("reload refused") << kYes << false << true;
}

// Every outcome's box comes after the busy text, so the busy time ends with the work.
void FrameServerTest::queueDelete()
{
    QFETCH(QString, answer);
    QFETCH(bool, refused);
    QFETCH(bool, reloadRefused);

    std::unique_ptr<DialogTaskQueue> dialog(queueDialog({task(11, 4, {0}, 0, 0), task(12, 4, {0}, 0, 0)}));
    QVERIFY(dialog);
    // Forgets the request that filled the dialog, so the list below holds only what the click
    // causes. The replies are gone too and are installed anew.
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Del_Task"), refused ? refusedRule(QStringLiteral("OK")) : okRule()));
    // The second reply has one task fewer, as the server would answer after the deletion.
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"),
                                  reloadRefused ? refusedRule(QStringLiteral("TABLE"))
                                                : tableRule({queueReply({task(11, 4, {0}, 0, 0)})})));
    // Selects the second row, whose task id is 12. The request must carry that id and not the row
    // number.
    findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"))->setCurrentCell(1, 0);
    UserLog log(host.sessionObject());
    log.answerBoxesWith(answer);
    findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavDel"))->click();

    // The expected events and commands are built along the path of the click: question, busy text,
    // deletion, reload, and one box with the outcome. With "cancel" only the question remains and
    // no request is sent.
    QStringList expected{QStringLiteral("Подтверждение: Удалить задание из очереди?")};
    QStringList commands;
    if (answer == kYes) {
        expected << QStringLiteral("busy: Удаление задания...");
        commands << QStringLiteral("Del_Task");
        expected << QStringLiteral("hide");
        // Either refusal ends in the same error box with the transport's text, so after a failed
        // reload the message of success is not shown although the task is gone on the server.
        if (refused || reloadRefused)
            expected << QStringLiteral("Ошибка: ") + host.transport()->errorString();
        else
            expected << QStringLiteral("Информация: Задание удалено.");
        // A refused deletion changes nothing, so the table is not requested again.
        if (!refused)
            commands << QStringLiteral("Get_TaskTable");
    }
    QCOMPARE(log.events(), expected);
    QCOMPARE(log.boxes().first().parent, host.window());
    QCOMPARE(commandNames(server.requests()), commands);
    if (!commands.isEmpty()) {
        // The deletion is the first request; the reload comes after it and has no task id.
        const QMap<QString, QString> fields = fieldMap(server.requests().first());
        QCOMPARE(fields.value(QStringLiteral("TaskId")), QStringLiteral("12"));
        QCOMPARE(fields.value(QStringLiteral("DeviceId")), QString::number(kDevice));
        QCOMPARE(fields.value(QStringLiteral("CompanyId")), QString::number(kCompany));
        // The question belongs to the host window, while the box with the outcome is expected to
        // have no parent.
        QVERIFY(!log.boxes().last().parent);
    }
    const QString count = findWidget<QLabel>(dialog.get(), QStringLiteral("label_ActCount"))->text();
    // Three ends are possible: the reloaded table with one task, the emptied table after a failed
    // reload, or the untouched table with two tasks after a cancel or a refusal.
    if (answer == kYes && !refused && !reloadRefused) {
        QCOMPARE(findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"))->rowCount(), 1);
        QCOMPARE(count, QStringLiteral("Всего заданий: 1"));
    } else if (reloadRefused) {
        // The emptied table has no count beside it.
        QCOMPARE(findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"))->rowCount(), 0);
        QCOMPARE(count, QString());
    } else {
        QCOMPARE(count, QStringLiteral("Всего заданий: 2"));
    }
}

void FrameServerTest::queueDeleteOfEmptyRowAsksNothing()
{
    // The second task is unreadable, so row 1 exists but has no id to delete.
    QVERIFY(
        server.installFixture(QStringLiteral("Get_TaskTable"), tableRule({queueReply({task(1, 4, {0}, 0, 0), 5})})));
    DialogTaskQueue dialog(host.window(), host.session(), host.transport(), kDevice, kCompany);
    QVERIFY(!dialog.updateTaskTable());
    QVERIFY(server.reset());
    auto* table = findWidget<QTableWidget>(&dialog, QStringLiteral("tableWidget_Result"));
    table->setCurrentCell(1, 0);
    auto* del = findWidget<QToolButton>(&dialog, QStringLiteral("toolButton_NavDel"));
    // A current cell alone is not enough to enable the button; the row must hold a task.
    QVERIFY(!del->isEnabled());
    // Enabled by force so that the click reaches the handler, which has to check the row itself.
    // It asks no question, sends nothing and disables the button again.
    del->setEnabled(true);
    UserLog log(host.sessionObject());
    del->click();
    QVERIFY(log.events().isEmpty());
    QVERIFY(!del->isEnabled());
    QVERIFY(server.requests().isEmpty());
}

void FrameServerTest::queueClear_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("yes") << kYes;
    QTest::newRow("cancel") << kCancel;
}

void FrameServerTest::queueClear()
{
    QFETCH(QString, answer);

    std::unique_ptr<DialogTaskQueue> dialog(queueDialog({task(11, 4, {0}, 0, 0)}));
    QVERIFY(dialog);
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Clear_Task"), okRule()));
    // The reply to the reload still describes the device but has no tasks.
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"), tableRule({queueReply({})})));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(answer);
    findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavClear"))->click();
    // A cancelled question ends the action before the busy text and before any request.
    if (answer == kCancel) {
        QCOMPARE(log.events(), QStringList{QStringLiteral("Подтверждение: Удалить все задания?")});
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QCOMPARE(log.events(), (QStringList{QStringLiteral("Подтверждение: Удалить все задания?"),
                                        QStringLiteral("busy: Очистка очереди..."), QStringLiteral("hide"),
                                        QStringLiteral("Информация: Все задания удалены.")}));
    // The order matters: the table is requested after the clearing, so that it shows the emptied
    // queue.
    QCOMPARE(commandNames(server.requests()),
             (QStringList{QStringLiteral("Clear_Task"), QStringLiteral("Get_TaskTable")}));
    const QMap<QString, QString> fields = fieldMap(server.requests().first());
    QCOMPARE(fields.value(QStringLiteral("DeviceId")), QString::number(kDevice));
    QCOMPARE(fields.value(QStringLiteral("CompanyId")), QString::number(kCompany));
    // Clearing names the device and company only; a task id would belong to the deletion of a
    // single task.
    QVERIFY(!fields.contains(QStringLiteral("TaskId")));
    // The reloaded list is empty, so there is nothing left to clear.
    QVERIFY(!findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavClear"))->isEnabled());
}

void FrameServerTest::queueAdd()
{
    // Starts from a known device with an empty queue; resource 4 makes the power entry available.
    std::unique_ptr<DialogTaskQueue> dialog(queueDialog({}, 4));
    QVERIFY(dialog);
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Add_Task"), okRule()));
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"), tableRule({queueReply({task(5, 2, {700}, 0, 0)})})));
    UserLog log(host.sessionObject());
    // The cast is unchecked because the power entry is expected to open a number prompt and
    // nothing else.
    log.setDialogAnswer([](QDialog* input) {
        static_cast<QInputDialog*>(input)->setIntValue(700);
        return int(QDialog::Accepted);
    });
    findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavAdd"))->click();
    // The click only opens the menu. The entry is triggered after the menu is hidden, so no popup
    // stays open over the prompt.
    QVERIFY(dialog->commandMenu()->actions().at(2)->isVisible());
    dialog->commandMenu()->hide();
    dialog->commandMenu()->actions().at(2)->trigger();
    // Two requests are sent, but there is one busy text: the reload adds no message of its own.
    QCOMPARE(log.events(), (QStringList{QStringLiteral("dialog: Введите значение"),
                                        QStringLiteral("busy: Сохранение команды в очередь"), QStringLiteral("hide"),
                                        QStringLiteral("Информация: Команда добавлена в очередь на исполнение.")}));
    QCOMPARE(log.boxes().last().parent, host.window());
    QCOMPARE(commandNames(server.requests()),
             (QStringList{QStringLiteral("Add_Task"), QStringLiteral("Get_TaskTable")}));
    // The added command is in the first request, since the last one is the reload.
    const QMap<QString, QString> fields = fieldMap(server.requests().first());
    QCOMPARE(fields.value(QStringLiteral("CommandCode")), QStringLiteral("2"));
    QCOMPARE(fields.value(QStringLiteral("Value")), QStringLiteral("700"));
    QCOMPARE(fields.value(QStringLiteral("DeviceId")), QString::number(kDevice));
    // The new task comes from the reloaded reply and is formatted like any other row.
    QCOMPARE(findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"))->item(0, 2)->text(),
             QStringLiteral("700 Вт."));
}

void FrameServerTest::queueRefreshFailure()
{
    std::unique_ptr<DialogTaskQueue> dialog(queueDialog({task(1, 4, {0}, 0, 0)}));
    QVERIFY(dialog);
    // Takes the place of the reply that queueDialog installed for the same command, so the next
    // load fails.
    QVERIFY(server.installFixture(QStringLiteral("Get_TaskTable"), refusedRule(QStringLiteral("TABLE"))));
    UserLog log(host.sessionObject());
    findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_ActUpdate"))->click();
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Получение данных..."), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: ") + host.transport()->errorString()}));
    // The header stays; the table, its count and the buttons are emptied.
    QVERIFY(
        findWidget<QLabel>(dialog.get(), QStringLiteral("label_DeviceInfo"))->text().contains(QStringLiteral("ABC")));
    QCOMPARE(findWidget<QLabel>(dialog.get(), QStringLiteral("label_ActCount"))->text(), QString());
    QCOMPARE(findWidget<QTableWidget>(dialog.get(), QStringLiteral("tableWidget_Result"))->rowCount(), 0);
    QVERIFY(!findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_NavAdd"))->isEnabled());
    // Refreshing stays possible after a failure, so the user can try again; adding has to wait for
    // a successful load.
    QVERIFY(findWidget<QToolButton>(dialog.get(), QStringLiteral("toolButton_ActUpdate"))->isEnabled());
}

QWidget* FrameServerTest::openForm(const QMap<QString, QPluginLoader*>& coreModules)
{
    return host.openForm(sample, 2, 0, coreModules);
}

void FrameServerTest::formInitialisesAndRefreshes()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({row(5, QStringLiteral("ООО Альфа"))})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({row(8, QStringLiteral("ул. Лесная, 1"))})));
    UserLog log(host.sessionObject());
    // Opening the form already sends requests, so the replies have to be in place and the log
    // running before this line.
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Приборы учета"));
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Инициализация интерфейса..."), QStringLiteral("hide")}));
    // Companies are loaded before addresses because the address request carries the chosen
    // company. Devices are not requested until the user asks for them.
    QCOMPARE(commandNames(server.requests()),
             (QStringList{QStringLiteral("Get_CompanyList"), QStringLiteral("Get_AddressTable")}));
    // The company box stands on its fixed first item, whose value 0 is sent as sixteen hexadecimal
    // zeros.
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("CompanyId")), QStringLiteral("0x0000000000000000"));
    // Each box holds its fixed first item and the one row from the server.
    QCOMPARE(findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_FilterCompany"))->count(), 2);
    QCOMPARE(findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_FilterAddress"))->count(), 2);
    QCOMPARE(findWidget<QLabel>(form.get(), QStringLiteral("label_ActCount"))->text(),
             QStringLiteral("<--  Обновите таблицу"));
    QVERIFY(!static_cast<talvix::FormFrame*>(form.get())->isInitialising());

    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"),
                                  tableRule({QJsonObject{{"id", 1}, {"name", "Счетчик 1"}, {"resCode", 4}},
                                             QJsonObject{{"id", 2}, {"name", "Счетчик 2"}, {"resCode", 2}}})));
    // Drops the events of the opening, so the next comparison sees only the refresh.
    log.clear();
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUpdate"))->click();
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Запрос таблицы устройств..."), QStringLiteral("hide")}));
    QCOMPARE(findWidget<QTableWidget>(form.get(), QStringLiteral("tableWidget_Result"))->rowCount(), 2);

    // A filter change is saved under the form's key and asks for a refresh.
    auto* resources = findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_FilterRes"));
    resources->setCurrentIndex(3);
    // The text of the chosen item is saved, not its index. The key is "Form_", the module's name
    // and the widget's object name, so renaming either one loses the saved filter.
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_sample_comboBox_FilterRes"), QString()).toString(),
             resources->itemText(3));
    // The hint returns because the table no longer matches the filter.
    QCOMPARE(findWidget<QLabel>(form.get(), QStringLiteral("label_ActCount"))->text(),
             QStringLiteral("<--  Обновите таблицу"));
}

void FrameServerTest::formRefreshFailureAfterBusy()
{
    // Empty lists are enough to let the initialisation succeed, so the error below can only come
    // from the refresh.
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"), refusedRule(QStringLiteral("TABLE"))));
    UserLog log(host.sessionObject());
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUpdate"))->click();
    // The error box comes after the busy text is taken down, as in the queue dialog.
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Запрос таблицы устройств..."), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: ") + host.transport()->errorString()}));
    QCOMPARE(log.boxes().first().parent, host.window());
}

// A failed step of the initialisation is reported but does not keep the form from opening.
void FrameServerTest::formShowsFailedInitStepAndOpens()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), refusedRule(QStringLiteral("TABLE"))));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Инициализация интерфейса..."), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: ") + host.transport()->errorString()}));
    // The address list is not requested after the company list has failed: the first failing step
    // ends the sequence.
    QCOMPARE(commandNames(server.requests()), QStringList{QStringLiteral("Get_CompanyList")});
    // The flag must be cleared on the failure path as well.
    QVERIFY(!static_cast<talvix::FormFrame*>(form.get())->isInitialising());
}

void FrameServerTest::formSearch()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    auto* search = findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_ActSearch"));
    // Written in lower case while the device is named with a capital letter, so the match further
    // down also shows that the search ignores case.
    search->setText(QStringLiteral("счетчик"));
    UserLog log(host.sessionObject());
    // An empty table: nothing is found, by the button or by Return.
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActSearch"))->click();
    QTest::keyClick(search, Qt::Key_Return);
    const QString notFound = QStringLiteral("Информация: Текст не найден.");
    // The button and the Return key lead to the same search, so the same message is expected
    // twice.
    QCOMPARE(log.events(), (QStringList{notFound, notFound}));
    QCOMPARE(log.boxes().first().parent, host.window());

    QVERIFY(server.installFixture(
        QStringLiteral("Get_DeviceTable"),
        tableRule({QJsonObject{{"id", 1}, {"name", "Вода"}}, QJsonObject{{"id", 2}, {"name", "Счетчик 2"}}})));
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUpdate"))->click();
    // Removes the two messages above and the events of the refresh, so the check after the next
    // search starts from an empty log.
    log.clear();
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(log.events().isEmpty());
    // A hit is shown by moving the current row, here to the second device, without any message.
    QCOMPARE(findWidget<QTableWidget>(form.get(), QStringLiteral("tableWidget_Result"))->currentRow(), 1);
}

// "answerFile" and "answerError" are what the export module reports back, "button" is the answer
// to the question whether to open the file, and "events" lists all that the user sees.
void FrameServerTest::formExport_data()
{
    QTest::addColumn<QString>("answerFile");
    QTest::addColumn<QString>("answerError");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("fileOpened");
    QTest::addColumn<bool>("desktop"); // a program opens the file

    const QString saved = QStringLiteral("Подтверждение: Файл сохранен. Открыть сейчас?");
    QTest::newRow("saved, opened") << "/tmp/devices.xlsx" << QString() << kYes << QStringList{saved} << true << true;
    QTest::newRow("saved, not opened") << "/tmp/devices.xlsx" << QString() << kCancel << QStringList{saved} << false
                                       << true;
    // The file is saved in this case too; only the opening fails, and the message names the file
    // so that the user can find it.
    QTest::newRow("saved, no program opens it")
        << "/tmp/devices.xlsx" << QString() << kYes
        << QStringList{saved, QStringLiteral("Ошибка: Не удалось открыть файл /tmp/devices.xlsx: в системе нет "
                                             "программы для файлов этого типа.")}
        << false << false;
    // No file and no error together mean that the user cancelled, which is passed over in silence.
    QTest::newRow("cancelled") << QString() << QString() << kYes << QStringList() << false << true;
    // An error counts more than the file name that comes with it: the user is not asked to open
    // the file.
    QTest::newRow("failed") << "/tmp/devices.xlsx"
                            << "Нет доступа к файлу." << kYes
                            << QStringList{QStringLiteral("Ошибка: Нет доступа к файлу.")} << false << true;
}

void FrameServerTest::formExport()
{
    QFETCH(QString, answerFile);
    QFETCH(QString, answerError);
    QFETCH(QString, button);
    QFETCH(QStringList, events);
    QFETCH(bool, fileOpened);
    QFETCH(bool, desktop);

    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({row(5, QStringLiteral("ООО Альфа"))})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    QObject* exporter = host.tableExportObject();
    // The export module of the test host takes its answers from these properties and writes no
    // file for the form.
    exporter->setProperty("answerFile", answerFile);
    exporter->setProperty("answerError", answerError);
    UserLog log(host.sessionObject());
    log.answerBoxesWith(button);
    // Without the recorder the request to open the file goes to the desktop, where this row
    // expects it to fail.
    if (!desktop)
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->click();
    // Restored before the first check, because a failing check leaves the function and later rows
    // would open files for real.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

    const QVariantList calls = exporter->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Приборы учета"));
    // The header describes the filters by their shown texts, one to a line; both boxes stand on
    // their first item.
    QCOMPARE(call.value(QStringLiteral("header")).toString(), QStringLiteral("Организация: Нет\nАдрес: Все адреса"));
    QCOMPARE(log.events(), events);
    QCOMPARE(opened.urls.size(), fileOpened ? 1 : 0);
    if (fileOpened)
        QCOMPARE(opened.urls.first(), QUrl::fromLocalFile(answerFile));
}

void FrameServerTest::formWithoutTableExport()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    QMap<QString, QPluginLoader*> coreModules = host.coreModules();
    // Changes only this copy of the map; the host's own list keeps the module for the other tests.
    coreModules.remove(QStringLiteral("base_tableexport"));
    std::unique_ptr<QWidget> form(openForm(coreModules));
    QVERIFY(form);
    UserLog log(host.sessionObject());
    // Without the export module the button does nothing and shows no message.
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->click();
    QVERIFY(log.events().isEmpty());
    QVERIFY(host.tableExportObject()->property("calls").toList().isEmpty());
}

void FrameServerTest::formCopiesSelection()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"),
                                  tableRule({QJsonObject{{"id", 1}, {"name", "Вода"}, {"resCode", 2}}})));
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUpdate"))->click();
    FormDriver driver(form.get());
    auto* table = driver.table();
    table->selectAll();
    // A known text in the clipboard makes it visible whether the next copy changed anything.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // Outside the active window nothing is copied.
    driver.copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    QWidget* window = host.window();
    window->show();
    QApplication::setActiveWindow(window);
    // Activation is decided by the window system and arrives later, so the test waits for it;
    // copying too early would be ignored as above.
    QVERIFY(QTest::qWaitForWindowActive(window));
    driver.copy();
    // Hidden before the comparison, so that a failure does not leave the window open.
    window->hide();
    // The cells of a row are joined by a tab. The copied text has the device's name and resource
    // but not its id.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Вода\t2"));
}

// With a form open, cancelling the module must reach the form once. The spy watches the form
// itself, where cancelWithoutFormReachesNoOne watches the module.
void FrameServerTest::cancelReachesTheForm()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    std::unique_ptr<QWidget> form(openForm(host.coreModules()));
    QVERIFY(form);
    QSignalSpy cancelled(form.get(), SIGNAL(cancel()));
    sample->cancel();
    QCOMPARE(cancelled.size(), 1);
}

// The generated moc code covers both OpenedFiles and FrameServerTest, which are defined in this
// source file, so it is included at the end.
QTEST_MAIN(FrameServerTest)
#include "FrameServerTest.moc"
