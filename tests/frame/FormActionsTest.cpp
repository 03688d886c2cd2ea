#include "frame/BusyGuard.h"
#include "frame/FormFrame.h"
#include "frame/StandardActions.h"

#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

using namespace talvix::test;

namespace {

const char kScope[] = "tst_frame_actions";
// These object names also end the session keys: a choice is saved under Form_plug_sample_ followed
// by the name.
const QString kCompanyFilter = QStringLiteral("comboBox_FilterCompany");
const QString kAddressFilter = QStringLiteral("comboBox_FilterAddress");
const QString kResourceFilter = QStringLiteral("comboBox_FilterRes");
// Takes the place of the row count once a filter changes, because the rows on show no longer match
// the filters.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
// UserLog writes a busy text with the prefix busy: and its removal as hide, and the expected lists
// use the same form.
const QString kBusyUpdate = QStringLiteral("busy: Запрос таблицы устройств...");
const QString kBusyAddresses = QStringLiteral("busy: Обновление списка адресов...");

// A Form made in code with the standard controls, counting what the frame calls. The
// update button's slot is declared as a slot, as a designer form's Form might: Qt's
// connectSlotsByName connects it, and the frame must not connect it a second time.
class CountingForm : public talvix::FormFrame
{
    Q_OBJECT

public:
    explicit CountingForm(QWidget* parent)
        : FormFrame(parent, nullptr)
    {
        auto* layout = new QVBoxLayout(this);
        for (const char* name :
             {"toolButton_ActUpdate", "toolButton_ActSearch", "toolButton_ActExcel", "toolButton_Expand"}) {
            auto* button = new QToolButton(this);
            button->setObjectName(QLatin1String(name));
            layout->addWidget(button);
        }
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("lineEdit_ActSearch"));
        layout->addWidget(field);
        auto* body = new QWidget(this);
        body->setObjectName(QStringLiteral("widget_FilterBody"));
        layout->addWidget(body);
        // Has to follow the creation of the controls, since Qt looks for the named children just
        // once, during this call.
        QMetaObject::connectSlotsByName(this);
    }

    // Each counter goes up once for each call, so a button that was connected twice shows as 2
    // after one click.
    int updates = 0;
    int searches = 0;
    int exports = 0;
    int expansions = 0;

protected slots:
    void on_toolButton_ActUpdate_clicked() override { ++updates; }

protected:
    void on_toolButton_ActSearch_clicked() override { ++searches; }
    void on_toolButton_ActExcel_clicked() override { ++exports; }
    void on_toolButton_Expand_clicked() override { ++expansions; }
};

// A Form made in code that never sets its update busy text and whose load always fails:
// the frame's own busy text comes and goes before the error box.
class FailingForm : public talvix::FormFrame
{
    Q_OBJECT

public:
    explicit FailingForm(QWidget* parent)
        : FormFrame(parent, nullptr)
    {
        auto* update = new QToolButton(this);
        update->setObjectName(QStringLiteral("toolButton_ActUpdate"));
        (new QVBoxLayout(this))->addWidget(update);
    }

    // The text given to fail() is the one the error box is expected to show.
    bool updateTable() override { return fail(QStringLiteral("Нет связи")); }
};

} // namespace

class FormActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void controlsWiredOnceByName();
    void standardActionsOfTheSample();
    void refreshErrorAfterBusy_data();
    void refreshErrorAfterBusy();
    void defaultRefreshErrorAfterBusy();
    void busyGuardHidesOnce();
    void malformedRowKeepsEarlierRows();
    void filterRestoredAtInitWithoutSaving();
    void filterChangeSavedAndHinted();
    void dependentFiltersRefilledUnderBusy();
    void failedRefillShownAfterBusy();

private:
    std::unique_ptr<QWidget> openSample();
    QString savedValue(const QString& filter) const;

    QTranslator translator;
    PluginHost host;
    // Its address goes to the core modules in initTestCase, so fixtures installed here answer the
    // requests of the sample form.
    StandinServer server{QLatin1String(kScope)};
    // Set once by host.loadModule and not deleted here; openSample() passes it on to open each
    // form.
    module::Interface* sample = nullptr;
};

void FormActionsTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(installProgramTranslation(&translator));
    QVERIFY2(host.loadCoreModules(server.url(QString())), qPrintable(host.error()));
    host.session()->setUserId(17);
    sample = host.loadModule(pluginPath(QStringLiteral("plug_sample")));
    QVERIFY2(sample, qPrintable(host.error()));
}

