/*
 * Checks the address editor plug-in from outside: it is opened through a test host, its widgets
 * are found by object name, and a local test server answers its commands and its address
 * suggestions. Before each test init() installs the server's replies and writes the suggestion
 * service's settings, so a test replaces just what it is about. A test then opens a form, fills it
 * in, clicks, and compares three records: the boxes and busy texts in a UserLog, the requests the
 * server received, and the state of the form. Replies and settings have to be in place before the
 * opening or click that uses them. Many tests reset the server after the opening, so that the
 * opening's own commands are not counted with those of the save.
 */
#include "iface/ModuleInterface.h"
#include "tasks/SettingsKeys.h"
#include "tasks/TaskFile.h"
#include "util/SecretStore.h"

#include "testkit/DamagedSecretKey.h"
#include "testkit/EditorFixture.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace talvix::test;

namespace {

// Two organisations, so that tests can tell the one named in the opening parameters (101) from the
// one chosen in the box (102).
const qint64 kCompany = 101;
const qint64 kOtherCompany = 102;
const qint64 kAddress = 1001;
const quint16 kAdmin = 2;
const quint16 kOrganisationAdmin = 129;
const quint16 kNoOrganisations = 132;
// The service's key in the clear. Requests must carry exactly this text, while the settings file
// must no longer hold it once an editor has been opened.
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Отмена");
// UserLog records a busy text as "busy: " and the text, its end as "hide", and a message box as
// its title, a colon and the text. The expected lists below rely on this form and on the order of
// the entries.
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
const QString kRefused = QStringLiteral("Ошибка: Отказано сервером");
const QString kAskAdd = QStringLiteral("Подтверждение: Добавить новый адрес в базу данных?");
const QString kAskUpdate = QStringLiteral("Подтверждение: Сохранить изменения для адреса?");
const QString kBusyAdd = QStringLiteral("busy: Добавление нового адреса в БД...");
const QString kBusyUpdate = QStringLiteral("busy: Сохранение данных адреса в БД...");
// A new address adds a second line with its id to this text, an update shows it as it stands.
const QString kSaved = QStringLiteral("Информация: Данные успешно сохранены. Обновите таблицу.");
// Failures of the suggestion service appear as the single entry of the menu, not as a message box.
const QString kSearchFailed = QStringLiteral("-Ошибка поиска-");
const QString kNothingFound = QStringLiteral("-Ничего не найдено-");

// Parameters for a new address. The "New" key has no counterpart in editParameters(), and saves()
// uses its presence to tell the two modes apart.
QJsonObject newParameters()
{
    return {{"CompanyId", kCompany}, {"New", true}};
}

// Parameters for changing an existing address: the editor first fetches the row by these two ids,
// then the list of organisations.
QJsonObject editParameters()
{
    return {{"CompanyId", kCompany}, {"AddressId", kAddress}};
}

// A table row with all optional fields filled. The FIAS code lies one level deeper, inside "data".
// The time shift 240 differs from the 180 a new address starts with, so a test can see that it
// came from the row.
QJsonObject addressRow()
{
    return {{"id", kAddress},           {"name", "г. Тула, ул. Ленина, д. 5"},
            {"postIndex", "300041"},    {"coordLat", "54.193122"},
            {"coordLong", "37.617348"}, {"timeShift", 240},
            {"note", "Два подъезда"},   {"data", QJsonObject{{"fias", "a1b2-1001"}}}};
}

// One suggestion in the shape the service sends. The house code is taken as a JSON value, not as a
// string, so that a test can also pass null.
QJsonObject suggestion(const QString& value, const QJsonValue& fias)
{
    return {{"value", value}, {"data", QJsonObject{{"house_fias_id", fias}, {"postal_code", "300041"}}}};
}

// A server rule that answers with the given list under "suggestions". Tests of failures build
// their rules by hand with other keys, such as "status", "raw", "delay" or "fault".
QJsonObject suggestionsRule(const QJsonArray& suggestions)
{
    return {{"reply", QJsonObject{{"suggestions", suggestions}}}};
}

// The fields a request carried, sorted by name as sentFields gives them.
QStringList byName(QStringList fields)
{
    // The list is a copy, so the caller's one keeps its order. Sorting both sides means that the
    // order in which the editor writes its fields is not checked, just their names and values.
    fields.sort();
    return fields;
}

// The recorded headers are an array of pairs, name then value. Names are compared without regard
// to case, as HTTP defines them, and the first match wins. A missing header gives an empty text,
// which then fails the comparison with the expected value.
QString header(const QJsonObject& request, const QString& name)
{
    const QJsonArray headers = request.value("headers").toArray();
    for (const QJsonValue& pair : headers)
        if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.toArray().at(1).toString();
    return QString();
}

// The tests reach the widgets by their object names, so renaming a field in the form breaks the
// lookups here.
QLineEdit* edit(QWidget* form, const char* name)
{
    return findWidget<QLineEdit>(form, name);
}

QCheckBox* check(QWidget* form, const char* name)
{
    return findWidget<QCheckBox>(form, name);
}

// The editor's menu is expected to be still open when the click returns, which is why it can be
// picked up as the active popup. The result is null when no popup is open or when it is not a
// menu.
QMenu* openedMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// These are the raw texts of the actions, before a menu interprets "&". Use shownText() where an
// entry may contain one.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// The text a menu shows for an entry's text: "&&" is one "&", a lone "&" marks the
// shortcut and is not shown.
QString shownText(const QString& text)
{
    QString shown;
    // Example: for "A && B" the first "&" moves i on to the second, which is added, giving "A &
    // B". For "&File" the marker is skipped and "File" remains. An "&" at the very end has nothing
    // after it and is kept.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// Takes a snapshot of all settings in the file, keyed by their full names with groups, so that two
// states of the file can be compared as a whole.
QMap<QString, QVariant> settingsValues(const QString& fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& name : file.allKeys())
        values.insert(name, file.value(name));
    return values;
}

// The menu is deleted once it hides.
bool closeMenu(QMenu* menu)
{
    // The guarded pointer becomes null when the menu is destroyed, so the result tells whether the
    // menu was really deleted and not merely hidden.
    QPointer<QMenu> watched(menu);
    menu->hide();
    // A deleteLater() is carried out by an event, and the test runs no event loop of its own at
    // this point. Sending the deferred deletions by hand makes the outcome visible at once; the
    // null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return watched.isNull();
}

} // namespace

