#include "iface/ModuleInterface.h"

#include "testkit/EditorFixture.h"
#include "testkit/EditorSupport.h"
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include "metering/Dictionaries.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace talvix::test;

namespace {

// The organisation of the LoRa list's sample devices (address 1004, object "Подвал").
const qint64 kCompany = 103;
const quint16 kAdmin = 2;
// Caption of the button that UserLog presses in the confirmation boxes.
const QString kYes = QStringLiteral("Да");
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
// Sample concentrator with a hub row (id 7100) and two channels (7001 and 7002).
const QString kHubDevice = QStringLiteral("70B3D5E75E000101");

// Each row as its text, "+" when checked, "-" when unchecked, nothing without a mark.
QStringList rows(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        // checkState() gives Unchecked for an item without a mark too, so the raw data is tested
        // first. That is how "Концентратор " stays apart from "Канал 2-".
        const QVariant mark = item->data(Qt::CheckStateRole);
        result << item->text() + (mark.isNull() ? QString() : item->checkState() == Qt::Checked ? "+" : "-");
    }
    return result;
}

// The server ids of the channel objects row by row (0 for a row without one).
QList<int> rowIds(const QListWidget* list)
{
    // Added and copied channels have no id and read as 0, which lets the tests follow stored
    // channels through moves and deletions.
    QList<int> result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->data(Qt::UserRole).toJsonObject().value("id").toInt();
    return result;
}

// The number each channel row's caption ends with (the hub row left out).
QList<int> captionNumbers(const QListWidget* list)
{
    // Takes the last word of the caption, so "Канал 3" gives 3. The loop starts at 1, so the list
    // must have a hub or head row in front.
    QList<int> result;
    for (int i = 1; i < list->count(); ++i)
        result << list->item(i)->text().section(QLatin1Char(' '), -1).toInt();
    return result;
}

} // namespace

// The EditorFixture base supplies the host, the server and the editor, and each test opens its own
// form. Tests that hand the form over for saving do not touch it afterwards.
class LoraEditTest : public QObject, protected EditorFixture
{
    Q_OBJECT

public:
    LoraEditTest()
        : EditorFixture(QStringLiteral("tst_plug_loraedit"), kAdmin, kCompany)
    {
    }

private slots:
    void initTestCase();
    void init();
    void moduleAnswers();
    void parameterErrors_data();
    void parameterErrors();
    void loadFailures_data();
    void loadFailures();
    void loadedRows_data();
    void loadedRows();
    void listOperations();
    void hubRowStaysInPlace();
    void addOnEmptyList();
    void formatSwitches_data();
    void formatSwitches();
    void hubNumberingFollowsTheRows_data();
    void hubNumberingFollowsTheRows();
    void controlStates_data();
    void controlStates();
    void panelDefaultsRoundTrip();
    void modelFilter_data();
    void modelFilter();
    void titleAndUnitFilters_data();
    void titleAndUnitFilters();
    void saveSendsTheStructure_data();
    void saveSendsTheStructure();
    void unchangedSaveKeepsStoredChoices_data();
    void unchangedSaveKeepsStoredChoices();
    void changedChoiceIsNotKept();
    void eachChannelKeepsItsObject();
    void eachChannelKeepsItsDate();
    void panelReadsTextFields_data();
    void panelReadsTextFields();
    void saveNeedsAFullDevEui();
    void failedSaveKeepsTheForm();
    void addressChangeReloadsObjects();

private:
    QWidget* openDevice(const QString& devEui);
    // A multi-channel device of these channels, opened under address 1004 (object 2005).
    QWidget* openChannels(const QJsonArray& channels);
    QListWidget* list(QWidget* form) { return findWidget<QListWidget>(form, "listWidget_Channels"); }
    // False when the button is missing or off.
    static bool clickEnabled(QWidget* form, const char* button);
    // Saves with "Да" and gives the body the server received; the form is gone afterwards.
    QJsonObject saveAndRead(std::unique_ptr<QWidget> form);
};

void LoraEditTest::initTestCase()
{
    QVERIFY2(startEditor(pluginPath(QStringLiteral("plug_loraedit")), CoreModules::SessionAndTransport),
             qPrintable(lastError()));
}

void LoraEditTest::init()
{
    // init also runs before each data row, so the rows of one table start from a reset server as
    // well.
    QVERIFY(server.reset());
}

// The address is 1004 whichever device is asked for, so a device may be opened under an address
// that is not its own. Returns null when loading fails; otherwise the caller owns the form.
QWidget* LoraEditTest::openDevice(const QString& devEui)
{
    return open({{"CompanyId", kCompany}, {"AddressId", 1004}, {"DevEUI", devEui}});
}

QWidget* LoraEditTest::openChannels(const QJsonArray& channels)
{
    // The form reads the device while it opens, so the rule has to be installed first. If that
    // fails the result is null, as for a refused opening.
    if (!server.installFixture("Get_LoRaDevice",
                               tableRule({QJsonObject{{"loraDataFormat", 100}, {"channels", channels}}})))
        return nullptr;
    return openDevice("70B3D5E75E0003FC");
}

// click() on a disabled button does nothing and reports nothing; the result lets a test fail at
// that point. QAbstractButton covers both the tool buttons and the push buttons.
bool LoraEditTest::clickEnabled(QWidget* form, const char* button)
{
    auto* widget = findWidget<QAbstractButton>(form, button);
    if (!widget || !widget->isEnabled())
        return false;
    widget->click();
    return true;
}

// Takes the form over because a successful save makes it delete itself. An empty object means that
// the button was off or the form survived, so comparisons with the expected body fail in the
// caller.
QJsonObject LoraEditTest::saveAndRead(std::unique_ptr<QWidget> form)
{
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // release() leaves the deletion to the form; a unique_ptr still holding it would delete it a
    // second time. The QPointer turns null once the form is gone.
    QPointer<QWidget> alive(form.release());
    if (!clickEnabled(alive.data(), "pushButton_Save"))
        return QJsonObject();
    // The form's deletion is a posted event and no event loop is running here, so it is delivered
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return alive ? QJsonObject() : server.lastRequest().value("json").toObject();
}