void FormActionsTest::init()
{
    // Comes first because it drops the fixtures and the recorded requests of the test before;
    // several tests compare the full list of requests.
    QVERIFY(server.reset());
    // Wipes the saved choices, which would otherwise be restored in the next form and change its
    // first requests.
    for (const QString& filter : {kCompanyFilter, kAddressFilter, kResourceFilter})
        host.session()->setValue(QStringLiteral("Form_plug_sample_") + filter, QVariant());
    // The ids matter later: tests choose companies by 5 and 6 and expect them as hex text in the
    // CompanyId field.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_CompanyList"),
        tableRule({idNameRow(5, QStringLiteral("ООО Альфа")), idNameRow(6, QStringLiteral("ООО Бета"))})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({idNameRow(8, QStringLiteral("ул. Лесная, 1"))})));
}

// The caller owns the form, so it is deleted at the end of the test while the host and the plug-in
// stay loaded.
std::unique_ptr<QWidget> FormActionsTest::openSample()
{
    return std::unique_ptr<QWidget>(host.openForm(sample, 2));
}

QString FormActionsTest::savedValue(const QString& filter) const
{
    // A filter without a choice reads as an empty text, whether the session gives the default or
    // the null value stored by init().
    return host.session()->value(QStringLiteral("Form_plug_sample_") + filter, QString()).toString();
}

void FormActionsTest::controlsWiredOnceByName()
{
    CountingForm form(host.window());
    // The frame connects the controls in init(), which therefore has to run before the driver
    // presses anything.
    QVERIFY(form.init(host.coreModules(), UserInfo(), CompanyInfo(), QJsonObject()));
    FormDriver driver(&form);
    QVERIFY(driver.update());
    QVERIFY(driver.search(QStringLiteral("x")));
    QVERIFY(driver.click(QStringLiteral("toolButton_ActSearch")));
    QVERIFY(driver.exportTable());
    QVERIFY(driver.expand());
    // Would be 2 if init() connected the update button again after connectSlotsByName had done so.
    QCOMPARE(form.updates, 1);
    // One search comes from driver.search and the second from pressing the button.
    QCOMPARE(form.searches, 2);
    QCOMPARE(form.exports, 1);
    QCOMPARE(form.expansions, 1);
    // A form without a control is told apart from a pressed one.
    QVERIFY(!driver.click(QStringLiteral("toolButton_NavAdd")));
    QVERIFY(driver.error().contains(QStringLiteral("toolButton_NavAdd")));
}

void FormActionsTest::standardActionsOfTheSample()
{
    std::unique_ptr<QWidget> form = openSample();
    QVERIFY(form);
    QVERIFY(
        server.installFixture(QStringLiteral("Get_DeviceTable"),
                              tableRule({QJsonObject{{"id", 1}, {"name", "Вода"}, {"resCode", 2}},
                                         QJsonObject{{"id", double(0x100000002)}, {"name", "Газ"}, {"resCode", 5}}})));
    FormDriver driver(form.get());
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    QCOMPARE(log.events(), (QStringList{kBusyUpdate, QStringLiteral("hide")}));
    // Opening the form has already asked for companies and addresses, so just this command is
    // counted: one click, one table request.
    QCOMPARE(commandNames(server.requests()).count(QStringLiteral("Get_DeviceTable")), 1);
    QCOMPARE(driver.rowTexts(1), (QStringList{QStringLiteral("Газ"), QStringLiteral("5")}));
    // The id is 2^32 + 2. Cut to 32 bits it would become 2, so this shows that the row keeps the
    // whole number.
    QCOMPARE(driver.table()->item(1, 0)->data(Qt::UserRole).toLongLong(), 0x100000002);
    QCOMPARE(driver.countText(), QStringLiteral("Всего: 2"));

    // Forgets the events of the update, so the list below holds just the box of the failed search.
    log.clear();
    // The lower-case text has to find Газ in row 1, so the search ignores case; a text found
    // nowhere gives an information box.
    QVERIFY(driver.search(QStringLiteral("газ")));
    QCOMPARE(driver.table()->currentRow(), 1);
    QVERIFY(driver.search(QStringLiteral("пар")));
    QCOMPARE(log.events(), QStringList{QStringLiteral("Информация: Текст не найден.")});

    auto* body = form->findChild<QWidget*>(QStringLiteral("widget_FilterBody"));
    // The starting state is read and not assumed, so the test holds whichever way the form opens.
    const bool hidden = body->isHidden();
    QVERIFY(driver.expand());
    QCOMPARE(body->isHidden(), !hidden);

    // The export object lives as long as the host, so its recorded calls and prepared answers are
    // cleared before one call is counted.
    host.tableExportObject()->setProperty("calls", QVariant());
    host.tableExportObject()->setProperty("answerFile", QString());
    host.tableExportObject()->setProperty("answerError", QString());
    QVERIFY(driver.exportTable());
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    // The header is made from the current texts of the company and address filters; the resource
    // filter does not appear in it.
    QCOMPARE(calls.first().toMap().value(QStringLiteral("header")).toString(),
             QStringLiteral("Организация: Нет\nАдрес: Все адреса"));
}