// Qt Test runs the private slots in the order declared here, calls init() before each data row,
// and fills the rows from the slot of the same name with "_data". QObject has to stay the first
// base class for moc. The tests hold a form in a QPointer where they check whether it deletes
// itself after closing or a save, and in a unique_ptr where they own it to the end.
class AddressEditTest : public QObject, protected EditorFixture
{
    Q_OBJECT

public:
    AddressEditTest()
        : EditorFixture(QStringLiteral("tst_plug_addressedit"), kAdmin, 0)
    {
    }

private slots:
    void initTestCase();
    void init();
    void moduleAnswers_data();
    void moduleAnswers();
    void openingFailures_data();
    void openingFailures();
    void newMode_data();
    void newMode();
    void editMode_data();
    void editMode();
    void buttonRules_data();
    void buttonRules();
    void saves_data();
    void saves();
    void addsObjects_data();
    void addsObjects();
    void failedObjectsThenRetry();
    void objectsWithoutNewId();
    void saveFailures_data();
    void saveFailures();
    void declinedSaveSendsNothing();
    void cancelCloses();
    void abbreviationDots_data();
    void abbreviationDots();
    void suggestionRequest();
    void suggestionReplies_data();
    void suggestionReplies();
    void suggestionsNotAsked_data();
    void suggestionsNotAsked();
    void choosingAnEntry_data();
    void choosingAnEntry();
    void closedWhileAsking();
    void clearKeyStoredProtected();
    void unprotectedKeyLeavesTheFile();
    void ampersandShownAsItIs();

private:
    // An organisation's account works for its own organisation.
    QWidget* openAs(const QJsonObject& parameters, quint16 accountType)
    {
        // Account types above 128 belong to an organisation and get its id: 129 and 132 open with
        // 101. The administrator's type 2 opens with 0, that is, without an organisation of its
        // own.
        return host.openForm(editor, accountType, accountType > 128 ? kCompany : 0, parameters);
    }
    void writeSettings(const QString& url, const QString& key);
    QString suggestUrl() const { return server.httpsUrl(QStringLiteral("service/address_suggest")); }
};

void AddressEditTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    // The suggestion service is asked over https with a certificate of the test authority. Without
    // trust in it the requests would fail and the menus would show the search error instead of the
    // entries.
    QVERIFY(StandinServer::trustTestCa());
    QVERIFY2(startEditor(pluginPath(QStringLiteral("plug_addressedit")), CoreModules::SessionAndTransport),
             qPrintable(lastError()));
}

// Each test, and each data row, starts from the same replies and the same settings. The rules
// cover both ways of opening the editor and all three commands a save can send.
void AddressEditTest::init()
{
    QVERIFY(server.reset());
    QVERIFY(server.installFixture("Get_AddressTable", tableRule({addressRow()})));
    QVERIFY(server.installFixture(
        "Get_CompanyList", tableRule({idNameRow(kCompany, "Водоканал"), idNameRow(kOtherCompany, "Теплосеть")})));
    // The new id comes as a text, and the editor must repeat it in its closing message and use it
    // when it adds objects.
    QVERIFY(server.installFixture("Add_Address", StandinServer::envelopeRule("OK", 0, {{"id", "1005"}})));
    QVERIFY(server.installFixture("Upd_Address", okRule()));
    QVERIFY(server.installFixture("Add_Object", okRule()));
    // The settings have to be written anew each time: opening an editor replaces the clear key in
    // the file by a protected one.
    writeSettings(suggestUrl(), kKey);
}

void AddressEditTest::writeSettings(const QString& url, const QString& key)
{
    QSettings file(host.session()->profileDir() + talvix::ProfileFiles::settingsFile, QSettings::IniFormat);
    // The file name is appended to the folder without a separator, so the two strings must supply
    // it themselves.
    file.setValue(talvix::SettingsKeys::suggestUrl, url);
    file.setValue(talvix::SettingsKeys::suggestKey, key);
    // Writes the values out now instead of at some later moment, since the tests also read the
    // file's bytes directly. A failed check below ends just this helper: the test is marked as
    // failed but its caller goes on.
    file.sync();
    QCOMPARE(file.status(), QSettings::NoError);
}

void AddressEditTest::moduleAnswers_data()
{
    addAccessColumns();
    QTest::newRow("no account") << 0 << true << false;
    QTest::newRow("system") << 1 << true << true;
    QTest::newRow("reader") << 131 << true << true;
    // Type 2 is the account the other tests work with, so the refusal in this row comes from the
    // missing login and not from the type.
    QTest::newRow("not logged in") << 2 << false << false;
}

void AddressEditTest::moduleAnswers()
{
    verifyAccess(QStringLiteral("plug_addressedit"), QStringLiteral("Редактор адреса"));
    QCOMPARE(editor->version(), QStringLiteral("1.0.0"));
    QCOMPARE(editor->order(), 1);
    // The editor offers no entry point of its own. It needs parameters to work on, and
    // openingFailures() shows that opening it without them is an error.
    QVERIFY(!editor->showInMenu() && !editor->showOnToolBar() && !editor->showOnHomePage());
}

// Each row replaces one reply of init(). The rows about malformed parameters keep a good reply, so
// that the failure can come from nothing but the parameter.
void AddressEditTest::openingFailures_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QStringList>("events");

    const QString list = QStringLiteral("Get_AddressTable");
    const QJsonObject found = tableRule({addressRow()});
    // An empty parameter list is refused before the busy text appears, therefore this row has
    // neither "busy" nor "hide".
    QTest::newRow("empty") << QJsonObject() << list << found << QStringList{"Ошибка: Не найден список параметров."};
    QTest::newRow("organisation of letters")
        << QJsonObject{{"CompanyId", "1x"}, {"New", true}} << list << found
        << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра CompanyId."};
    QTest::newRow("address object") << QJsonObject{{"AddressId", QJsonObject()}} << list << found
                                    << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
    // A fractional id is an error: it must not be cut down to 2 and then open some other address.
    QTest::newRow("address fraction") << QJsonObject{{"AddressId", 2.5}} << list << found
                                      << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
    // An empty table means that the address does not exist. The next row has one element which is
    // not an object, and that is reported as malformed data instead.
    QTest::newRow("address not found") << editParameters() << list << tableRule({})
                                       << QStringList{kBusyInit, "hide", "Ошибка: Адрес не найден в БД."};
    QTest::newRow("row not an object") << editParameters() << list << tableRule(QJsonArray{QStringLiteral("x")})
                                       << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат данных."};
    QTest::newRow("address refused") << editParameters() << list << refusedRule("TABLE", 151)
                                     << QStringList{kBusyInit, "hide", kRefused};
    // The opening for a new address asks for the organisations and for no address row, so this is
    // the command that can be refused.
    QTest::newRow("organisations refused") << newParameters() << "Get_CompanyList" << refusedRule("TABLE", 151)
                                           << QStringList{kBusyInit, "hide", kRefused};
}

