/*
 * Tests the plug_premiseedit form, which opens from a JSON object of parameters and either adds
 * objects or changes an existing one. With New set it opens without a request; with an ObjectId it
 * first loads the object through Get_ObjectTable, and bad parameters or a bad reply yield no form.
 * Save asks for confirmation and sends Add_Object or Upd_Object; on success the form goes away
 * through a deferred delete, on refusal it stays with its input. init() installs successful
 * replies for the three commands, and a test that needs another one installs it before the step
 * that uses it.
 */
#include "iface/ModuleInterface.h"

#include "testkit/EditorFixture.h"
#include "testkit/EditorSupport.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace talvix::test;

namespace {

// The expected requests repeat these ids as text, such as "AddressId=1001", so a change here needs
// the same change there.
const qint64 kCompany = 101;
const qint64 kAddress = 1001;
const qint64 kObject = 2002;
const quint16 kAdmin = 2;
// Captions of the confirmation buttons, which the log presses for the user.
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Отмена");
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");

// New selects the adding mode, and no ObjectId is given, so there is nothing to load.
QJsonObject newParameters()
{
    return {{"CompanyId", kCompany}, {"AddressId", kAddress}, {"New", true}};
}

// Without New, the ObjectId makes the form load and edit that object.
QJsonObject editParameters()
{
    return {{"CompanyId", kCompany}, {"AddressId", kAddress}, {"ObjectId", kObject}};
}

// The fields a request should carry, as sentFields lists them: the transport sends its
// parameters by name, whatever order the Form adds them in.
QStringList byName(QStringList fields)
{
    // Sorts the function's own copy. Whole "name=value" strings are compared, and since "=" sorts
    // before letters, "Obj=" comes ahead of "ObjCount=" and "ObjType=", just as the bare names
    // would.
    fields.sort();
    return fields;
}

} // namespace

// Tests hold the form in a unique_ptr where it stays open, and in a QPointer where they must see
// whether the form was deleted, since a QPointer turns null when its widget is destroyed.
class PremiseEditTest : public QObject, protected EditorFixture
{
    Q_OBJECT

public:
    PremiseEditTest()
        : EditorFixture(QStringLiteral("tst_plug_premiseedit"), kAdmin, kCompany)
    {
    }

private slots:
    void initTestCase();
    void init();
    void moduleAnswers_data();
    void moduleAnswers();
    void openingFailures_data();
    void openingFailures();
    void newMode();
    void countSwapsRowsAndSaveRule_data();
    void countSwapsRowsAndSaveRule();
    void addSaves_data();
    void addSaves();
    void editMode_data();
    void editMode();
    void nullNameIsEmpty();
    void editSaveRule();
    void updateSave();
    void declinedSaveSendsNothing();
    void failedSaveKeepsTheForm_data();
    void failedSaveKeepsTheForm();
    void cancelCloses();
};

void PremiseEditTest::initTestCase()
{
    // Session and transport are both needed: the log attaches to the session object, and the
    // requests go out through the transport.
    QVERIFY2(startEditor(pluginPath(QStringLiteral("plug_premiseedit")), CoreModules::SessionAndTransport),
             qPrintable(lastError()));
}

void PremiseEditTest::init()
{
    // Clears what the previous test recorded, so that requests() and lastRequest() speak for the
    // current test alone.
    QVERIFY(server.reset());
    QVERIFY(server.installFixture("Get_ObjectTable",
                                  tableRule({QJsonObject{{"id", kObject}, {"obj", "кв. 2"}, {"objType", 4}}})));
    // Saves succeed by default; failedSaveKeepsTheForm() replaces the reply for its command with a
    // refusal.
    QVERIFY(server.installFixture("Add_Object", okRule()));
    QVERIFY(server.installFixture("Upd_Object", okRule()));
}

void PremiseEditTest::moduleAnswers_data()
{
    addAccessColumns();
    QTest::newRow("no account") << 0 << true << false;
    QTest::newRow("system") << 1 << true << true;
    QTest::newRow("reader") << 131 << true << true;
    QTest::newRow("not logged in") << 2 << false << false;
}