void LoraEditTest::moduleAnswers()
{
    QCOMPARE(editor->name(), QStringLiteral("plug_loraedit"));
    QCOMPARE(editor->title(), QStringLiteral("Редактор устройств LoRa"));
    // The title is the module table's own text, not a key that only the translation names.
    QCoreApplication::removeTranslator(&translator);
    const QString untranslated = editor->title();
    // Put back before the comparison: a failing QCOMPARE returns at once and would leave the later
    // tests without the translator.
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(untranslated, QStringLiteral("Редактор устройств LoRa"));
    // Type 130 is let in and 131 is not, even with true as the second argument.
    QVERIFY(editor->isAllowed(130, true));
    QVERIFY(!editor->isAllowed(131, true));
    QVERIFY(!editor->isAllowed(2, false));
}

void LoraEditTest::parameterErrors_data()
{
    // The columns come from the fixture, which also reads them in verifyRefusedOpening, so the two
    // calls belong together.
    addRefusedOpeningColumns();

    // An empty list is refused before the busy message; a badly typed value is found only after
    // it, so the other rows expect the message and its "hide" first.
    QTest::newRow("empty") << QJsonObject() << QStringList{"Ошибка: Не найден список параметров."};
    QTest::newRow("organisation of letters")
        << QJsonObject{{"CompanyId", "10a"}, {"New", true}}
        << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра CompanyId."};
    // CompanyId given as the text "101" is accepted here, so the error is about AddressId.
    QTest::newRow("address object") << QJsonObject{{"CompanyId", "101"}, {"AddressId", QJsonObject()}}
                                    << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
}

void LoraEditTest::parameterErrors()
{
    verifyRefusedOpening();
}

void LoraEditTest::loadFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");

    // The reply must hold exactly one row, and that row must be an object: none, two, or a bare
    // string give the same error.
    QTest::newRow("no device row") << "Get_LoRaDevice" << tableRule({}) << "Неверный формат данных.";
    QTest::newRow("two device rows") << "Get_LoRaDevice" << tableRule({QJsonObject(), QJsonObject()})
                                     << "Неверный формат данных.";
    QTest::newRow("one row that is no object")
        << "Get_LoRaDevice" << tableRule({QStringLiteral("70B3D5E75E000101")}) << "Неверный формат данных.";
    // Number 64 is refused under format 100 and -1 under format 0, and the whole device with them:
    // no form opens.
    QTest::newRow("channel number out of range")
        << "Get_LoRaDevice"
        << tableRule({QJsonObject{{"loraDataFormat", 100}, {"channels", QJsonArray{QJsonObject{{"channel", 64}}}}}})
        << "Неверный формат данных.";
    QTest::newRow("negative channel number")
        << "Get_LoRaDevice"
        << tableRule({QJsonObject{{"loraDataFormat", 0}, {"channels", QJsonArray{QJsonObject{{"channel", -1}}}}}})
        << "Неверный формат данных.";
    // The dictionaries are checked as strictly as the device. A row without its name stops the
    // opening, and the error gives the missing field.
    QTest::newRow("model without a name")
        << "Get_ModelTable" << tableRule({QJsonObject{{"id", 1}, {"manufId", 1}, {"manufName", "Бетар"}}})
        << "Неправильный формат поля modelName.";
    QTest::newRow("object without a name")
        << "Get_ObjectTable" << tableRule({QJsonObject{{"id", 1}}}) << "Неправильный формат поля obj.";
}

void LoraEditTest::loadFailures()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);

    QVERIFY(server.installFixture(command, rule));
    UserLog log(host.sessionObject());
    QVERIFY(!openDevice(kHubDevice));
    // Only the last event is compared, since the reading before it leaves events of its own.
    QCOMPARE(log.events().last(), "Ошибка: " + error);
}

void LoraEditTest::loadedRows_data()
{
    QTest::addColumn<QString>("devEui");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("hubCount"); // -1: no hub row

    // The hub's caption has no number and ends in a space; its count of 2 is kept in the item's
    // data.
    QTest::newRow("concentrator with hub")
        << kHubDevice << "Сальвен 4 - LoRa" << QStringList{"Концентратор ", "Канал 1+", "Канал 2+"} << 2;
    QTest::newRow("single device") << "70B3D5E75E000102"
                                   << "Бетар - Счетчик газа LoRa" << QStringList{"Канал 1+"} << -1;
    QTest::newRow("device without channels") << "70B3D5E75E000103"
                                             << "Тарвел - LoRa" << QStringList() << -1;
    // A channel number missing between two stored ones still gets a row, unchecked, so that a
    // row's place and its channel number stay in step.
    QTest::newRow("pulse counter without hub, a gap")
        << "70B3D5E75E000301"
        << "WMBus - Счетчик импульсов" << QStringList{"Канал 1+", "Канал 2-", "Канал 3+"} << -1;
    // After loading, the heat row counts as the first, so the inputs are captioned from 2. After a
    // switch to this format, formatSwitches expects them from 1.
    QTest::newRow("heat computer") << "70B3D5E75E000302"
                                   << "Кордим - LoRa" << QStringList{"Тепло", "Имп.Вх. 2+", "Имп.Вх. 3-"} << -1;
    QTest::newRow("multi-channel format kept")
        << "70B3D5E75E000303"
        << "Карат - Тепловычислитель" << QStringList{"Канал 1+", "Канал 2-", "Канал 3+"} << -1;
}

void LoraEditTest::loadedRows()
{
    QFETCH(QString, devEui);
    QFETCH(QString, format);
    QFETCH(QStringList, rows);
    QFETCH(int, hubCount);

    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    // The fetched column hides the function of the same name, hence the scope operator.
    QCOMPARE(::rows(list(form.get())), rows);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_DataFormat")->currentText(), format);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_Deveui")->text(), devEui);
    if (hubCount >= 0)
        QCOMPARE(list(form.get())->item(0)->data(Qt::UserRole + 3).toInt(), hubCount);
    const auto sent = fieldMap(server.lastRequest());
    // The device itself is the last thing requested during opening, so the last request is the one
    // to look at.
    QCOMPARE(sent.value("CMD"), "Get_LoRaDevice");
    QCOMPARE(sent.value("DevEUI"), devEui);
}