void AddressEditTest::openingFailures()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QString, command);
    QFETCH(QJsonObject, rule);
    QFETCH(QStringList, events);

    QVERIFY(server.installFixture(command, rule));
    UserLog log(host.sessionObject());
    // A failed opening gives no form. In the expected events the busy text is hidden before the
    // error box comes up, so that the box is not shown together with it.
    QVERIFY(!open(parameters));
    QCOMPARE(log.events(), events);
}

void AddressEditTest::newMode_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("companies");
    QTest::addColumn<QString>("current");

    // The second organisation is requested on purpose of the check: with the first one a box that
    // ignores the parameter could be taken for right more easily.
    QTest::newRow("system account") << int(kAdmin) << QJsonObject{{"CompanyId", kOtherCompany}, {"New", true}}
                                    << QStringList{"Get_CompanyList"} << QStringList{"Нет", "Водоканал", "Теплосеть"}
                                    << "Теплосеть";
    // The id 77 is not in the server's list. The opening still succeeds, and the box falls back to
    // its first entry, the one for no organisation.
    QTest::newRow("organisation unknown to the list")
        << int(kAdmin) << QJsonObject{{"CompanyId", 77}, {"New", true}} << QStringList{"Get_CompanyList"}
        << QStringList{"Нет", "Водоканал", "Теплосеть"} << "Нет";
    // An organisation's account works for its own organisation, so the list is not requested from
    // the server at all.
    QTest::newRow("organisation's account") << int(kOrganisationAdmin) << QJsonObject{{"New", true}} << QStringList()
                                            << QStringList{"Организация 101"} << "Организация 101";
}

void AddressEditTest::newMode()
{
    QFETCH(int, accountType);
    QFETCH(QJsonObject, parameters);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, companies);
    QFETCH(QString, current);

    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(openAs(parameters, quint16(accountType)));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, "hide"}));
    QCOMPARE(commandNames(server.requests()), commands);
    QCOMPARE(form->windowTitle(), QStringLiteral("Редактор адреса"));
    auto* box = findWidget<QComboBox>(form.get(), "comboBox_Company");
    QStringList items;
    for (int index = 0; index < box->count(); ++index)
        items << box->itemText(index);
    // For an organisation's account the number of entries is compared: there must be exactly one,
    // with nothing else to choose.
    if (accountType == kOrganisationAdmin)
        QCOMPARE(items.size(), 1);
    else
        QCOMPARE(items, companies);
    if (accountType != kOrganisationAdmin)
        QCOMPARE(box->currentText(), current);
    QVERIFY(box->isEnabled());
    QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_TimeShift")->value(), 180);
    // isHidden() tells whether the group itself was hidden. isVisible() would also depend on
    // whether its parents are shown.
    QVERIFY(!findWidget<QGroupBox>(form.get(), "groupBox_Obj")->isHidden());
    QCOMPARE(edit(form.get(), "lineEdit_NewPrefix")->text(), QStringLiteral("кв."));
    // The address is still blank, so there is nothing to save or to search for. The optional
    // fields stay off until their boxes are ticked.
    QVERIFY(!findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled());
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_SearchFias")->isEnabled());
    for (const char* name : {"lineEdit_PostIndex", "lineEdit_Lat", "lineEdit_Long", "lineEdit_Note", "lineEdit_Fias"})
        QVERIFY2(!edit(form.get(), name)->isEnabled(), name);
}

void AddressEditTest::editMode_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QStringList>("texts"); // address, then the five optional fields
    QTest::addColumn<int>("timeShift");

    QTest::newRow("every field")
        << addressRow()
        << QStringList{"г. Тула, ул. Ленина, д. 5", "300041", "54.193122", "37.617348", "Два подъезда", "a1b2-1001"}
        << 240;
    // Four kinds of gaps in one row: an empty latitude, no note, no time shift and a "data" that
    // is a text instead of an object. The editor opens all the same; the missing time shift reads
    // as 0, not as the 180 of a new address.
    QJsonObject sparse = addressRow();
    sparse.insert("coordLat", "");
    sparse.remove("note");
    sparse.remove("timeShift");
    sparse.insert("data", "не объект");
    QTest::newRow("empty, missing and malformed fields")
        << sparse << QStringList{"г. Тула, ул. Ленина, д. 5", "300041", "", "37.617348", "", ""} << 0;
    // The server keeps some text fields as numbers: they read as their decimal texts.
    const QJsonObject numbers{
        {"id", kAddress},     {"name", 12345},    {"postIndex", 300041}, {"coordLat", 54.193122},
        {"coordLong", -37.5}, {"timeShift", 240}, {"note", 2},           {"data", QJsonObject{{"fias", 1001}}}};
    QTest::newRow("numbers in text fields")
        << numbers << QStringList{"12345", "300041", "54.193122", "-37.5", "2", "1001"} << 240;
    // A null in an optional field counts as a missing value. It must not show up as a text such as
    // "null" or "0".
    const QJsonObject nulls{{"id", kAddress},
                            {"name", "г. Тула, ул. Ленина, д. 5"},
                            {"postIndex", QJsonValue()},
                            {"coordLat", QJsonValue()},
                            {"coordLong", QJsonValue()},
                            {"timeShift", 240},
                            {"note", QJsonValue()},
                            {"data", QJsonObject{{"fias", QJsonValue()}}}};
    QTest::newRow("null fields") << nulls << QStringList{"г. Тула, ул. Ленина, д. 5", "", "", "", "", ""} << 240;
}