void PremiseEditTest::moduleAnswers()
{
    verifyAccess(QStringLiteral("plug_premiseedit"), QStringLiteral("Редактор объектов"));
    QCOMPARE(editor->order(), 1);
    // Opening without parameters fails, as the "empty" row of openingFailures_data() shows, so a
    // menu entry would have nothing to open.
    QVERIFY(!editor->showInMenu() && !editor->showOnToolBar() && !editor->showOnHomePage());
}

void PremiseEditTest::openingFailures_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QJsonObject>("objectRule");
    QTest::addColumn<QStringList>("events");

    // A valid reply for the rows with bad parameters, so that their error can come only from the
    // parameters.
    const QJsonObject found = tableRule({QJsonObject{{"obj", "кв. 2"}}});
    // An empty set is turned down before the busy window appears; the other failures come after
    // it.
    QTest::newRow("empty") << QJsonObject() << found << QStringList{"Ошибка: Не найден список параметров."};
    // The whole text must be a number: "1x" isn't cut down to 1.
    QTest::newRow("organisation of letters")
        << QJsonObject{{"CompanyId", "1x"}, {"New", true}} << found
        << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра CompanyId."};
    // CompanyId is absent here, yet the error names AddressId: a missing id isn't reported ahead
    // of a malformed one.
    QTest::newRow("address object") << QJsonObject{{"AddressId", QJsonObject()}} << found
                                    << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
    // A fraction is refused, not rounded to 2 or 3.
    QTest::newRow("object fraction") << QJsonObject{{"ObjectId", 2.5}} << found
                                     << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра ObjectId."};
    // The parameters are good, but the reply holds no rows. For editing, that is an error and not
    // an empty form.
    QTest::newRow("object not found") << editParameters() << tableRule({})
                                      << QStringList{kBusyInit, "hide", "Ошибка: Объект не найден в БД."};
    QTest::newRow("row not an object") << editParameters() << tableRule(QJsonArray{QStringLiteral("кв. 2")})
                                       << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат данных."};
    QTest::newRow("refused") << editParameters() << refusedRule("TABLE", 151)
                             << QStringList{kBusyInit, "hide", "Ошибка: Отказано сервером"};
}

void PremiseEditTest::openingFailures()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QJsonObject, objectRule);
    QFETCH(QStringList, events);

    QVERIFY(server.installFixture("Get_ObjectTable", objectRule));
    // Created before open(), because the events to compare arise while the form is opening.
    UserLog log(host.sessionObject());
    QVERIFY(!open(parameters));
    QCOMPARE(log.events(), events);
}

void PremiseEditTest::newMode()
{
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, "hide"}));
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral("Редактор объектов"));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for both
    // panels as long as the form isn't shown.
    QVERIFY(findWidget<QWidget>(form.get(), "widget_Upd")->isHidden());
    QVERIFY(!findWidget<QWidget>(form.get(), "widget_New")->isHidden());
    auto* types = findWidget<QComboBox>(form.get(), "comboBox_NewObjType");
    // This type isn't offered for new objects, though the edit list shows it for an object that
    // already has it.
    QVERIFY(!itemTexts(types).contains("Многоквартирный дом"));
    QCOMPARE(itemTexts(types).mid(0, 4),
             (QStringList{"Нет", "Частный дом", "Жилое помещение", "Места общего пользования"}));
    // Because the list leaves out type 2, index and type number part ways here: index 2 carries 3,
    // and index 3 carries 4. Code must therefore read the item data, not the index.
    QCOMPARE(types->itemData(2).toInt(), 3);
    QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_NewCount")->value(), 1);
    QVERIFY(!findWidget<QLineEdit>(form.get(), "lineEdit_NewObj")->isHidden());
    QVERIFY(findWidget<QSpinBox>(form.get(), "spinBox_NewStartNum")->isHidden());
    QVERIFY(findWidget<QLineEdit>(form.get(), "lineEdit_NewPrefix")->isHidden());
    // The count is 1 and the name is still empty, so there is nothing to save yet.
    QVERIFY(!findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled());
}