void LoraEditTest::listOperations()
{
    std::unique_ptr<QWidget> form(openDevice("70B3D5E75E000303"));
    QVERIFY(form);
    QListWidget* channels = list(form.get());
    // The middle row is the gap in the stored numbers and has no id.
    QCOMPARE(rowIds(channels), (QList<int>{7009, 0, 7010}));

    channels->setCurrentRow(2);
    // Copying row 2 appends a checked row with the same values. The id is left out, so the copy
    // does not pass for the stored channel 7010.
    QVERIFY(clickEnabled(form.get(), "toolButton_Copy"));
    QCOMPARE(rows(channels).last(), "Канал 4+");
    const QJsonObject copy = channels->item(3)->data(Qt::UserRole).toJsonObject();
    QVERIFY(!copy.contains("id"));
    QCOMPARE(copy.value("identNum").toInt(), 12345742);

    QVERIFY(clickEnabled(form.get(), "toolButton_Add"));
    // An added row comes unchecked and becomes the current one, while the copy before it keeps its
    // place.
    QCOMPARE(rows(channels).last(), "Канал 5-");
    QCOMPARE(channels->currentRow(), 4);

    channels->setCurrentRow(0);
    QVERIFY(clickEnabled(form.get(), "toolButton_Down"));
    // Channel 7009 and the gap change places, and the selection follows the channel to row 1. Up
    // then restores the first order. The two zeros at the end are the copy and the added row.
    QCOMPARE(rowIds(channels), (QList<int>{0, 7009, 7010, 0, 0}));
    QCOMPARE(channels->currentRow(), 1);
    QVERIFY(clickEnabled(form.get(), "toolButton_Up"));
    QCOMPARE(rowIds(channels).mid(0, 3), (QList<int>{7009, 0, 7010}));

    // Delete moves the data up under texts and marks that stay.
    channels->setCurrentRow(1);
    QVERIFY(clickEnabled(form.get(), "toolButton_Del"));
    QCOMPARE(rows(channels), (QStringList{"Канал 1+", "Канал 2-", "Канал 3+", "Канал 4+"}));
    // With the gap at row 1 deleted, 7010 moves from row 2 to row 1. The row that disappears is
    // the last one, "Канал 5-".
    QCOMPARE(rowIds(channels).mid(0, 2), (QList<int>{7009, 7010}));
    QCOMPARE(channels->currentRow(), 0);
}

void LoraEditTest::hubRowStaysInPlace()
{
    std::unique_ptr<QWidget> form(openDevice(kHubDevice));
    QVERIFY(form);
    QListWidget* channels = list(form.get());
    // On the hub row no operation applies but Add and Down.
    QCOMPARE(channels->currentRow(), 0);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_Up")->isEnabled());
    channels->setCurrentRow(1);
    // The first channel cannot move up either, since it would take the hub's place at row 0.
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_Up")->isEnabled());
    QVERIFY(clickEnabled(form.get(), "toolButton_Add"));
    QCOMPARE(rows(channels), (QStringList{"Концентратор ", "Канал 1+", "Канал 2+", "Канал 3-"}));
    // The count in the hub's data follows the channels: 3 after the addition and 2 after the
    // deletion.
    QCOMPARE(channels->item(0)->data(Qt::UserRole + 3).toInt(), 3);
    channels->setCurrentRow(1);
    QVERIFY(clickEnabled(form.get(), "toolButton_Del"));
    QCOMPARE(channels->item(0)->data(Qt::UserRole + 3).toInt(), 2);
    // Channel 7001 is gone, 7002 has moved up to row 1, and the added channel without an id comes
    // last.
    QCOMPARE(rowIds(channels), (QList<int>{7100, 7002, 0}));
    // The selection stays on a channel and does not fall back to the hub row. Without a hub,
    // listOperations expects row 0 after deleting row 1.
    QCOMPARE(channels->currentRow(), 1);
}

void LoraEditTest::addOnEmptyList()
{
    // A multi-channel device read without channels: Add is the only way in.
    QVERIFY(server.installFixture("Get_LoRaDevice",
                                  tableRule({QJsonObject{{"loraDataFormat", 100}, {"channels", QJsonArray()}}})));
    std::unique_ptr<QWidget> form(openDevice("70B3D5E75E0003FE"));
    QVERIFY(form);
    QCOMPARE(list(form.get())->count(), 0);
    // With no row there is no channel to edit, so the panel is off until one is added.
    QVERIFY(!findWidget<QGroupBox>(form.get(), "groupBox_Channel")->isEnabled());
    QVERIFY(clickEnabled(form.get(), "toolButton_Add"));
    // The first channel of an empty list comes checked, unlike one added to a list that already
    // has rows.
    QCOMPARE(rows(list(form.get())), QStringList{"Канал 1+"});
    QVERIFY(findWidget<QGroupBox>(form.get(), "groupBox_Channel")->isEnabled());
}

void LoraEditTest::formatSwitches_data()
{
    QTest::addColumn<QString>("devEui");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("ids");

    // The one channel, 7003, fills both the heat row and the first input. The second input is
    // filled up without data, so it has id 0 and is unchecked.
    QTest::newRow("single to heat") << "70B3D5E75E000102" << 7 << QStringList{"Тепло", "Имп.Вх. 1+", "Имп.Вх. 2-"}
                                    << QList<int>{7003, 7003, 0};
    // The hub object stays at row 0 and only its caption changes, so 7100 is not lost.
    QTest::newRow("hub to pulse counter reuses the hub")
        << kHubDevice << 2 << QStringList{"Счетчик", "Канал 1+", "Канал 2+"} << QList<int>{7100, 7001, 7002};
    // The form opens with the hub row selected, so the shown object is 7100 and the single channel
    // takes it over; 7001 and 7002 drop out.
    QTest::newRow("hub to single keeps the shown channel")
        << kHubDevice << 4 << QStringList{"Канал 1+"} << QList<int>{7100};
    // With no hub to reuse, the new head row gets the data of the first channel. So 7009 appears
    // twice, and the gap keeps its row.
    QTest::newRow("gaps to pulse counter")
        << "70B3D5E75E000303" << 3 << QStringList{"Счетчик", "Канал 1+", "Канал 2-", "Канал 3+"}
        << QList<int>{7009, 7009, 0, 7010};
}