void AddressEditTest::editMode()
{
    QFETCH(QJsonObject, row);
    QFETCH(QStringList, texts);
    QFETCH(int, timeShift);

    QVERIFY(server.installFixture("Get_AddressTable", tableRule({row})));
    QPointer<QWidget> form(open(editParameters()));
    QVERIFY(form);
    // The order matters to the next check: the request for the address row comes first, so its
    // fields are read from requests().first().
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_AddressTable", "Get_CompanyList"}));
    QCOMPARE(sentFields(server.requests().first()),
             byName({"CMD=Get_AddressTable", "AddressId=1001", "CompanyId=101"}));
    QCOMPARE(edit(form.data(), "lineEdit_Address")->text(), texts.at(0));
    const char* const edits[] = {"lineEdit_PostIndex", "lineEdit_Lat", "lineEdit_Long", "lineEdit_Note",
                                 "lineEdit_Fias"};
    const char* const checks[] = {"checkBox_PostIndex", "checkBox_Lat", "checkBox_Long", "checkBox_Note",
                                  "checkBox_Fias"};
    // The three lists share one order, shifted by one in the texts because index 0 is the address.
    // For each field the tick and the enabled state must follow from whether the row had a value.
    for (int index = 0; index < 5; ++index) {
        QCOMPARE(edit(form.data(), edits[index])->text(), texts.at(index + 1));
        QCOMPARE(check(form.data(), checks[index])->isChecked(), !texts.at(index + 1).isEmpty());
        QCOMPARE(edit(form.data(), edits[index])->isEnabled(), !texts.at(index + 1).isEmpty());
    }
    QCOMPARE(findWidget<QSpinBox>(form.data(), "spinBox_TimeShift")->value(), timeShift);
    QVERIFY(findWidget<QGroupBox>(form.data(), "groupBox_Obj")->isHidden());
    auto* box = findWidget<QComboBox>(form.data(), "comboBox_Company");
    QCOMPARE(box->currentText(), QStringLiteral("Водоканал"));
    // An existing address keeps its organisation, so the box shows it but cannot be changed.
    QVERIFY(!box->isEnabled());
    QVERIFY(findWidget<QPushButton>(form.data(), "pushButton_Save")->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.data(), "toolButton_SearchFias")->isEnabled());
    // Ticking an empty field enables it.
    check(form.data(), "checkBox_Lat")->setChecked(true);
    QVERIFY(edit(form.data(), "lineEdit_Lat")->isEnabled());

    // A save sends back every field it showed, and no other: a ticked empty one neither.
    QStringList fields{"CMD=Upd_Address", "AddressId=1001", "CompanyId=101", "Name=" + texts.at(0),
                       "TimeShift=" + QString::number(timeShift)};
    const char* const keys[] = {"PostIndex", "CoordLat", "CoordLong", "Note", "Fias"};
    // The expected fields are built from the same texts that were shown. The latitude was ticked
    // above, but in the rows where it has no text it must not be sent as an empty value.
    for (int index = 0; index < 5; ++index) {
        if (!texts.at(index + 1).isEmpty())
            fields << QLatin1String(keys[index]) + QLatin1Char('=') + texts.at(index + 1);
    }
    // The log starts only now, after the opening, and has to exist before the click: the question
    // it answers would otherwise wait for a user.
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(sentFields(server.lastRequest()), byName(fields));
    // A successful save closes the form with a deferred deletion. It has to be delivered before
    // the pointer can be seen to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

// The two buttons count differently. Saving needs at least one character that is not a blank;
// searching needs five characters with blanks included. So six blanks allow a search but no save,
// and " Тул " has 1 + 3 + 1 = 5 characters and allows both.
void AddressEditTest::buttonRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("searchEnabled");

    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blanks only") << "      " << false << true;
    QTest::newRow("four characters") << "Тула" << true << false;
    QTest::newRow("five with blanks") << " Тул " << true << true;
    QTest::newRow("five characters") << "Тула," << true << true;
}

void AddressEditTest::buttonRules()
{
    QFETCH(QString, address);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, searchEnabled);

    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    // Seven characters switch both buttons on first. The rows that expect a button to be off thus
    // prove that it is switched off again, and do not just see the state after the opening.
    edit(form.get(), "lineEdit_Address")->setText("г. Тула");
    edit(form.get(), "lineEdit_Address")->setText(address);
    QCOMPARE(findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled(), saveEnabled);
    QCOMPARE(findWidget<QToolButton>(form.get(), "toolButton_SearchFias")->isEnabled(), searchEnabled);
}

void AddressEditTest::saves_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QStringList>("ticked"); // the optional boxes ticked before the save
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("events");

    const QStringList all{"checkBox_PostIndex", "checkBox_Lat", "checkBox_Long", "checkBox_Note", "checkBox_Fias"};
    QTest::newRow("new, nothing optional")
        << newParameters() << QStringList()
        << QStringList{"CMD=Add_Address", "CompanyId=102", "Name=г. Тула, ул. Мира, д. 1", "TimeShift=180"}
        << QStringList{kAskAdd, kBusyAdd, "hide", kSaved + "\nПоследний идентификатор адреса: 1005"};
    // A ticked field is sent if something is left after trimming: " 300012 " goes out as "300012",
    // while the latitude of three blanks is left out although its box is ticked.
    QTest::newRow("new, every field ticked, blank ones left out")
        << newParameters() << all << QStringList{"CMD=Add_Address", "CompanyId=102",    "Name=г. Тула, ул. Мира, д. 1",
                                                 "TimeShift=180",   "PostIndex=300012", "CoordLong=37.6",
                                                 "Fias=f-12"}
        << QStringList{kAskAdd, kBusyAdd, "hide", kSaved + "\nПоследний идентификатор адреса: 1005"};
    // The box is set to organisation 102 here too, yet the request carries 101 from the opening
    // parameters. Of the optional fields only the note is ticked, so the other values of the row
    // are not sent.
    QTest::newRow("edit sends its parameters, not the box")
        << editParameters() << QStringList{"checkBox_Note"}
        << QStringList{"CMD=Upd_Address", "AddressId=1001",   "CompanyId=101", "Name=г. Тула, ул. Мира, д. 1",
                       "TimeShift=180",   "Note=Два подъезда"}
        << QStringList{kAskUpdate, kBusyUpdate, "hide", kSaved};
}