void PremiseEditTest::countSwapsRowsAndSaveRule_data()
{
    // A count of -1 isn't put into the spin box; it stands for going up to 5 and back to 1.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("series");
    QTest::addColumn<bool>("saveEnabled");

    QTest::newRow("one, no name") << 1 << "" << false << false;
    // Spaces alone don't count as a name.
    QTest::newRow("one, blank name") << 1 << "   " << false << false;
    QTest::newRow("one, named") << 1 << " кв. 3 " << false << true;
    // From a count of 2 on, the name row gives way to start number and prefix, and Save needs
    // neither name nor prefix.
    QTest::newRow("series without a name") << 2 << "" << true << true;
    QTest::newRow("back to one, no name") << -1 << "" << false << false;
}

void PremiseEditTest::countSwapsRowsAndSaveRule()
{
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(bool, series);
    QFETCH(bool, saveEnabled);

    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    auto* counter = findWidget<QSpinBox>(form.get(), "spinBox_NewCount");
    // The box starts at 1, and setting the value it already has emits no signal, so the way back
    // to one has to pass through 5.
    if (count < 0) { // up to a series, then back to one
        counter->setValue(5);
        counter->setValue(1);
    } else {
        counter->setValue(count);
    }
    // Setting an empty text on an empty field emits nothing, so in the rows without a name the
    // state of Save follows from the count alone.
    findWidget<QLineEdit>(form.get(), "lineEdit_NewObj")->setText(name);
    for (const char* row : {"label_NewStartNum", "spinBox_NewStartNum", "label_NewPrefix", "lineEdit_NewPrefix"})
        QCOMPARE(findWidget<QWidget>(form.get(), row)->isHidden(), !series);
    for (const char* row : {"label_NewObj", "lineEdit_NewObj"})
        QCOMPARE(findWidget<QWidget>(form.get(), row)->isHidden(), series);
    QCOMPARE(findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled(), saveEnabled);
}

void PremiseEditTest::addSaves_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("fields");

    // Common to all rows. The order doesn't matter, as addSaves() sorts the list with byName().
    const QStringList head{"CMD=Add_Object", "CompanyId=101", "AddressId=1001"};
    // Type index 2 is sent as ObjType=3 and the name is trimmed. For a single object neither
    // ObjCount nor StartNum goes out, although the start box holds 1.
    QTest::newRow("one named object") << 2 << 1 << 1 << ""
                                      << "  кв. 3 " << head + QStringList{"ObjType=3", "Obj=кв. 3"};
    // The name typed before the switch to a series must not be sent, and " кв. " is trimmed to
    // "кв.".
    QTest::newRow("series with a prefix")
        << 2 << 5 << 10 << " кв. "
        << "забытое" << head + QStringList{"ObjType=3", "ObjCount=5", "StartNum=10", "ObjPrefix=кв."};
    // A prefix that trims to nothing is left out of the request altogether, not sent empty.
    QTest::newRow("series with a blank prefix") << 3 << 3 << 1 << "   "
                                                << "" << head + QStringList{"ObjType=4", "ObjCount=3", "StartNum=1"};
}

void PremiseEditTest::addSaves()
{
    QFETCH(int, typeIndex);
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(QStringList, fields);

    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    // Filled while the count is still 1 and the field is on view; the later count may hide it with
    // the text still inside.
    findWidget<QLineEdit>(form.data(), "lineEdit_NewObj")->setText(name);
    findWidget<QComboBox>(form.data(), "comboBox_NewObjType")->setCurrentIndex(typeIndex);
    findWidget<QSpinBox>(form.data(), "spinBox_NewCount")->setValue(count);
    findWidget<QSpinBox>(form.data(), "spinBox_NewStartNum")->setValue(start);
    findWidget<QLineEdit>(form.data(), "lineEdit_NewPrefix")->setText(prefix);
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), (QStringList{"Подтверждение: Добавить новый объект в базу данных?",
                                        "busy: Добавление нового объекта в БД...", "hide",
                                        "Информация: Данные успешно сохранены. Обновите таблицу."}));
    // The last box is the success message. It belongs to the host window, not to the form, which
    // is about to be deleted.
    QCOMPARE(log.boxes().last().parent, host.window());
    QCOMPARE(commandNames(server.requests()), QStringList{"Add_Object"});
    QCOMPARE(sentFields(server.lastRequest()), byName(fields));
    // No event loop runs inside a test function, so the deferred delete has to be carried out by
    // hand; without this call the form would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