void LoraEditTest::formatSwitches()
{
    QFETCH(QString, devEui);
    QFETCH(int, format);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, ids);

    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    FormDriver driver(form.get());
    // The format is chosen by the number stored with the item, not by its text.
    QVERIFY(driver.chooseData("comboBox_DataFormat", format));
    QCOMPARE(::rows(list(form.get())), rows);
    QCOMPARE(rowIds(list(form.get())), ids);
    QCOMPARE(list(form.get())->currentRow(), 0);
}

void LoraEditTest::hubNumberingFollowsTheRows_data()
{
    QTest::addColumn<QJsonArray>("device"); // empty: the sample device kHubDevice or the one named
    QTest::addColumn<QString>("devEui");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("switched");
    QTest::addColumn<QStringList>("added"); // after Add and Copy on the first channel row

    // Add brings "Канал 3-" and the copy of row 1 becomes "Канал 4+": both go to the end and take
    // the next free number.
    QTest::newRow("concentrator to pulse counter")
        << QJsonArray() << kHubDevice << 2 << QStringList{"Счетчик", "Канал 1+", "Канал 2+"}
        << QStringList{"Счетчик", "Канал 1+", "Канал 2+", "Канал 3-", "Канал 4+"};
    // The old heat row becomes an unchecked channel 1 under a new hub. Its copy still comes out
    // checked, as "Канал 5+", so Copy does not carry the mark over.
    QTest::newRow("heat computer to concentrator")
        << QJsonArray() << "70B3D5E75E000302" << 5 << QStringList{"Концентратор ", "Канал 1-", "Канал 2+", "Канал 3-"}
        << QStringList{"Концентратор ", "Канал 1-", "Канал 2+", "Канал 3-", "Канал 4-", "Канал 5+"};
    // A format with a head row needs at least one channel, so the switch itself makes an unchecked
    // one.
    QTest::newRow("no channels to pulse counter")
        << QJsonArray{QJsonObject{{"loraDataFormat", 100}, {"channels", QJsonArray()}}} << "70B3D5E75E0003FE" << 3
        << QStringList{"Счетчик", "Канал 1-"} << QStringList{"Счетчик", "Канал 1-", "Канал 2-", "Канал 3+"};
}

void LoraEditTest::hubNumberingFollowsTheRows()
{
    QFETCH(QJsonArray, device);
    QFETCH(QString, devEui);
    QFETCH(int, format);
    QFETCH(QStringList, switched);
    QFETCH(QStringList, added);

    if (!device.isEmpty())
        QVERIFY(server.installFixture("Get_LoRaDevice", tableRule(device)));
    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    QListWidget* channels = list(form.get());
    QVERIFY(FormDriver(form.get()).chooseData("comboBox_DataFormat", format));
    QCOMPARE(rows(channels), switched);
    // The hub is not counted: three rows in the list mean a count of 2.
    QCOMPARE(channels->item(0)->data(Qt::UserRole + 3).toInt(), channels->count() - 1);

    channels->setCurrentRow(1);
    QVERIFY(clickEnabled(form.get(), "toolButton_Add"));
    // Add has moved the selection to the new row, so the first channel must be chosen again before
    // copying.
    channels->setCurrentRow(1);
    QVERIFY(clickEnabled(form.get(), "toolButton_Copy"));
    QCOMPARE(rows(channels), added);
    QCOMPARE(channels->item(0)->data(Qt::UserRole + 3).toInt(), channels->count() - 1);

    // Each row goes under the channel its caption names (captions count from 1).
    QList<int> expected;
    // Worked out before the save, because the list goes away with the form. Captions 1 to 4 give
    // the channel numbers 0 to 3.
    for (int number : captionNumbers(channels))
        expected << number - 1;
    const QJsonObject body = saveAndRead(std::move(form));
    QVERIFY(body.contains("Hub"));
    QList<int> sent;
    for (const QJsonValue& channel : body.value("Channels").toArray())
        sent << channel.toObject().value("channel").toInt();
    QCOMPARE(sent, expected);
}

void LoraEditTest::controlStates_data()
{
    QTest::addColumn<QString>("devEui");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    // Add, Del, Copy, Up, Down, strip shown, pulse block shown.
    QTest::addColumn<QList<bool>>("states");

    // On the hub row only Up is off.
    QTest::newRow("hub row") << kHubDevice << 0 << "Концентратор "
                             << QList<bool>{true, true, true, false, true, true, false};
    // The last row has nowhere to go down to. The title is compared to the letter, here with two
    // spaces before the number.
    QTest::newRow("last channel under hub")
        << kHubDevice << 2 << "Канал  2" << QList<bool>{true, true, true, true, false, true, true};
    // A single device has a fixed list: the strip is shown, but its five buttons are all off.
    QTest::newRow("single device") << "70B3D5E75E000102" << 0 << "Канал 1"
                                   << QList<bool>{false, false, false, false, false, true, false};
    QTest::newRow("heat computer channel")
        << "70B3D5E75E000302" << 1 << "Имп.Вх. 1" << QList<bool>{true, true, true, true, true, false, true};
    QTest::newRow("heat computer itself")
        << "70B3D5E75E000302" << 0 << "Тепло" << QList<bool>{true, true, true, true, true, false, false};
}