void AddressEditTest::saves()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, events);

    QPointer<QWidget> form(open(parameters));
    QVERIFY(form);
    // Sets all five boxes, which also unticks those that the edit mode ticked from the row.
    for (const char* name : {"checkBox_PostIndex", "checkBox_Lat", "checkBox_Long", "checkBox_Note", "checkBox_Fias"})
        check(form.data(), name)->setChecked(ticked.contains(QLatin1String(name)));
    if (parameters.contains("New")) {
        edit(form.data(), "lineEdit_PostIndex")->setText(" 300012 ");
        edit(form.data(), "lineEdit_Lat")->setText("   ");
        edit(form.data(), "lineEdit_Long")->setText("37.6");
        edit(form.data(), "lineEdit_Note")->setText("");
        edit(form.data(), "lineEdit_Fias")->setText("f-12");
    }
    edit(form.data(), "lineEdit_Address")->setText("  г. Тула, ул. Мира, д. 1 ");
    findWidget<QSpinBox>(form.data(), "spinBox_TimeShift")->setValue(180);
    auto* box = findWidget<QComboBox>(form.data(), "comboBox_Company");
    // A disabled box can still be changed from code. That lets the edit row show that the box has
    // no say in what is sent.
    box->setCurrentIndex(box->findData(kOtherCompany));
    // Forgets the opening's requests, so that exactly one request is left to count after the save.
    // The reply with the new id is installed again after it.
    server.reset();
    QVERIFY(server.installFixture("Add_Address", StandinServer::envelopeRule("OK", 0, {{"id", "1005"}})));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), events);
    // The form goes away after a successful save, so the message belongs to the main window and
    // not to the form.
    QCOMPARE(log.boxes().last().parent, host.window());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(sentFields(server.lastRequest()), byName(fields));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

// The address id 1005 in these fields comes from the reply to Add_Address, the count 10 from the
// test, and the type and start number from what the form offers by itself. The prefix is trimmed;
// one of blanks alone is not sent.
void AddressEditTest::addsObjects_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("objectFields");

    const QStringList head{"CMD=Add_Object", "AddressId=1005", "CompanyId=101",
                           "ObjType=3",      "ObjCount=10",    "StartNum=1"};
    QTest::newRow("with a prefix") << " кв. " << head + QStringList{"ObjPrefix=кв."};
    QTest::newRow("prefix emptied") << "  " << head;
}

void AddressEditTest::addsObjects()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, objectFields);

    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.data(), "lineEdit_Address")->setText("г. Тула, ул. Мира, д. 1");
    findWidget<QGroupBox>(form.data(), "groupBox_Obj")->setChecked(true);
    findWidget<QSpinBox>(form.data(), "spinBox_NewCount")->setValue(10);
    edit(form.data(), "lineEdit_NewPrefix")->setText(prefix);
    server.reset();
    QVERIFY(server.installFixture("Add_Address", StandinServer::envelopeRule("OK", 0, {{"id", "1005"}})));
    QVERIFY(server.installFixture("Add_Object", okRule()));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), (QStringList{kAskAdd, kBusyAdd, "hide", kSaved + "\nПоследний идентификатор адреса: 1005"}));
    // The address has to be added first, since the objects refer to its new id. Both steps share
    // one question, one busy text and one closing message.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Add_Address", "Add_Object"}));
    QCOMPARE(sentFields(server.lastRequest()), byName(objectFields));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