void PremiseEditTest::editMode_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("typeData");

    QTest::newRow("offered type") << QJsonObject{{"obj", "кв. 2"}, {"objType", 3}} << "кв. 2"
                                  << "Жилое помещение" << 3;
    // A missing type is taken as 0, the first entry.
    QTest::newRow("type missing") << QJsonObject{{"obj", "кв. 2"}} << "кв. 2"
                                  << "Нет" << 0;
    // Type 2 is absent from the list for new objects, but an object that has it must show it and
    // send it back unchanged.
    QTest::newRow("apartment block kept") << QJsonObject{{"obj", "кв. 2"}, {"objType", 2}} << "кв. 2"
                                          << "Многоквартирный дом" << 2;
    // A number the list doesn't know selects the first entry, so an unchanged save sends ObjType=0
    // and not 9999.
    QTest::newRow("unknown type keeps the first") << QJsonObject{{"obj", "кв. 2"}, {"objType", 9999}} << "кв. 2"
                                                  << "Нет" << 0;
    // A name the server keeps as a number reads as its decimal text.
    QTest::newRow("number as name") << QJsonObject{{"obj", 12}, {"objType", 3}} << "12"
                                    << "Жилое помещение" << 3;
    QTest::newRow("fraction as name") << QJsonObject{{"obj", 2.5}, {"objType", 3}} << "2.5"
                                      << "Жилое помещение" << 3;
}

void PremiseEditTest::editMode()
{
    QFETCH(QJsonObject, row);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, typeData);

    // Replaces the row from init() before opening, since the form reads it while it opens.
    QVERIFY(server.installFixture("Get_ObjectTable", tableRule({row})));
    QPointer<QWidget> form(open(editParameters()));
    QVERIFY(form);
    QVERIFY(findWidget<QWidget>(form.data(), "widget_New")->isHidden());
    // Opening for editing sends exactly one request.
    QCOMPARE(commandNames(server.requests()), QStringList{"Get_ObjectTable"});
    QCOMPARE(sentFields(server.lastRequest()),
             byName({"CMD=Get_ObjectTable", "AddressId=1001", "CompanyId=101", "ObjectId=2002"}));
    QCOMPARE(findWidget<QLineEdit>(form.data(), "lineEdit_UpdObj")->text(), name);
    auto* types = findWidget<QComboBox>(form.data(), "comboBox_UpdObjType");
    QCOMPARE(types->currentText(), type);
    QCOMPARE(types->currentData().toInt(), typeData);
    QVERIFY(findWidget<QPushButton>(form.data(), "pushButton_Save")->isEnabled());

    // An unchanged save sends the name and the type back as they were shown.
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    // The last request is now the save, no longer the load checked above.
    QCOMPARE(fieldMap(server.lastRequest()).value("Obj"), name);
    QCOMPARE(fieldMap(server.lastRequest()).value("ObjType"), QString::number(typeData));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

void PremiseEditTest::nullNameIsEmpty()
{
    // A JSON null becomes an empty name, unlike a number, which becomes its text; with no name,
    // Save stays off.
    QVERIFY(server.installFixture("Get_ObjectTable", tableRule({QJsonObject{{"obj", QJsonValue()}, {"objType", 3}}})));
    std::unique_ptr<QWidget> form(open(editParameters()));
    QVERIFY(form);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_UpdObj")->text(), QString());
    QVERIFY(!findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled());
}