void LoraEditTest::controlStates()
{
    QFETCH(QString, devEui);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QList<bool>, states);

    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    list(form.get())->setCurrentRow(row);
    QList<bool> actual;
    for (const char* name : {"toolButton_Add", "toolButton_Del", "toolButton_Copy", "toolButton_Up", "toolButton_Down"})
        actual << findWidget<QToolButton>(form.get(), name)->isEnabled();
    // isHidden() tells whether the widget was hidden itself. The form is not shown in this test,
    // so isVisible() would be false for all of its widgets.
    actual << !findWidget<QWidget>(form.get(), "canalButton")->isHidden()
           << !findWidget<QWidget>(form.get(), "widget_ForImpulse")->isHidden();
    // The heat computer hides the strip and leaves its buttons as they were: only the
    // strip and the pulse block count there.
    if (states[5] == false)
        actual = actual.mid(5), states = states.mid(5);
    QCOMPARE(actual, states);
    QCOMPARE(findWidget<QGroupBox>(form.get(), "groupBox_Channel")->title(), title);
}

void LoraEditTest::panelDefaultsRoundTrip()
{
    // Without a DevEUI there is no stored device, so the panel holds the defaults of a new
    // channel.
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1004}, {"New", true}}));
    QVERIFY(form);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_ManId_0")->text(), "UVB");
    QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_Koef_0")->value(), 1);
    QCOMPARE(findWidget<QDoubleSpinBox>(form.get(), "doubleSpinBox_Ves_0")->value(), 1.0);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_DevType_0")->currentData().toInt(), 0);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Manuf_0")->currentIndex(), 0);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Object")->currentText(), "Подвал");
    // A format switch stores the panel into its row.
    QVERIFY(FormDriver(form.get()).chooseData("comboBox_DataFormat", 1));
    QJsonObject stored = list(form.get())->item(0)->data(Qt::UserRole).toJsonObject();
    // keys() comes sorted, so the order here is alphabetical. There is no "id", which marks a
    // channel the server has not stored yet.
    QCOMPARE(stored.keys(),
             (QStringList{"dateInstall", "devType", "edId", "identNum", "impW", "manId", "manufId", "modelId", "note",
                          "objectId", "startVal", "titleId", "transKoef", "ver", "zavNum"}));
    QCOMPARE(stored.value("manId").toString(), "UVB");
    QCOMPARE(stored.value("objectId").toInt(), 2005);
    QCOMPARE(stored.value("dateInstall").toString(), QDate::currentDate().toString("yyyy-MM-dd"));

    // A stored channel comes back as it was.
    std::unique_ptr<QWidget> device(openDevice(kHubDevice));
    QVERIFY(device);
    list(device.get())->setCurrentRow(1);
    QCOMPARE(findWidget<QLineEdit>(device.get(), "lineEdit_ManId_0")->text(), "BMT");
    QCOMPARE(findWidget<QSpinBox>(device.get(), "spinBox_IdentNum_0")->value(), 12345710);
    QCOMPARE(findWidget<QComboBox>(device.get(), "comboBox_DevType_0")->currentData().toInt(), 22);
    QCOMPARE(findWidget<QComboBox>(device.get(), "comboBox_Model_0")->currentData().toInt(), 11);
    // Leaving row 1 must store the note and coming back must read it again; without the change of
    // rows only the line edit itself would be tested.
    findWidget<QLineEdit>(device.get(), "lineEdit_Note")->setText("стояк 2");
    list(device.get())->setCurrentRow(2);
    list(device.get())->setCurrentRow(1);
    QCOMPARE(findWidget<QLineEdit>(device.get(), "lineEdit_Note")->text(), "стояк 2");
    // The id has no widget in the panel, so it survives only if the stored object is updated and
    // not built anew from the panel.
    QCOMPARE(list(device.get())->item(1)->data(Qt::UserRole).toJsonObject().value("id").toInt(), 7001);
}

void LoraEditTest::modelFilter_data()
{
    QTest::addColumn<QString>("devEui");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("devType");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QStringList>("models");

    // The hub row offers models by data format and manufacturer; its device type of 0 does not
    // narrow the list.
    QTest::newRow("hub row: its format and maker") << kHubDevice << 0 << 0 << "Сальвен" << QStringList{"Сальвен 4"};
    // A channel under a hub ignores the format: meters without LoRa in their name are offered
    // beside "Бетар ВС LoRa".
    QTest::newRow("channel: maker and resource")
        << kHubDevice << 1 << 22 << "Бетар" << QStringList{"ВСХ-15", "ВСГ-15", "Бетар ВС LoRa"};
    QTest::newRow("channel: gas of the maker") << kHubDevice << 1 << 3 << "Бетар" << QStringList{"СГБ-4 LoRa"};
    // A single device also has to match its own format, which leaves one of the three water models
    // above.
    QTest::newRow("single device: its format")
        << "70B3D5E75E000201" << 0 << 22 << "Бетар" << QStringList{"Бетар ВС LoRa"};
    // Manufacturer and format match but the resource does not, so the list is empty and no near
    // match is offered.
    QTest::newRow("single device: wrong resource") << "70B3D5E75E000201" << 0 << 2 << "Бетар" << QStringList();
}

void LoraEditTest::modelFilter()
{
    QFETCH(QString, devEui);
    QFETCH(int, row);
    QFETCH(int, devType);
    QFETCH(QString, manufacturer);
    QFETCH(QStringList, models);

    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    list(form.get())->setCurrentRow(row);
    auto* type = findWidget<QComboBox>(form.get(), "comboBox_DevType_0");
    // findData gives -1 for a type that is not offered, which would clear the box instead of
    // choosing another type.
    type->setCurrentIndex(type->findData(devType));
    auto* manuf = findWidget<QComboBox>(form.get(), "comboBox_Manuf_0");
    manuf->setCurrentIndex(manuf->findText(manufacturer));
    QCOMPARE(itemTexts(findWidget<QComboBox>(form.get(), "comboBox_Model_0")), models);
}

void LoraEditTest::titleAndUnitFilters_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<QList<int>>("titles");

    // The lists overlap: title 1 belongs to both electricity and heat, and title 5 to both water
    // and gas. The ids are compared in the order of the box.
    QTest::newRow("electricity") << 2 << QList<int>{1, 2};
    QTest::newRow("heat") << 4 << QList<int>{1, 4};
    QTest::newRow("water") << 22 << QList<int>{5, 44};
    QTest::newRow("gas") << 3 << QList<int>{5, 45};
    // A type of none of these resources offers no titles, and then no units either.
    QTest::newRow("other") << 0 << QList<int>();
}