// The address is saved but its objects are refused. The editor must then go on as an editor of
// that address, so that a second save updates it and does not add it again.
void AddressEditTest::failedObjectsThenRetry()
{
    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.data(), "lineEdit_Address")->setText("г. Тула, ул. Мира, д. 1");
    auto* box = findWidget<QComboBox>(form.data(), "comboBox_Company");
    box->setCurrentIndex(box->findData(kOtherCompany));
    findWidget<QGroupBox>(form.data(), "groupBox_Obj")->setChecked(true);
    server.reset();
    // The id is 2^32 + 2. Kept in 32 bits it would turn into 2, so the message and the later
    // update prove that it is carried in full.
    QVERIFY(server.installFixture("Add_Address", StandinServer::envelopeRule("OK", 0, {{"id", "4294967298"}})));
    QVERIFY(server.installFixture("Add_Object", refusedRule("OK", 151)));
    QVERIFY(server.installFixture("Upd_Address", okRule()));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(),
             (QStringList{kAskAdd, kBusyAdd, "hide",
                          "Ошибка: Отказано сервером\nАдрес добавлен в БД (идентификатор 4294967298), объекты не "
                          "добавлены. Редактор переключен на изменение этого адреса."}));
    QCOMPARE(log.boxes().last().parent, static_cast<QWidget*>(nullptr));
    // Delivers a deletion that might be pending. Without this the next check would pass even if
    // the form were about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QVERIFY(findWidget<QGroupBox>(form.data(), "groupBox_Obj")->isHidden());
    QVERIFY(!box->isEnabled());
    QCOMPARE(edit(form.data(), "lineEdit_Address")->text(), QStringLiteral("г. Тула, ул. Мира, д. 1"));

    // Clears the recorded events; the answer to questions set above still holds for the second
    // save.
    log.clear();
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), (QStringList{kAskUpdate, kBusyUpdate, "hide", kSaved}));
    QCOMPARE(commandNames(server.requests()), (QStringList{"Add_Address", "Add_Object", "Upd_Address"}));
    // The update names organisation 102, the one the address was added with, and not the 101 of
    // the opening parameters. The objects group is hidden by now, and no second Add_Object is
    // sent.
    QCOMPARE(sentFields(server.lastRequest()), byName({"CMD=Upd_Address", "AddressId=4294967298", "CompanyId=102",
                                                       "Name=г. Тула, ул. Мира, д. 1", "TimeShift=180"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

void AddressEditTest::objectsWithoutNewId()
{
    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.data(), "lineEdit_Address")->setText("г. Тула, ул. Мира, д. 1");
    findWidget<QGroupBox>(form.data(), "groupBox_Obj")->setChecked(true);
    server.reset();
    // This reply reports success but holds no id.
    QVERIFY(server.installFixture("Add_Address", okRule()));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), (QStringList{kAskAdd, kBusyAdd, "hide",
                                        "Ошибка: Адрес добавлен, но сервер не вернул его идентификатор: объекты не "
                                        "добавлены."}));
    QCOMPARE(commandNames(server.requests()), QStringList{"Add_Address"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Unlike in failedObjectsThenRetry() the form closes: without an id there is no address it
    // could switch to, and saving again would add the address a second time.
    QVERIFY(!form);
}

void AddressEditTest::saveFailures_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("command"); // refused by the server; empty: nothing is sent
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("withParent");

    QTest::newRow("add refused") << newParameters() << int(kAdmin) << "г. Тула"
                                 << "Add_Address" << QStringList{kAskAdd, kBusyAdd, "hide", kRefused} << false;
    QTest::newRow("update refused") << editParameters() << int(kAdmin) << "г. Тула"
                                    << "Upd_Address" << QStringList{kAskUpdate, kBusyUpdate, "hide", kRefused} << false;
    // In this row and the next the editor itself finds the error, after the question and the busy
    // text but before anything is sent. This is also the one row whose box has the main window as
    // its parent.
    QTest::newRow("organisation without an id")
        << newParameters() << int(kNoOrganisations) << "г. Тула"
        << "" << QStringList{kAskAdd, kBusyAdd, "hide", "Ошибка: Организация указана неверно."} << true;
    QTest::newRow("blank address") << editParameters() << int(kAdmin) << "   "
                                   << "" << QStringList{kAskUpdate, kBusyUpdate, "hide", "Ошибка: Не указан адрес."}
                                   << false;
}

void AddressEditTest::saveFailures()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(int, accountType);
    QFETCH(QString, address);
    QFETCH(QString, command);
    QFETCH(QStringList, events);
    QFETCH(bool, withParent);

    QPointer<QWidget> form(openAs(parameters, quint16(accountType)));
    QVERIFY(form);
    edit(form.data(), "lineEdit_Address")->setText(address);
    server.reset();
    if (!command.isEmpty())
        QVERIFY(server.installFixture(command, refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // The save button is off for a blank address; the slot still refuses it.
    QVERIFY(QMetaObject::invokeMethod(form.data(), "on_pushButton_Save_clicked"));
    QCOMPARE(log.events(), events);
    QCOMPARE(log.boxes().last().parent, withParent ? host.window() : static_cast<QWidget*>(nullptr));
    QCOMPARE(commandNames(server.requests()), command.isEmpty() ? QStringList() : QStringList{command});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After a failure the form stays open with the text as it was typed, so that the user can
    // correct it and try again.
    QVERIFY(form);
    QCOMPARE(edit(form.data(), "lineEdit_Address")->text(), address);
    // The form is still alive here and no smart pointer owns it, so the test deletes it itself.
    delete form.data();
}

void AddressEditTest::declinedSaveSendsNothing()
{
    std::unique_ptr<QWidget> form(open(editParameters()));
    QVERIFY(form);
    server.reset();
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kNo);
    click(form.get(), "pushButton_Save");
    // The question is the sole event: a declined save does not even show the busy text.
    QCOMPARE(log.events(), QStringList{kAskUpdate});
    QVERIFY(server.requests().isEmpty());
}

void AddressEditTest::cancelCloses()
{
    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    server.reset();
    verifyCancelCloses(form);
}

// A dot is added to a word that matches an entry of the editor's list exactly, letter case
// included. Words are split at blanks, so in "Тула г, Мира ул" the word "г," with its comma stays
// as it is and "ул" becomes "ул.". Likewise "г." gets no second dot, and "гор" is not mistaken for
// "г".
void AddressEditTest::abbreviationDots_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("shown");

    QTest::newRow("listed words") << "г Москва, ул Тверская, д 1"
                                  << "г. Москва, ул. Тверская, д. 1";
    QTest::newRow("blanks squeezed") << "  г   Тула  "
                                     << "г. Тула";
    QTest::newRow("dot kept single") << "г. Тула, ул. Мира"
                                     << "г. Тула, ул. Мира";
    QTest::newRow("capitalised") << "Г Тула, Ул Мира"
                                 << "Г Тула, Ул Мира";
    QTest::newRow("word with a comma") << "Тула г, Мира ул"
                                       << "Тула г, Мира ул.";
    QTest::newRow("first and last of the list") << "аобл ш"
                                                << "аобл. ш.";
    QTest::newRow("not an abbreviation") << "гор Тула"
                                         << "гор Тула";
    QTest::newRow("empty") << ""
                           << "";
}

void AddressEditTest::abbreviationDots()
{
    QFETCH(QString, suggested);
    QFETCH(QString, shown);

    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    QString result;
    // The method is reached through the meta-object system, so it must stay invokable with this
    // name, one QString argument and a QString result. A changed signature makes the call return
    // false.
    QVERIFY(QMetaObject::invokeMethod(form.get(), "addAbbreviationDots", Q_RETURN_ARG(QString, result),
                                      Q_ARG(QString, suggested)));
    QCOMPARE(result, shown);
}

void AddressEditTest::suggestionRequest()
{
    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.get(), "lineEdit_Address")->setText(" Тула Ленина ");
    // The rule is named after the path of the service, "service/address_suggest", with the slash
    // turned into an underscore.
    QVERIFY(server.installFixture("service_address_suggest", suggestionsRule({})));
    UserLog log(host.sessionObject());
    click(form.get(), "toolButton_SearchFias");
    QMenu* menu = openedMenu();
    QVERIFY(menu);
    QVERIFY(closeMenu(menu));
    const QList<QJsonObject> requests = server.requests();
    QCOMPARE(requests.size(), 2); // the organisations, then the service
    const QJsonObject request = requests.last();
    QCOMPARE(request.value("script").toString(), QStringLiteral("service/address_suggest"));
    QCOMPARE(request.value("scheme").toString(), QStringLiteral("https"));
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(header(request, "Authorization"), "Token " + kKey);
    QCOMPARE(header(request, "Accept"), QStringLiteral("application/json"));
    QCOMPARE(header(request, "Content-Type"), QStringLiteral("application/json"));
    // The body is compared as text, so the compact form and the order of the keys count too. The
    // query keeps its outer blanks, unlike the address in a save, which is trimmed.
    QCOMPARE(request.value("body").toObject().value("text").toString(),
             QStringLiteral(R"({"count":20,"query":" Тула Ленина "})"));
    // A search shows no busy text and no box; its result is the menu alone.
    QVERIFY(log.events().isEmpty());
}