void FormActionsTest::refreshErrorAfterBusy_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("events");

    // The order is the point: the busy text has to be gone before the box opens, or it would still
    // be on show behind the message.
    QTest::newRow("failed") << false << QStringList{"busy: Загрузка", "hide", "Ошибка: Нет ответа"};
    QTest::newRow("loaded") << true << QStringList{"busy: Загрузка", "hide"};
}

void FormActionsTest::refreshErrorAfterBusy()
{
    QFETCH(bool, loaded);
    QFETCH(QStringList, events);

    UserLog log(host.sessionObject());
    // The load and its error text are two separate callables, so the message can be made after the
    // load has failed. The result of the load is passed back to the caller.
    QCOMPARE(talvix::refreshUnderBusy(
                 host.session(), QStringLiteral("Загрузка"), [loaded] { return loaded; },
                 [] { return QStringLiteral("Нет ответа"); }, host.window()),
             loaded);
    QCOMPARE(log.events(), events);
    // Only a failed load leaves a box in the log, so first() would be invalid in the other case.
    if (!loaded)
        QCOMPARE(log.boxes().first().parent, host.window());
}

void FormActionsTest::defaultRefreshErrorAfterBusy()
{
    FailingForm form(host.window());
    QVERIFY(form.init(host.coreModules(), UserInfo(), CompanyInfo(), QJsonObject()));
    FormDriver driver(&form);
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Запрос данных..."), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: Нет связи")}));
    // The box belongs to the main window and not to the form whose load failed.
    QCOMPARE(log.boxes().first().parent, host.window());
}

void FormActionsTest::busyGuardHidesOnce()
{
    UserLog log(host.sessionObject());
    {
        // No call to hide() here: the destructor alone has to remove the text at the end of the
        // block.
        talvix::BusyGuard busy(host.session(), QStringLiteral("Первый"));
    }
    {
        // Two calls of hide() and the destructor are three chances to remove the text, yet the log
        // may show a single hide. A second one could take away a busy text that someone else has
        // shown since.
        talvix::BusyGuard busy(host.session(), QStringLiteral("Второй"));
        busy.hide();
        busy.hide();
    }
    // An exception leaving the scope hides it too.
    try {
        talvix::BusyGuard busy(host.session(), QStringLiteral("Третий"));
        // Unwinding to the handler destroys the guard, which logs the last hide before the events
        // are compared.
        throw 1;
    } catch (int) {
    }
    QCOMPARE(log.events(), (QStringList{"busy: Первый", "hide", "busy: Второй", "hide", "busy: Третий", "hide"}));
}

void FormActionsTest::malformedRowKeepsEarlierRows()
{
    std::unique_ptr<QWidget> form = openSample();
    QVERIFY(form);
    // The second resCode is 65538 = 65536 + 2. Cut to 16 bits it would pass as the valid code 2,
    // so the reader has to check the range before it narrows the number.
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"),
                                  tableRule({QJsonObject{{"id", 1}, {"name", "Вода"}, {"resCode", 2}},
                                             QJsonObject{{"id", 2}, {"name", "Газ"}, {"resCode", 65538}},
                                             QJsonObject{{"id", 3}, {"name", "Свет"}, {"resCode", 1}}})));
    FormDriver driver(form.get());
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    // The message counts rows from 1, so the second of the three objects is reported as row 2.
    QCOMPARE(log.events(), (QStringList{kBusyUpdate, QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: Неверный формат данных: строка 2, поле resCode.")}));
    // Reading stops at the bad row: the one before it stays, and the third is not added although
    // its fields are in order.
    QCOMPARE(driver.table()->rowCount(), 1);
    QCOMPARE(driver.rowTexts(0), (QStringList{QStringLiteral("Вода"), QStringLiteral("2")}));
}

void FormActionsTest::filterRestoredAtInitWithoutSaving()
{
    // Both values are saved before the form opens, because filters are restored during its
    // initialisation. The first matches an item and the second matches none.
    host.session()->setValue(QStringLiteral("Form_plug_sample_") + kCompanyFilter, QStringLiteral("ООО Бета"));
    host.session()->setValue(QStringLiteral("Form_plug_sample_") + kResourceFilter, QStringLiteral("не бывает"));
    // Created before the form so that it catches the busy text of the initialisation.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form = openSample();
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.filter(kCompanyFilter)->currentText(), QStringLiteral("ООО Бета"));
    // The addresses are asked once, for the restored organisation, without a refill of
    // their own, and nothing restored is written back.
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Инициализация интерфейса..."), QStringLiteral("hide")}));
    // The companies have to come first, since the address request carries the id of the restored
    // company. A third entry would mean that restoring it had set off another refill.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_CompanyList", "Get_AddressTable"}));
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("CompanyId")), QStringLiteral("0x0000000000000006"));
    // A saved text that matches no item selects the first one, and the saved text itself is left
    // as it was.
    QCOMPARE(driver.filter(kResourceFilter)->currentIndex(), 0);
    QCOMPARE(savedValue(kResourceFilter), QStringLiteral("не бывает"));
    QVERIFY(savedValue(kAddressFilter).isEmpty());
}