void LoraEditTest::titleAndUnitFilters()
{
    QFETCH(int, devType);
    QFETCH(QList<int>, titles);

    std::unique_ptr<QWidget> form(openDevice(kHubDevice));
    QVERIFY(form);
    list(form.get())->setCurrentRow(1);
    auto* type = findWidget<QComboBox>(form.get(), "comboBox_DevType_0");
    type->setCurrentIndex(type->findData(devType));
    QList<int> actual;
    auto* box = findWidget<QComboBox>(form.get(), "comboBox_Title_0");
    for (int i = 0; i < box->count(); ++i)
        actual << box->itemData(i).toInt();
    QCOMPARE(actual, titles);
    // Units must be offered exactly when titles are.
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Ed_0")->count() > 0, !titles.isEmpty());
}

void LoraEditTest::saveSendsTheStructure_data()
{
    QTest::addColumn<QString>("devEui");
    // Kept as text so that "" can stand for the absence of the Hub object, apart from any id.
    QTest::addColumn<QString>("hubId"); // "" when no Hub is sent
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("format");
    // The object of the row shown, kept although the devices of address 1003 are opened
    // under 1004 here.
    QTest::addColumn<int>("objectId");

    // The hub travels in an object of its own and takes no channel number, so the two channels
    // under it are sent as 0 and 1.
    QTest::newRow("hub format") << kHubDevice << "7100" << QList<int>{7001, 7002} << QList<int>{0, 1}
                                << QList<bool>{true, true} << 5 << 2005;
    // The heat row is no hub: it is sent as channel 0. The unchecked input goes too, with enabled
    // false and no id.
    QTest::newRow("heat format sends every row")
        << "70B3D5E75E000302"
        << "" << QList<int>{7007, 7008, 0} << QList<int>{0, 1, 2} << QList<bool>{true, true, false} << 7 << 2004;
    // The gap is sent as well, as a disabled channel 1, and so 7010 keeps number 2.
    QTest::newRow("gaps") << "70B3D5E75E000303"
                          << "" << QList<int>{7009, 0, 7010} << QList<int>{0, 1, 2} << QList<bool>{true, false, true}
                          << 100 << 2004;
}