void AddressEditTest::suggestionReplies_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QStringList>("entries");

    // The entries keep the service's order and get their abbreviation dots. A suggestion without a
    // house code is listed as well. "обл," keeps its form because the comma is part of the word.
    QTest::newRow("several in order") << suggestionsRule({suggestion("г Тула, ул Мира, д 12", "f-12"),
                                                          suggestion("г Тула, ул Ленина, д 5", "f-5"),
                                                          suggestion("Тульская обл, г Алексин", QJsonValue::Null)})
                                      << QStringList{"г. Тула, ул. Мира, д. 12", "г. Тула, ул. Ленина, д. 5",
                                                     "Тульская обл, г. Алексин"};
    // A malformed element leaves an entry without text in its place, so that the entries after it
    // still match their suggestions by position.
    QTest::newRow("an element that is no object")
        << suggestionsRule({QStringLiteral("г Тула"), suggestion("г Тула", "f")}) << QStringList{"", "г. Тула"};
    QTest::newRow("none") << suggestionsRule({}) << QStringList{kNothingFound};
    // A reply without the list is treated like an empty list, not like a failed search.
    QTest::newRow("no suggestions key") << QJsonObject{{"reply", QJsonObject{{"found", 0}}}}
                                        << QStringList{kNothingFound};
    QTest::newRow("error status") << QJsonObject{{"status", 403}, {"reply", QJsonObject{{"message", "Forbidden"}}}}
                                  << QStringList{kSearchFailed};
    QTest::newRow("not json") << QJsonObject{{"raw", "<html>down</html>"}, {"contentType", "text/html"}}
                              << QStringList{kSearchFailed};
    // This is valid JSON, but an array at the top level has no "suggestions" to look up, so it
    // counts as a failure.
    QTest::newRow("json, not an object") << QJsonObject{{"reply", QJsonArray{1, 2}}} << QStringList{kSearchFailed};
    QTest::newRow("dropped connection") << QJsonObject{{"fault", "drop"}} << QStringList{kSearchFailed};
    // The server waits 1500 ms, three times the limit of 500 ms that the test sets on the form, so
    // the request runs out of time first.
    QTest::newRow("no answer in time") << QJsonObject{{"delay", 1500}, {"reply", QJsonObject{}}}
                                       << QStringList{kSearchFailed};
}

void AddressEditTest::suggestionReplies()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QStringList, entries);

    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    // setProperty() returns true just for a property the class declares. The check would therefore
    // also catch a renamed property, which would otherwise leave the form's own limit in force.
    QVERIFY(form->setProperty("suggestTimeout", 500));
    edit(form.get(), "lineEdit_Address")->setText("г. Тула");
    QVERIFY(server.installFixture("service_address_suggest", rule));
    UserLog log(host.sessionObject());
    click(form.get(), "toolButton_SearchFias");
    QMenu* menu = openedMenu();
    QVERIFY(menu);
    QCOMPARE(entryTexts(menu), entries);
    QVERIFY(closeMenu(menu));
    // The network layer may try a dropped request again: only the last one counts here.
    QCOMPARE(server.lastRequest().value("script").toString(), QStringLiteral("service/address_suggest"));
    QVERIFY(log.events().isEmpty()); // failures of the service are never boxes
}

// In all these cases the search must fail without a request. An http endpoint is refused although
// the server would answer there, because the key would travel unencrypted.
void AddressEditTest::suggestionsNotAsked_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");

    QTest::newRow("http endpoint") << "http" << kKey;
    QTest::newRow("no endpoint") << "" << kKey;
    QTest::newRow("no key") << "https"
                            << "";
}

void AddressEditTest::suggestionsNotAsked()
{
    QFETCH(QString, url);
    QFETCH(QString, key);

    // The url column holds a mark, not an address: "http" becomes the server's plain address,
    // "https" its encrypted one. The settings have to be replaced before the editor is opened.
    writeSettings(url == "http" ? server.url(QStringLiteral("service/address_suggest"))
                                : (url.isEmpty() ? QString() : suggestUrl()),
                  key);
    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.get(), "lineEdit_Address")->setText("г. Тула");
    // Removes the opening's request for the organisations, so that the list must be empty at the
    // end.
    server.reset();
    click(form.get(), "toolButton_SearchFias");
    QMenu* menu = openedMenu();
    QVERIFY(menu);
    QCOMPARE(entryTexts(menu), QStringList{kSearchFailed});
    QVERIFY(closeMenu(menu));
    QVERIFY(server.requests().isEmpty());
}

// A chosen suggestion replaces the address and the FIAS code. If it has no house code, the old
// code is cleared, since it belonged to the previous address. The entries for "nothing found" and
// "search failed" carry no suggestion: their text goes into the address field, but the row's code
// a1b2-1001 stays.
void AddressEditTest::choosingAnEntry_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<bool>("protectedKey");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("fias");

    QTest::newRow("with a house code") << suggestionsRule({suggestion("г Тула, ул Мира, д 12", "a1b2-1002")}) << false
                                       << "г. Тула, ул. Мира, д. 12"
                                       << "a1b2-1002";
    QTest::newRow("house code null") << suggestionsRule({suggestion("г Тула, ул Мира", QJsonValue::Null)}) << true
                                     << "г. Тула, ул. Мира"
                                     << "";
    QTest::newRow("no house code") << suggestionsRule({QJsonObject{{"value", "г Тула"}, {"data", QJsonObject()}}})
                                   << false << "г. Тула"
                                   << "";
    QTest::newRow("nothing found") << suggestionsRule({}) << false << kNothingFound << "a1b2-1001";
    QTest::newRow("search failed") << QJsonObject{{"status", 500}, {"raw", "down"}} << false << kSearchFailed
                                   << "a1b2-1001";
}