void FormActionsTest::filterChangeSavedAndHinted()
{
    std::unique_ptr<QWidget> form = openSample();
    QVERIFY(form);
    FormDriver driver(form.get());
    // Puts a count in the label so that the hint can be seen to replace it.
    form->findChild<QLabel*>(QStringLiteral("label_ActCount"))->setText(QStringLiteral("Всего: 3"));
    UserLog log(host.sessionObject());
    // Forgets the requests made while the form opened; whatever is recorded from here on would
    // come from the two choices.
    server.reset();
    QVERIFY(driver.choose(kResourceFilter, 2));
    QCOMPARE(savedValue(kResourceFilter), driver.filter(kResourceFilter)->itemText(2));
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(driver.choose(kAddressFilter, 1));
    QCOMPARE(savedValue(kAddressFilter), QStringLiteral("ул. Лесная, 1"));
    // Neither filter has dependents: no busy text, no request.
    QVERIFY(log.events().isEmpty());
    QVERIFY(server.requests().isEmpty());
}

void FormActionsTest::dependentFiltersRefilledUnderBusy()
{
    std::unique_ptr<QWidget> form = openSample();
    QVERIFY(form);
    FormDriver driver(form.get());
    // Saves an address that the new list below no longer contains, to see whether the refill
    // overwrites it.
    QVERIFY(driver.choose(kAddressFilter, 1));
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(
        QStringLiteral("Get_AddressTable"),
        tableRule({idNameRow(9, QStringLiteral("ул. Южная, 2")), idNameRow(10, QStringLiteral("ул. Северная, 3"))})));
    form->findChild<QLabel*>(QStringLiteral("label_ActCount"))->setText(QStringLiteral("Всего: 3"));
    UserLog log(host.sessionObject());
    QVERIFY(driver.chooseData(kCompanyFilter, 5));
    QCOMPARE(log.events(), (QStringList{kBusyAddresses, QStringLiteral("hide")}));
    // A choice of company asks for the addresses again but not for the companies.
    QCOMPARE(commandNames(server.requests()), QStringList{QStringLiteral("Get_AddressTable")});
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("CompanyId")), QStringLiteral("0x0000000000000005"));
    QCOMPARE(savedValue(kCompanyFilter), QStringLiteral("ООО Альфа"));
    // The two new addresses and the entry for all addresses make three; the old address is gone
    // from the box.
    QCOMPARE(driver.filter(kAddressFilter)->count(), 3);
    // The refill itself is no choice of the user: the saved address stays.
    QCOMPARE(savedValue(kAddressFilter), QStringLiteral("ул. Лесная, 1"));
    QCOMPARE(driver.countText(), kHint);
    // The refill has to leave the form out of its initialising state. The cast is unchecked and
    // relies on the sample's form deriving from FormFrame.
    QVERIFY(!static_cast<talvix::FormFrame*>(form.get())->isInitialising());
}

void FormActionsTest::failedRefillShownAfterBusy()
{
    std::unique_ptr<QWidget> form = openSample();
    QVERIFY(form);
    FormDriver driver(form.get());
    // Installed after the form has opened, so the opening still gets its address list and just the
    // refill is refused.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), refusedRule(QStringLiteral("TABLE"))));
    UserLog log(host.sessionObject());
    QVERIFY(driver.chooseData(kCompanyFilter, 6));
    // The reason shown is the transport's own error text, and the box opens after the busy text
    // has gone.
    QCOMPARE(log.events(), (QStringList{kBusyAddresses, QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: ") + host.transport()->errorString()}));
    QCOMPARE(log.boxes().first().parent, host.window());
    // The hint appears even though the refill failed, because the company did change and the table
    // is out of date.
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(!static_cast<talvix::FormFrame*>(form.get())->isInitialising());
    // The next choice works as before.
    log.clear();
    // Saving this choice shows that the failed refill did not leave the form ignoring the user's
    // changes.
    QVERIFY(driver.choose(kResourceFilter, 1));
    QCOMPARE(savedValue(kResourceFilter), driver.filter(kResourceFilter)->itemText(1));
}

QTEST_MAIN(FormActionsTest)
#include "FormActionsTest.moc"