void LoraEditTest::saveSendsTheStructure()
{
    QFETCH(QString, devEui);
    QFETCH(QString, hubId);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<bool>, enabled);
    QFETCH(int, format);
    QFETCH(int, objectId);

    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    FormDriver driver(form.get());
    // A changed DevEUI must not replace the one that names the device: the body has the old one in
    // DevEUI and the new one in NewDevEUI.
    QVERIFY(driver.type("lineEdit_Deveui", "70B3D5E75E00ABCD"));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // The same steps as in saveAndRead, done here because the log of the save is compared as well.
    QPointer<QWidget> alive(form.release());
    QVERIFY(clickEnabled(alive.data(), "pushButton_Save"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    QCOMPARE(log.events(), (QStringList{"Подтверждение: Сохранить изменения для устройства?",
                                        "busy: Сохранение данных устройства в БД...", "hide",
                                        "Информация: Данные успешно сохранены."}));
    const QJsonObject body = server.lastRequest().value("json").toObject();
    QCOMPARE(body.value("CMD").toString(), "Upd_LoRaDevice");
    QCOMPARE(body.value("DevEUI").toString(), devEui);
    QCOMPARE(body.value("NewDevEUI").toString(), "70B3D5E75E00ABCD");
    QCOMPARE(body.value("CompanyId").toInt(), 103);
    QCOMPARE(body.value("ObjectId").toInt(), objectId);
    QCOMPARE(body.value("LoRaDataFormat").toInt(), format);
    QCOMPARE(body.contains("Hub"), !hubId.isEmpty());
    if (!hubId.isEmpty()) {
        QCOMPARE(QString::number(body.value("Hub").toObject().value("id").toInt()), hubId);
        QCOMPARE(body.value("Hub").toObject().value("enabled").toBool(), true);
    }
    QList<int> sentIds, sentNumbers;
    QList<bool> sentEnabled;
    for (const QJsonValue& value : body.value("Channels").toArray()) {
        sentIds << value.toObject().value("id").toInt();
        sentNumbers << value.toObject().value("channel").toInt();
        sentEnabled << value.toObject().value("enabled").toBool();
    }
    QCOMPARE(sentIds, ids);
    QCOMPARE(sentNumbers, numbers);
    QCOMPARE(sentEnabled, enabled);
}

void LoraEditTest::unchangedSaveKeepsStoredChoices_data()
{
    QTest::addColumn<QJsonObject>("channel"); // empty: the sample Тарвел meter of format 6
    QTest::addColumn<QStringList>("shown");   // device type, manufacturer, model, title, unit

    // The sample meter: its model is of format 4 and the water type counts no unit 3.
    QTest::newRow("model of another format, unit the type does not count")
        << QJsonObject()
        << QStringList{"0x16 - " + talvix::mbusDeviceTypeName(22), "Тарвел", "Тарвел ВС-15", talvix::valueTitleName(5),
                       talvix::unitName(3)};
    // Ids with no entry in the dictionaries are shown as plain numbers: manufacturer 99, model 77
    // and unit 999. The title has a name of its own from valueTitleName.
    QTest::newRow("nothing of it offered")
        << QJsonObject{{"id", 7300},    {"channel", 0}, {"devType", 255}, {"manufId", 99},
                       {"modelId", 77}, {"titleId", 9}, {"edId", 999}}
        << QStringList{"0xFF - " + talvix::mbusDeviceTypeName(255), "99", "77", talvix::valueTitleName(9), "999"};
}

void LoraEditTest::unchangedSaveKeepsStoredChoices()
{
    QFETCH(QJsonObject, channel);
    QFETCH(QStringList, shown);

    // The made-up channel is opened under another DevEUI than the sample meter, which needs no
    // rule.
    const QString devEui = channel.isEmpty() ? QStringLiteral("70B3D5E75E000201") : QStringLiteral("70B3D5E75E0003FD");
    if (!channel.isEmpty())
        QVERIFY(server.installFixture(
            "Get_LoRaDevice", tableRule({QJsonObject{{"loraDataFormat", 6}, {"channels", QJsonArray{channel}}}})));
    std::unique_ptr<QWidget> form(openDevice(devEui));
    QVERIFY(form);
    // Read before saving, because the row goes away with the form.
    const QJsonObject stored = list(form.get())->item(0)->data(Qt::UserRole).toJsonObject();
    const QList<const char*> boxes = {"comboBox_DevType_0", "comboBox_Manuf_0", "comboBox_Model_0", "comboBox_Title_0",
                                      "comboBox_Ed_0"};
    QStringList actual;
    for (const char* box : boxes)
        actual << findWidget<QComboBox>(form.get(), box)->currentText();
    QCOMPARE(actual, shown);

    // The device has one channel, so the first element is the whole list.
    const QJsonObject sent = saveAndRead(std::move(form)).value("Channels").toArray().first().toObject();
    // The boxes must give back the stored numbers even where the usual filters would not offer
    // them; otherwise a save without any change would alter the device.
    for (const char* key : {"devType", "manufId", "modelId", "titleId", "edId"})
        QCOMPARE(sent.value(key).toInt(), stored.value(key).toInt());
}

void LoraEditTest::changedChoiceIsNotKept()
{
    std::unique_ptr<QWidget> form(openDevice("70B3D5E75E000201"));
    QVERIFY(form);
    auto* manufacturer = findWidget<QComboBox>(form.get(), "comboBox_Manuf_0");
    // A new manufacturer rebuilds the lists: the stored model and unit 3, offered before only
    // because they were stored, must be gone.
    manufacturer->setCurrentIndex(manufacturer->findText("Бетар"));
    QCOMPARE(itemTexts(findWidget<QComboBox>(form.get(), "comboBox_Model_0")), QStringList{"Бетар ВС LoRa"});
    QVERIFY(findWidget<QComboBox>(form.get(), "comboBox_Ed_0")->findData(3) < 0);
    const QJsonObject sent = saveAndRead(std::move(form)).value("Channels").toArray().first().toObject();
    // With the old model out of the list, the one model left is sent in its place.
    QCOMPARE(sent.value("modelId").toInt(), 42);
    QCOMPARE(sent.value("manufId").toInt(), 1);
}

void LoraEditTest::eachChannelKeepsItsObject()
{
    // Object 2001 is of address 1001; a channel without an object takes the address's own.
    std::unique_ptr<QWidget> form(openChannels({QJsonObject{{"id", 7401}, {"channel", 0}, {"objectId", 2001}},
                                                QJsonObject{{"id", 7402}, {"channel", 1}},
                                                QJsonObject{{"id", 7403}, {"channel", 2}, {"objectId", 2005}}}));
    QVERIFY(form);
    auto* objects = findWidget<QComboBox>(form.get(), "comboBox_Object");
    QStringList shown;
    // Row 0 is visited twice: the foreign object 2001 must leave the box for the other rows and be
    // back when its own row is shown again.
    for (int row : {0, 1, 2, 0}) {
        list(form.get())->setCurrentRow(row);
        // An entry reads as the offered objects, then the chosen one. Object 2001 is not among
        // those of address 1004, so it is shown by its number.
        shown << itemTexts(objects).join('|') + " > " + objects->currentText();
    }
    QCOMPARE(shown, (QStringList{"Подвал|2001 > 2001", "Подвал > Подвал", "Подвал > Подвал", "Подвал|2001 > 2001"}));

    const QJsonObject body = saveAndRead(std::move(form));
    QList<qint64> sent;
    for (const QJsonValue& channel : body.value("Channels").toArray())
        sent << channel.toObject().value("objectId").toVariant().toLongLong();
    // The second channel came without an object and is sent with 2005, the one chosen for it when
    // its row was shown.
    QCOMPARE(sent, (QList<qint64>{2001, 2005, 2005}));
    QCOMPARE(body.value("ObjectId").toInt(), 2001); // the object of the channel shown
}

void LoraEditTest::eachChannelKeepsItsDate()
{
    // One good date, then an empty one, a day that does not exist and one in another notation. The
    // last three are shown as today.
    std::unique_ptr<QWidget> form(openChannels({QJsonObject{{"channel", 0}, {"dateInstall", "2024-03-15"}},
                                                QJsonObject{{"channel", 1}, {"dateInstall", ""}},
                                                QJsonObject{{"channel", 2}, {"dateInstall", "2024-02-30"}},
                                                QJsonObject{{"channel", 3}, {"dateInstall", "15.03.2024"}}}));
    QVERIFY(form);
    auto* date = findWidget<QDateEdit>(form.get(), "dateEdit_Install_0");
    const QDate today = QDate::currentDate();
    QList<QDate> shown;
    for (int row : {0, 1, 2, 3}) {
        list(form.get())->setCurrentRow(row);
        shown << date->date();
    }
    QCOMPARE(shown, (QList<QDate>{QDate(2024, 3, 15), today, today, today}));
    // A date the user sets is saved; the others go back as they were stored.
    date->setDate(QDate(2024, 6, 1));
    list(form.get())->setCurrentRow(0);

    QStringList sent;
    for (const QJsonValue& channel : saveAndRead(std::move(form)).value("Channels").toArray())
        sent << channel.toObject().value("dateInstall").toString();
    // Showing today for an unreadable date must not write it: "" and "2024-02-30" go back
    // untouched, and only the date that was set differs.
    QCOMPARE(sent, (QStringList{"2024-03-15", "", "2024-02-30", "2024-06-01"}));
}

void LoraEditTest::panelReadsTextFields_data()
{
    QTest::addColumn<QJsonObject>("fields"); // the channel's ManId, serial and note
    QTest::addColumn<QStringList>("texts");

    // The server keeps some text fields as numbers: they read as their decimal texts.
    QTest::newRow("numbers") << QJsonObject{{"manId", 123}, {"zavNum", 12345678}, {"note", 2.5}}
                             << QStringList{"123", "12345678", "2.5"};
    // Null is no stored code: it shows empty, not a new channel's "UVB".
    QTest::newRow("nulls") << QJsonObject{{"manId", QJsonValue()}, {"zavNum", QJsonValue()}, {"note", QJsonValue()}}
                           << QStringList{"", "", ""};
    // A missing manId takes the default of a new channel, unlike a null one.
    QTest::newRow("missing") << QJsonObject() << QStringList{"UVB", "", ""};
}

void LoraEditTest::panelReadsTextFields()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QStringList, texts);

    QJsonObject channel{{"id", 7300}, {"channel", 0}};
    // Lays the row's fields over a minimal channel, so that a field not named in the data is
    // really absent from the reply.
    for (auto field = fields.constBegin(); field != fields.constEnd(); ++field)
        channel.insert(field.key(), field.value());
    QVERIFY(server.installFixture("Get_LoRaDevice",
                                  tableRule({QJsonObject{{"loraDataFormat", 6}, {"channels", QJsonArray{channel}}}})));
    std::unique_ptr<QWidget> form(openDevice("70B3D5E75E0003FD"));
    QVERIFY(form);
    QCOMPARE((QStringList{findWidget<QLineEdit>(form.get(), "lineEdit_ManId_0")->text(),
                          findWidget<QLineEdit>(form.get(), "lineEdit_ZavNum_0")->text(),
                          findWidget<QLineEdit>(form.get(), "lineEdit_Note")->text()}),
             texts);

    // An unchanged save sends the same texts back.
    const QJsonObject sent = saveAndRead(std::move(form)).value("Channels").toArray().first().toObject();
    // toString() gives an empty text for a JSON number, so this also proves that 123 goes back as
    // the string "123".
    QCOMPARE(
        (QStringList{sent.value("manId").toString(), sent.value("zavNum").toString(), sent.value("note").toString()}),
        texts);
}