void AddressEditTest::choosingAnEntry()
{
    QFETCH(QJsonObject, rule);
    QFETCH(bool, protectedKey);
    QFETCH(QString, address);
    QFETCH(QString, fias);

    if (protectedKey) {
        // A key kept protected is read through the secret store.
        vexa::SecretStore secrets(host.session()->profilesDir());
        QString stored;
        QVERIFY2(secrets.protect(kKey, stored), qPrintable(secrets.lastError()));
        QVERIFY(vexa::SecretStore::isProtected(stored));
        // Replaces the clear key that init() wrote. This must happen before the editor is opened.
        writeSettings(suggestUrl(), stored);
    }
    // The edit mode is used because its row already has a FIAS code, so the test can see whether
    // choosing an entry changes, clears or keeps it.
    std::unique_ptr<QWidget> form(open(editParameters()));
    QVERIFY(form);
    edit(form.get(), "lineEdit_Address")->setText("Тула Мира");
    QVERIFY(server.installFixture("service_address_suggest", rule));
    click(form.get(), "toolButton_SearchFias");
    QMenu* menu = openedMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    QVERIFY(closeMenu(menu));
    // The request must carry the key in the clear, although the file holds just its protected
    // form.
    if (protectedKey)
        QCOMPARE(header(server.lastRequest(), "Authorization"), "Token " + kKey);
    QCOMPARE(edit(form.get(), "lineEdit_Address")->text(), address);
    QCOMPARE(edit(form.get(), "lineEdit_Fias")->text(), fias);
    // The code's box and field follow the code: ticked and enabled with a code, unticked and
    // disabled without one.
    QCOMPARE(check(form.get(), "checkBox_Fias")->isChecked(), !fias.isEmpty());
    QCOMPARE(edit(form.get(), "lineEdit_Fias")->isEnabled(), !fias.isEmpty());
}

void AddressEditTest::closedWhileAsking()
{
    QPointer<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.data(), "lineEdit_Address")->setText("г. Тула");
    // The answer takes 300 ms and the form is closed after 50 ms, so the closing falls into the
    // wait. The timer can fire because events are still handled while the click waits for the
    // service.
    QVERIFY(server.installFixture("service_address_suggest",
                                  QJsonObject{{"delay", 300}, {"reply", QJsonObject{{"suggestions", QJsonArray()}}}}));
    // The tab is closed while the service is still asked: no menu comes up for a gone editor.
    QTimer::singleShot(50, form.data(), &QWidget::close);
    click(form.data(), "toolButton_SearchFias");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The click has returned although its form was closed meanwhile. The form is now gone, and the
    // late answer has not opened a menu.
    QVERIFY(!form);
    QVERIFY(!openedMenu());
}

// init() leaves the key in the clear, and opening the editor is what replaces it. The test then
// reads the file again and checks that the stored text no longer contains the key but can be
// turned back into it.
void AddressEditTest::clearKeyStoredProtected()
{
    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    const QString fileName = host.session()->profileDir() + talvix::ProfileFiles::settingsFile;
    const QString stored = QSettings(fileName, QSettings::IniFormat).value(talvix::SettingsKeys::suggestKey).toString();
    QVERIFY(vexa::SecretStore::isProtected(stored));
    QVERIFY(!stored.contains(kKey));
    QString revealed;
    // The store works with the folder of all profiles, while the settings file lies in the folder
    // of the current one.
    QVERIFY(vexa::SecretStore(host.session()->profilesDir()).reveal(stored, revealed));
    QCOMPARE(revealed, kKey);
    // Neither the group nor others may read the file: masked with those two rights, nothing must
    // be left.
    QCOMPARE(QFile::permissions(fileName) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// A clear key that cannot be protected goes from the file, and nothing else changes there.
void AddressEditTest::unprotectedKeyLeavesTheFile()
{
    const QString fileName = host.session()->profileDir() + talvix::ProfileFiles::settingsFile;
    const QString keyFile = vexa::SecretStore(host.session()->profilesDir()).keyFilePath();
    // This object lives to the end of the test, so the key file is damaged both while the editor
    // opens and during the search.
    const talvix::test::DamagedSecretKey damaged(keyFile);
    QVERIFY(damaged.isDamaged());
    QMap<QString, QVariant> others = settingsValues(fileName);
    // remove() returns the number of entries removed, so this also proves that the key was in the
    // file before. What is left is the exact content the file must have after the opening.
    QVERIFY(others.remove(talvix::SettingsKeys::suggestKey));

    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Looks at the raw bytes, so that the key would also be found outside its own setting.
    QVERIFY(!file.readAll().contains(kKey.toUtf8()));
    QCOMPARE(settingsValues(fileName), others);
    // The box tells the user that the key was removed, and its second line gives the reason with
    // the path of the damaged file.
    const QString keyLoss = QStringLiteral("Ошибка: Ключ службы подсказок не удалось сохранить в защищённом "
                                           "виде, он удалён из файла настроек.\nФайл ключа \"%1\" повреждён.")
                                .arg(keyFile);
    const QStringList events = log.events();
    QVERIFY(events.contains(keyLoss));
    // Told once the opening's busy text has gone.
    QVERIFY(events.indexOf(keyLoss) > events.indexOf(QStringLiteral("hide")));

    // The key read this time still serves this editor.
    edit(form.get(), "lineEdit_Address")->setText("Тула Мира");
    QVERIFY(server.installFixture("service_address_suggest", suggestionsRule({})));
    click(form.get(), "toolButton_SearchFias");
    QMenu* menu = openedMenu();
    QVERIFY(menu);
    QVERIFY(closeMenu(menu));
    QCOMPARE(header(server.lastRequest(), "Authorization"), "Token " + kKey);
}

void AddressEditTest::ampersandShownAsItIs()
{
    std::unique_ptr<QWidget> form(open(newParameters()));
    QVERIFY(form);
    edit(form.get(), "lineEdit_Address")->setText("Тула Ленина");
    QVERIFY(server.installFixture("service_address_suggest",
                                  suggestionsRule({suggestion("г Тула, пр-кт Ленина & Мира, д 1", "f-1")})));
    click(form.get(), "toolButton_SearchFias");
    QMenu* menu = openedMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QAction* entry = menu->actions().first();
    const QString address = QStringLiteral("г. Тула, пр-кт Ленина & Мира, д. 1");
    // The entry must hold the ampersand doubled, so that the menu shows one. A single one would be
    // taken as a shortcut marker, which the next check rules out.
    QCOMPARE(shownText(entry->text()), address);
    QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
    entry->trigger();
    QVERIFY(closeMenu(menu));
    // The field gets the address itself with one "&", not the entry's text with two.
    QCOMPARE(edit(form.get(), "lineEdit_Address")->text(), address);
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below it because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(AddressEditTest)
#include "AddressEditTest.moc"