void PremiseEditTest::editSaveRule()
{
    std::unique_ptr<QWidget> form(open(editParameters()));
    QVERIFY(form);
    auto* name = findWidget<QLineEdit>(form.get(), "lineEdit_UpdObj");
    auto* save = findWidget<QPushButton>(form.get(), "pushButton_Save");
    // Blanks switch Save off in edit mode too, and a real name must switch it on again.
    name->setText("  ");
    QVERIFY(!save->isEnabled());
    name->setText("кв. 2а");
    QVERIFY(save->isEnabled());
}

void PremiseEditTest::updateSave()
{
    QPointer<QWidget> form(open(editParameters()));
    QVERIFY(form);
    findWidget<QLineEdit>(form.data(), "lineEdit_UpdObj")->setText(" кв. 2а ");
    auto* types = findWidget<QComboBox>(form.data(), "comboBox_UpdObjType");
    // Chosen by type number, because the position of an entry differs from its number once one is
    // left out.
    types->setCurrentIndex(types->findData(1));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(),
             (QStringList{"Подтверждение: Сохранить изменения для объекта?", "busy: Сохранение данных объекта в БД...",
                          "hide", "Информация: Данные успешно сохранены. Обновите таблицу."}));
    QCOMPARE(sentFields(server.lastRequest()),
             byName({"CMD=Upd_Object", "AddressId=1001", "CompanyId=101", "ObjectId=2002", "ObjType=1", "Obj=кв. 2а"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

void PremiseEditTest::declinedSaveSendsNothing()
{
    std::unique_ptr<QWidget> form(open(editParameters()));
    QVERIFY(form);
    // Drops the load made on opening, so that an empty record afterwards proves the declined save
    // sent nothing.
    server.reset();
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kNo);
    click(form.get(), "pushButton_Save");
    QCOMPARE(log.events(), QStringList{"Подтверждение: Сохранить изменения для объекта?"});
    QVERIFY(server.requests().isEmpty());
}

void PremiseEditTest::failedSaveKeepsTheForm_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("add") << newParameters() << "Add_Object"
                         << "lineEdit_NewObj"
                         << QStringList{"Подтверждение: Добавить новый объект в базу данных?",
                                        "busy: Добавление нового объекта в БД...", "hide", "Ошибка: Отказано сервером"};
    QTest::newRow("update") << editParameters() << "Upd_Object"
                            << "lineEdit_UpdObj"
                            << QStringList{"Подтверждение: Сохранить изменения для объекта?",
                                           "busy: Сохранение данных объекта в БД...", "hide",
                                           "Ошибка: Отказано сервером"};
}

void PremiseEditTest::failedSaveKeepsTheForm()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QString, command);
    QFETCH(QString, field);
    QFETCH(QStringList, events);

    QPointer<QWidget> form(open(parameters));
    QVERIFY(form);
    // In adding mode the name starts empty and Save is off, so without this text the click would
    // do nothing.
    findWidget<QLineEdit>(form.data(), qPrintable(field))->setText("кв. 9");
    QVERIFY(server.installFixture(command, refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), events);
    // The error box has no parent, whereas the success message uses the host window. The cast
    // gives QCOMPARE two pointers of the same type.
    QCOMPARE(log.boxes().last().parent, static_cast<QWidget*>(nullptr));
    // Carries out any pending deletion first. Otherwise a form wrongly marked for deletion would
    // still exist and pass the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    // The typed name must survive the refusal, so that the user can try again.
    QCOMPARE(findWidget<QLineEdit>(form.data(), qPrintable(field))->text(), QStringLiteral("кв. 9"));
    // A QPointer doesn't own its widget, and this form stays open, so the test deletes it itself.
    delete form.data();
}

void PremiseEditTest::cancelCloses()
{
    // Held in a QPointer, which the check can watch: Cancel destroys the form and no other owner
    // may delete it again.
    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    verifyCancelCloses(form);
}

QTEST_MAIN(PremiseEditTest)
#include "PremiseEditTest.moc"