void LoraEditTest::saveNeedsAFullDevEui()
{
    // CompanyId may come as text, and the form opens without an address.
    std::unique_ptr<QWidget> form(open({{"CompanyId", "103"}, {"New", true}}));
    QVERIFY(form);
    auto* save = findWidget<QPushButton>(form.get(), "pushButton_Save");
    auto* devEui = findWidget<QLineEdit>(form.get(), "lineEdit_Deveui");
    QVERIFY(devEui->text().isEmpty());
    QVERIFY(!save->isEnabled());
    // The two Z are not hexadecimal digits and are dropped as they are typed. Of the 16 characters
    // 14 stay, so the button remains off; "af" makes the number full.
    QTest::keyClicks(devEui, "70B3D5E75E00ZZ12");
    QCOMPARE(devEui->text(), "70B3D5E75E0012");
    QVERIFY(!save->isEnabled());
    QTest::keyClicks(devEui, "af");
    QVERIFY(save->isEnabled());

    UserLog log(host.sessionObject());
    // A declined question sends nothing and leaves the form open. That is why the form is released
    // only before the second, confirmed save.
    log.answerBoxesWith("Отмена");
    save->click();
    QCOMPARE(log.events(), QStringList{"Подтверждение: Добавить новое устройство в базу данных?"});
    log.clear();
    log.answerBoxesWith(kYes);
    QPointer<QWidget> alive(form.release());
    save->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    const QJsonObject body = server.lastRequest().value("json").toObject();
    QCOMPARE(body.value("CMD").toString(), "Add_LoRaDevice");
    // The letters are sent in the case in which they were typed.
    QCOMPARE(body.value("DevEUI").toString(), "70B3D5E75E0012af");
    QVERIFY(!body.contains("NewDevEUI"));
    // An untouched new form saves as format 4 with a single channel.
    QCOMPARE(body.value("LoRaDataFormat").toInt(), 4);
    QCOMPARE(body.value("Channels").toArray().size(), 1);
}

void LoraEditTest::failedSaveKeepsTheForm()
{
    std::unique_ptr<QWidget> form(openDevice("70B3D5E75E000102"));
    QVERIFY(form);
    // Installed once the form is open, so that only the save is refused.
    QVERIFY(server.installFixture("Upd_LoRaDevice", refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // Taken with get(), not release(): the form is expected to survive, and the unique_ptr stays
    // its owner.
    QPointer<QWidget> alive(form.get());
    QVERIFY(clickEnabled(form.get(), "pushButton_Save"));
    // Carries out a deletion if the failed save had posted one, so that the check after it means
    // something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QCOMPARE(log.events(),
             (QStringList{"Подтверждение: Сохранить изменения для устройства?",
                          "busy: Сохранение данных устройства в БД...", "hide", "Ошибка: Отказано сервером"}));
    QCOMPARE(rows(list(form.get())), QStringList{"Канал 1+"});
    // The button has to be on again, so that the user can repeat the save.
    QVERIFY(findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled());
}

void LoraEditTest::addressChangeReloadsObjects()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", 101}, {"New", true}}));
    QVERIFY(form);
    // Created after the opening, so the log has only the events of the address change.
    UserLog log(host.sessionObject());
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1002)));
    QCOMPARE(log.events(), (QStringList{"busy: Чтение списка адресов...", "hide"}));
    // The list is replaced, not extended: only the object of address 1002 is left.
    QCOMPARE(itemTexts(findWidget<QComboBox>(form.get(), "comboBox_Object")), QStringList{"кв. 7"});
    // An empty name is refused in the same way as the missing one in loadFailures. Here the form
    // is already open, so the error follows the reading message and its "hide".
    QVERIFY(server.installFixture("Get_ObjectTable", tableRule({QJsonObject{{"id", 9}, {"obj", ""}}})));
    log.clear();
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1001)));
    QCOMPARE(log.events(),
             (QStringList{"busy: Чтение списка адресов...", "hide", "Ошибка: Неправильный формат поля obj."}));
}

QTEST_MAIN(LoraEditTest)
#include "LoraEditTest.moc"
