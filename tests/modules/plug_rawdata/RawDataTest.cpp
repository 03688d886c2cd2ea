#include "testkit/AccessRuleChecks.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/ModuleInterface.h"
#include "metering/DeviceListFile.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using namespace talvix::test;

namespace {

// Session keys are this prefix plus the widget's object name, for example
// "Form_plug_rawdata_checkBox_File_2". Tests write such keys before opening the form and read them
// back to see what was saved.
const QString kStateKey = QStringLiteral("Form_plug_rawdata_");
const QString kBusy = QStringLiteral("busy: Запрос данных...");
const QString kSaved = QStringLiteral("Информация: Файл сохранен.");
const QString kBadFormat = QStringLiteral("Ошибка: Неверный формат данных.");
const QString kBinaryFile = QStringLiteral("tmp/data.bin");
const QString kToken = QStringLiteral("tok-rawdata");
// The day before this one is 29 February 2024, so stepping back from it crosses a month end in a
// leap year.
const QDate kFirstDay(2024, 3, 1);

// Only an Undefined count leaves the member out. A default-built QJsonValue is Null, not
// Undefined, so it goes in as "count": null, which tableFromReply relies on for a bad count.
QJsonObject day(const QString& date, const QJsonValue& count, const QJsonArray& dates = QJsonArray())
{
    QJsonObject object{{"date", date}, {"dates", dates}};
    if (!count.isUndefined())
        object.insert(QStringLiteral("count"), count);
    return object;
}

// The id is a QJsonValue, not an int, so that a test can pass numbers beyond 32 bits such as
// 9000000000123.
QJsonObject device(const QJsonValue& id, int type, const QString& ident, int version, const QString& manufacturer,
                   const QJsonArray& statistic)
{
    return QJsonObject{{"deviceId", id}, {"devType", type},       {"identNum", ident},
                       {"ver", version}, {"manId", manufacturer}, {"statistic", statistic}};
}

QJsonObject session(const QString& arcDate, const QString& recDate, const QString& rssi)
{
    return QJsonObject{{"arcDate", arcDate}, {"recDate", recDate}, {"rssi", rssi}};
}

// Returns the body of the first part named DATA. A part recorded as base64 is decoded back to its
// raw bytes, otherwise its text is taken as UTF-8; a request with no such part gives an empty
// array.
QByteArray dataBlock(const QJsonObject& request)
{
    for (const QJsonValue& part : request.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject object = part.toObject();
        if (object.value(QStringLiteral("name")).toString() != QLatin1String("DATA"))
            continue;
        if (object.contains(QStringLiteral("base64")))
            return QByteArray::fromBase64(object.value(QStringLiteral("base64")).toString().toLatin1());
        return object.value(QStringLiteral("text")).toString().toUtf8();
    }
    return QByteArray();
}

// Header names are compared without regard to case, as HTTP defines them. The first match wins,
// and an absent header gives a null string, which isEmpty() does not tell apart from an empty
// value.
QString header(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& header : request.value(QStringLiteral("headers")).toArray()) {
        if (header.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return header.toArray().at(1).toString();
    }
    return QString();
}

// An HTTP proxy adds a Via header to what it forwards, so its presence tells a request that came
// through the proxy from a direct one.
bool hasVia(const QJsonObject& request)
{
    return !header(request, QStringLiteral("Via")).isEmpty();
}

// A file that cannot be opened reads as "<missing>", so a comparison can tell "no file was
// written" from "an empty file was written".
QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly truncates, so an earlier file of the same name is replaced. A short write
// counts as failure.
bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots: initTestCase() once, then init() and cleanup() around each test
// function and around each row of its _data() function. Server, host and module therefore live
// through the whole run, and whatever a test changes in them has to be put back by init(). The
// helpers sit outside the slots section so that they are not run as tests.
class RawDataTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void restoresAndSavesInputs();
    void devicesSplitIntoRequests_data();
    void devicesSplitIntoRequests();
    void tableFromReply();
    void noDevices();
    void malformedReplies_data();
    void malformedReplies();
    void unreadableDevices();
    void detailsPane();
    void exportThroughModule();
    void deviceChoiceDialog();
    void watchTablePages_data();
    void watchTablePages();
    void watchTableFailures_data();
    void watchTableFailures();
    void binaryFile();
    void binaryFileOverHttpsAndProxy();
    void binaryFileFailures_data();
    void binaryFileFailures();
    void deleteBinaryFile();
    void textReport();

private:
    void open(const QVariantMap& values = QVariantMap());
    void setPeriod(const QDate& first, const QDate& last, QVariantMap* values) const;
    QString writeList(const QString& name, const QStringList& lines) const;
    QStringList refresh(const QJsonArray& replies);
    QList<QJsonObject> requestsOf(const QString& script) const;
    // Searches the form that is open now. open() destroys the previous form, so pointers obtained
    // here must be fetched again after each open().
    template <typename Widget> Widget* widget(const char* name) const
    {
        return findWidget<Widget>(form.get(), QLatin1String(name));
    }
    // Only builds a name inside the scratch folder and creates nothing, so tests also use it for
    // files meant to be missing.
    QString path(const char* name) const { return scratch->filePath(QLatin1String(name)); }

    // The process id in the name gives each running test process a server name of its own.
    StandinServer server{QStringLiteral("tst_plug_rawdata-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    // Members are destroyed in reverse order, so the host outlives the log and the form declared
    // below it, which are made from it.
    PluginHost host;
    // Set once by initTestCase() and never deleted here; the tests only borrow it.
    module::Interface* rawdata = nullptr;
    std::unique_ptr<UserLog> log;
    std::unique_ptr<QWidget> form;
    std::unique_ptr<QTemporaryDir> scratch;
};

// A failed check here makes Qt Test skip the test functions, so none of them has to test rawdata
// for null. The token is set only here and init() leaves it alone, which is why all tests can
// expect kToken.
void RawDataTest::initTestCase()
{
    QString why;
    rawdata = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_rawdata")), &why);
    QVERIFY2(rawdata, qPrintable(why));
    QVERIFY(StandinServer::trustTestCa());
    QVERIFY(host.transport()->setAuthToken(kToken));
}

void RawDataTest::init()
{
    // Request checks such as requests().isEmpty() count from this point, so the server must start
    // each test without the requests and rules of the one before.
    QVERIFY(server.reset());
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    // The session belongs to the long-lived host and the form saves its inputs there. Without this
    // clearing, a period or device list from one test would be restored into the form of the next.
    for (const char* name : {"dateTimeEdit_Start", "dateTimeEdit_End"})
        host.session()->setValue(kStateKey + QLatin1String(name), QVariant());
    for (int slot = 1; slot <= 6; ++slot) {
        host.session()->setValue(kStateKey + QStringLiteral("checkBox_File_%1").arg(slot), QVariant());
        host.session()->setValue(kStateKey + QStringLiteral("lineEdit_File_%1").arg(slot), QVariant());
    }
    // binaryFileOverHttpsAndProxy() switches the address and turns the proxy on; these two lines
    // bring back the plain direct connection for whichever test runs next.
    host.session()->setServerUrl(server.url(QString()));
    host.session()->setUseProxy(false);
    // Recorded export calls pile up on the host's object, and exportThroughModule() expects to
    // find exactly one.
    host.tableExportObject()->setProperty("calls", QVariant());
    log.reset(new UserLog(host.sessionObject()));
}

void RawDataTest::cleanup()
{
    // The form goes first, while the log made on the host's session object still exists, and the
    // scratch folder goes last, with the files written into it.
    form.reset();
    log.reset();
    scratch.reset();
}

// Takes the inputs by widget name without the session prefix. They are only added to the session,
// so a second open() in the same test keeps earlier values that it does not overwrite.
void RawDataTest::open(const QVariantMap& values)
{
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        host.session()->setValue(kStateKey + value.key(), value.value());
    // The form restores its inputs while it is being built, so the values must already be in the
    // session here. Clearing the log afterwards leaves out anything that opening itself reported.
    form.reset(host.openForm(rawdata, 1));
    QVERIFY(form);
    log->clear();
}

// Only fills the map; the period takes effect when the map is passed to open(). Both ends get the
// same time of day, so they differ by whole days.
void RawDataTest::setPeriod(const QDate& first, const QDate& last, QVariantMap* values) const
{
    values->insert(QStringLiteral("dateTimeEdit_Start"), QDateTime(first, QTime(10, 0), Qt::UTC));
    values->insert(QStringLiteral("dateTimeEdit_End"), QDateTime(last, QTime(10, 0), Qt::UTC));
}

// Writes the lines as UTF-8 with no newline after the last one and returns the full path, ready to
// be used as the value of a lineEdit_File input. Reusing a name replaces the file.
QString RawDataTest::writeList(const QString& name, const QStringList& lines) const
{
    const QString fileName = scratch->filePath(name);
    writeFile(fileName, lines.join(QLatin1Char('\n')).toUtf8());
    return fileName;
}

// Refreshes with the line device "WM 12345678 1 KAM" over the set period, answered by the
// replies in order.
QStringList RawDataTest::refresh(const QJsonArray& replies)
{
    // Each reply is marked "once", so it serves a single request and the next request gets the
    // next reply. The log is cleared just before the update, so the returned events belong to this
    // refresh alone; a faultless one returns exactly the busy text and "hide".
    QJsonArray rules;
    for (const QJsonValue& reply : replies) {
        QJsonObject rule = reply.toObject();
        rule.insert(QStringLiteral("once"), true);
        rules.append(rule);
    }
    server.installFixture(QStringLiteral("DevAnalyse"), rules);
    log->clear();
    FormDriver(form.get()).update();
    return log->events();
}

// Keeps the order in which the server lists its requests, which lets callers compare split data
// and page offsets by position.
QList<QJsonObject> RawDataTest::requestsOf(const QString& script) const
{
    QList<QJsonObject> found;
    for (const QJsonObject& request : server.requests()) {
        if (request.value(QStringLiteral("script")).toString() == script)
            found.append(request);
    }
    return found;
}

void RawDataTest::moduleAnswers()
{
    QCOMPARE(rawdata->name(), QStringLiteral("plug_rawdata"));
    QCOMPARE(rawdata->title(), QStringLiteral("Анализ сеансов связи"));
    QCOMPARE(rawdata->group(), QStringLiteral("Администратор"));
    QCOMPARE(rawdata->icon(), QStringLiteral("administrative-tools"));
    talvix::test::verifyAllowedTo(rawdata, {1, 4, 129}, {0, 130, 131});
    // The value 1 heads the first list above, yet it must be refused when the second argument is
    // false.
    QVERIFY(!rawdata->isAllowed(1, false));
}

// The inputs come back as saved; the period's ends drag each other along and every change
// is saved and asks for a refresh.
void RawDataTest::restoresAndSavesInputs()
{
    // Slots 2 and 6 are filled and the others left unset, so that slot 1 below shows the unticked
    // default.
    QVariantMap values{{"checkBox_File_2", true},
                       {"lineEdit_File_2", "/lists/b.zrv"},
                       {"checkBox_File_6", true},
                       {"lineEdit_File_6", "WM 12345678"}};
    setPeriod(kFirstDay, kFirstDay.addDays(2), &values);
    open(values);
    QVERIFY(widget<QCheckBox>("checkBox_File_2")->isChecked());
    QVERIFY(!widget<QCheckBox>("checkBox_File_1")->isChecked());
    QCOMPARE(widget<QLineEdit>("lineEdit_File_2")->text(), QStringLiteral("/lists/b.zrv"));
    QCOMPARE(widget<QLineEdit>("lineEdit_File_6")->text(), QStringLiteral("WM 12345678"));
    QCOMPARE(widget<QDateTimeEdit>("dateTimeEdit_End")->date(), kFirstDay.addDays(2));
    // No table has been fetched yet, so there is nothing to export.
    QVERIFY(!widget<QToolButton>("toolButton_ActExcel")->isEnabled());
    QVERIFY(widget<QToolButton>("toolButton_ActTextShort")->isHidden());

    auto* start = widget<QDateTimeEdit>("dateTimeEdit_Start");
    auto* end = widget<QDateTimeEdit>("dateTimeEdit_End");
    // The period was 1 to 3 March. A start of 6 March lies past the end and pulls the end to 6
    // March; an end of 29 February then lies before the start and pulls the start back with it.
    start->setDateTime(QDateTime(kFirstDay.addDays(5), QTime(10, 0), Qt::UTC));
    QCOMPARE(end->date(), kFirstDay.addDays(5));
    end->setDateTime(QDateTime(kFirstDay.addDays(-1), QTime(10, 0), Qt::UTC));
    QCOMPARE(start->date(), kFirstDay.addDays(-1));
    // Only the end was set by hand, but the start that followed it must be saved as well,
    // otherwise the next form would open with an end before its start.
    QCOMPARE(host.session()->value(kStateKey + "dateTimeEdit_End", QVariant()).toDateTime().date(),
             kFirstDay.addDays(-1));
    QCOMPARE(host.session()->value(kStateKey + "dateTimeEdit_Start", QVariant()).toDateTime().date(),
             kFirstDay.addDays(-1));

    widget<QCheckBox>("checkBox_File_3")->setChecked(true);
    QCOMPARE(host.session()->value(kStateKey + "checkBox_File_3", false).toBool(), true);
    QVERIFY(FormDriver(form.get()).type(QStringLiteral("lineEdit_File_6"), QStringLiteral("WM 87654321")));
    // QLineEdit sends editingFinished on Return or on losing focus, neither of which is a matter
    // of text alone, so the test emits the signal itself.
    emit widget<QLineEdit>("lineEdit_File_6")->editingFinished();
    QCOMPARE(host.session()->value(kStateKey + "lineEdit_File_6", QString()).toString(), QStringLiteral("WM 87654321"));
    QCOMPARE(FormDriver(form.get()).countText(), QStringLiteral("<--  Обновите таблицу"));

    // A list file chosen through the dialog goes into its slot and is kept.
    log->answerFilesWith(QStringLiteral("/lists/new.zrv"));
    // The dialog opens and is answered within click(), so the answer has to be set beforehand and
    // the results can be checked straight after.
    widget<QToolButton>("toolButton_File_4")->click();
    QCOMPARE(log->fileDialogs().last().caption, QStringLiteral("Открыть файл со списком устройств"));
    QCOMPARE(log->fileDialogs().last().filter, QStringLiteral("Файлы списков устройств ZRV (*.zrv);;Все файлы (*)"));
    QCOMPARE(widget<QLineEdit>("lineEdit_File_4")->text(), QStringLiteral("/lists/new.zrv"));
    QCOMPARE(host.session()->value(kStateKey + "lineEdit_File_4", QString()).toString(),
             QStringLiteral("/lists/new.zrv"));
}

void RawDataTest::devicesSplitIntoRequests_data()
{
    // The rows sit on both sides of each change in piece size: 3 and 4 days, then 8 and 9. For the
    // 41 devices up to 3 days gives 40 + 1, 4 to 8 days 25 + 16, and 9 days 15 + 15 + 11.
    QTest::addColumn<int>("days");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("2 days") << 2 << QList<int>{40, 1};
    QTest::newRow("3 days") << 3 << QList<int>{40, 1};
    QTest::newRow("4 days") << 4 << QList<int>{25, 16};
    QTest::newRow("8 days") << 8 << QList<int>{25, 16};
    QTest::newRow("9 days") << 9 << QList<int>{15, 15, 11};
}

// 40 devices of a file and one typed line go out in pieces of the period's size, each the
// devices' 8-byte records in the order gathered.
void RawDataTest::devicesSplitIntoRequests()
{
    QFETCH(int, days);
    QFETCH(QList<int>, sizes);

    QStringList lines;
    for (int number = 0; number < 40; ++number)
        lines << QStringLiteral("WM %1 1 KAM").arg(10000000 + number);
    // Slot 2 has a readable file but is not ticked, so its device must not be sent. Slot 3 is
    // ticked but its file does not exist, which must add nothing and raise no message. That leaves
    // 40 devices from slot 1 and one from slot 6.
    QVariantMap values{{"checkBox_File_1", true},  {"lineEdit_File_1", writeList("a.zrv", lines)},
                       {"checkBox_File_2", false}, {"lineEdit_File_2", writeList("b.zrv", {"WM 99999999"})},
                       {"checkBox_File_3", true},  {"lineEdit_File_3", path("missing.zrv")},
                       {"checkBox_File_6", true},  {"lineEdit_File_6", "HM 20012001 2 ZRI"}};
    // Both ends belong to the period, hence days - 1: two days run from 1 to 2 March.
    setPeriod(kFirstDay, kFirstDay.addDays(days - 1), &values);
    open(values);
    // The shared reader's records, which its own test checks byte by byte.
    QByteArray expected;
    // Both reads append to the same array, the file first and the typed line second, which is the
    // order the form has to send them in. The result is 41 records of 8 bytes, 328 in all.
    QVERIFY(talvix::DeviceListFile(path("a.zrv")).readRecords(&expected));
    QVERIFY(talvix::DeviceListFile(writeList("line.zrv", {"HM 20012001 2 ZRI"})).readRecords(&expected));
    QCOMPARE(expected.size(), 41 * 8);

    QJsonArray replies;
    // One empty table per expected request, because each reply is used up by a single request.
    for (int size : sizes) {
        Q_UNUSED(size);
        replies.append(tableRule({}));
    }
    QCOMPARE(refresh(replies), (QStringList{kBusy, "hide"}));

    const QList<QJsonObject> requests = requestsOf(QStringLiteral("admin.cgi"));
    QCOMPARE(requests.size(), sizes.size());
    QByteArray sent;
    for (int index = 0; index < requests.size(); ++index) {
        const QMap<QString, QString> fields = fieldMap(requests.at(index));
        QCOMPARE(fields.value("CMD"), QStringLiteral("DevAnalyse"));
        QCOMPARE(fields.value("StartDate"), QStringLiteral("2024-03-01"));
        QCOMPARE(fields.value("EndDate"), kFirstDay.addDays(days - 1).toString(Qt::ISODate));
        QCOMPARE(fields.value("Auth"), kToken);
        const QByteArray block = dataBlock(requests.at(index));
        QCOMPARE(block.size(), sizes.at(index) * 8);
        sent += block;
    }
    // Comparing the joined blocks shows that no device is lost, repeated or moved where one piece
    // ends and the next begins.
    QCOMPARE(sent.toHex(), expected.toHex());
    // The two extra columns are the database identifier and the device text; each day of the
    // period adds one more.
    QCOMPARE(widget<QTableWidget>("tableWidget_Result")->columnCount(), days + 2);
}

// The cells: identifiers, device texts, counts in their colours, records attached; entries
// for other days and bad counts leave the table as it is.
void RawDataTest::tableFromReply()
{
    QVariantMap values{{"checkBox_File_6", true}, {"lineEdit_File_6", "WM 12345678"}};
    setPeriod(kFirstDay, kFirstDay.addDays(5), &values);
    open(values);
    const QJsonArray records{session("2024-03-01 10:00:00", "2024-03-01 10:00:05", "-70"),
                             session("2024-03-01 11:00:00", "2024-03-01 11:00:09", "-72")};
    // The period ends on 6 March, so the entry for 7 March has no column and is passed over, as is
    // the bare 7, which is not an object. The count -1 leaves its cell empty, while 0 is a valid
    // count and is shown.
    const QJsonArray first{
        day("2024-03-01", 18, records), day("2024-03-02", 19), day("2024-03-03", 23), day("2024-03-04", 24),
        day("2024-03-05", 0, records),  day("2024-03-06", -1), day("2024-03-07", 5),  QJsonValue(7)};
    // A null count and a fractional one are both bad, so the second device's day cells stay empty
    // without an error message.
    const QJsonArray second{day("2024-03-01", QJsonValue()), day("2024-03-02", 2.5)};
    QCOMPARE(refresh({tableRule({device(9000000000123LL, 7, "12345678", 1, "KAM", first),
                                 device(0, 255, "87654321", 255, "ABC", second)})}),
             (QStringList{kBusy, "hide"}));

    auto* table = widget<QTableWidget>("tableWidget_Result");
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Идентификатор\nв БД"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Устройство"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("2024-03-01\nКол-во"));
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("2024-03-06\nКол-во"));
    FormDriver driver(form.get());
    // The long identifier must appear with all its digits. In the second row the identifier 0
    // shows as empty, type 255 gives no prefix, and version 255 leaves an empty place, hence the
    // two spaces in "87654321  ABC".
    QCOMPARE(driver.rowTexts(0), (QStringList{"9000000000123", "WM 12345678 1 KAM", "18", "19", "23", "24", "0", ""}));
    QCOMPARE(driver.rowTexts(1), (QStringList{"", "87654321  ABC", "", "", "", "", "", ""}));
    QCOMPARE(driver.countText(), QStringLiteral("Всего устройств: 2"));
    QVERIFY(widget<QToolButton>("toolButton_ActExcel")->isEnabled());

    // Columns 2 to 4 hold 18, 19 and 23, column 5 holds 24 and column 6 holds 0. So the darker red
    // 0x33 starts between 18 and 19, and from 24 on the text keeps its default colour; 0 is
    // coloured like 18.
    const QColor colours[] = {QColor(0x80, 0, 0), QColor(0x33, 0, 0), QColor(0x33, 0, 0)};
    for (int column = 2; column < 5; ++column)
        QCOMPARE(table->item(0, column)->foreground().color(), colours[column - 2]);
    QCOMPARE(table->item(0, 5)->foreground().style(), Qt::NoBrush);
    QCOMPARE(table->item(0, 6)->foreground().color(), QColor(0x80, 0, 0));
    // The day's records travel with the cell under Qt::UserRole, where the details and the report
    // can find them. A cell with count 0 gets none, even though this reply carried records for it.
    QCOMPARE(table->item(0, 2)->data(Qt::UserRole).toJsonArray(), records);
    QVERIFY(!table->item(0, 6)->data(Qt::UserRole).isValid());

    QCOMPARE(table->item(0, 0)->background().color(), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(table->item(0, 1)->background().color(), QColor(0xEE, 0xE4, 0xBC));
    QCOMPARE(table->item(1, 3)->background().color(), QColor(0xF0, 0xF0, 0xF0));
    QCOMPARE(table->item(1, 1)->background().color(), QColor(0xFF, 0xF6, 0xD1));
    // Without Qt::ItemIsEditable a cell can be selected but not changed by the user.
    QCOMPARE(table->item(1, 2)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(table->item(0, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

// Nothing chosen: the headers only, no request, and no export.
void RawDataTest::noDevices()
{
    // A ticked slot whose file is missing and a ticked but empty device field both count as no
    // device and stay silent, so the events hold no error.
    QVariantMap values{{"checkBox_File_1", true},
                       {"lineEdit_File_1", path("missing.zrv")},
                       {"checkBox_File_6", true},
                       {"lineEdit_File_6", ""}};
    setPeriod(kFirstDay, kFirstDay, &values);
    open(values);
    QCOMPARE(refresh({}), (QStringList{kBusy, "hide"}));
    QVERIFY(server.requests().isEmpty());
    // Two fixed columns and one for the single day: the header is built from the period even when
    // no device is asked for.
    QCOMPARE(widget<QTableWidget>("tableWidget_Result")->columnCount(), 3);
    QCOMPARE(widget<QTableWidget>("tableWidget_Result")->rowCount(), 0);
    QCOMPARE(FormDriver(form.get()).countText(), QStringLiteral("Всего устройств: 0"));
    QVERIFY(!widget<QToolButton>("toolButton_ActExcel")->isEnabled());
}

void RawDataTest::malformedReplies_data()
{
    QTest::addColumn<QJsonArray>("replies");
    QTest::addColumn<QString>("message");
    // The number of rows left standing depends on where the fault is found. An element that is not
    // an object adds no row, so one good device gives 1. A device with a missing or wrong
    // "statistic" already has its row when the fault shows, so one good device and one bad one
    // give 2.
    QTest::addColumn<int>("rows");
    const QJsonObject good = device(1, 7, "12345678", 1, "KAM", {});
    QJsonObject withoutStatistic = good;
    withoutStatistic.remove(QStringLiteral("statistic"));
    QTest::newRow("element not an object") << QJsonArray{tableRule({good, 5})} << kBadFormat << 1;
    QTest::newRow("without statistic") << QJsonArray{tableRule({good, withoutStatistic})} << kBadFormat << 2;
    QTest::newRow("statistic not an array")
        << QJsonArray{tableRule({QJsonObject{{"deviceId", 1}, {"statistic", "x"}}})} << kBadFormat << 1;
    QTest::newRow("refused") << QJsonArray{refusedRule(QStringLiteral("TABLE"))} << "Ошибка: Отказано сервером" << 0;
    // The rows of the first request stay when the second one fails.
    QTest::newRow("second request fails")
        << QJsonArray{tableRule({good}), refusedRule(QStringLiteral("TABLE"))} << "Ошибка: Отказано сервером" << 1;
}

// The refresh stops at the first fault with its message, shown after the busy text has
// gone; the rows added before it stay.
void RawDataTest::malformedReplies()
{
    QFETCH(QJsonArray, replies);
    QFETCH(QString, message);
    QFETCH(int, rows);

    // 41 devices over one day make two requests, 40 and 1, which the row with a failing second
    // request needs.
    QStringList lines;
    for (int number = 0; number < 41; ++number)
        lines << QStringLiteral("WM %1").arg(10000000 + number);
    QVariantMap values{{"checkBox_File_1", true}, {"lineEdit_File_1", writeList("a.zrv", lines)}};
    setPeriod(kFirstDay, kFirstDay, &values);
    open(values);
    QCOMPARE(refresh(replies), (QStringList{kBusy, "hide", message}));
    QCOMPARE(widget<QTableWidget>("tableWidget_Result")->rowCount(), rows);
    // Export stays off after a failed refresh even when some rows remain, so a partial table
    // cannot be exported.
    QVERIFY(!widget<QToolButton>("toolButton_ActExcel")->isEnabled());
}

// An unreadable typed line and the unreadable lines of a file are each told once, before
// the busy text comes; the readable devices are still asked for.
void RawDataTest::unreadableDevices()
{
    // The file mixes two readable lines with blank and unreadable ones. However many lines are
    // bad, the file gets one message; the typed line, a single word, gets its own after it.
    const QString list = writeList("a.zrv", {"WM 12345678", "12345678", "", "   ", "nothing here", "GM 23456789"});
    QVariantMap values{{"checkBox_File_1", true},
                       {"lineEdit_File_1", list},
                       {"checkBox_File_6", true},
                       {"lineEdit_File_6", "onlyoneword"}};
    setPeriod(kFirstDay, kFirstDay, &values);
    open(values);
    QCOMPARE(refresh({tableRule({})}),
             (QStringList{"Ошибка: Не удалось прочитать некоторые строки из файла\n" + list,
                          "Ошибка: Не удалось прочитать параметры устройства из строки:\nonlyoneword", kBusy, "hide"}));
    const QList<QJsonObject> requests = requestsOf(QStringLiteral("admin.cgi"));
    QCOMPARE(requests.size(), 1);
    // Two records of 8 bytes, for WM 12345678 and GM 23456789. The number's digit pairs run from
    // last to first, so 12345678 becomes 78 56 34 12 after the leading type byte, and the rest is
    // ff because these lines give nothing after the number.
    QCOMPARE(dataBlock(requests.first()).toHex(), QByteArray("0778563412ffffff0389674523ffffff"));
}

// The details of the current cell: the device in bold (escaped), the count and the
// records; in a one-day table every cell of a row shows that day.
void RawDataTest::detailsPane()
{
    QVariantMap values{{"checkBox_File_6", true}, {"lineEdit_File_6", "WM 12345678"}};
    setPeriod(kFirstDay, kFirstDay, &values);
    open(values);
    // Markup is placed in a record's date here and in the device number below. The pane shows rich
    // text, so unless it is escaped the tags would vanish from toPlainText() and the text would no
    // longer match.
    const QJsonArray records{session("2024-03-01 10:00:00", "<i>soon</i>", "-70")};
    QVERIFY(refresh({tableRule({device(1, 7, "<b>1234</b>", 1, "KAM", {day("2024-03-01", 1, records)})})}).size() == 2);
    auto* table = widget<QTableWidget>("tableWidget_Result");
    auto* pane = widget<QTextBrowser>("textBrowser");
    // Column 0 is the identifier, not a day, yet the one-day table must show that day's count and
    // records here.
    table->setCurrentCell(0, 0);
    const QString details = pane->toPlainText();
    for (const char* text : {"WM <b>1234</b> 1 KAM", "Количество записей: 1", "Дата показаний", "Дата записи в БД",
                             "RSSI", "2024-03-01 10:00:00", "<i>soon</i>", "-70"})
        QVERIFY2(details.contains(QString::fromUtf8(text)), qPrintable(details));
    // Setting the current cell to -1, -1 leaves the table with no current cell, which must empty
    // the pane.
    table->setCurrentCell(-1, -1);
    QVERIFY(pane->toPlainText().isEmpty());

    setPeriod(kFirstDay, kFirstDay.addDays(1), &values);
    // The new form replaces the old one, so the table and pane pointers above are no longer valid
    // and the widgets are looked up again. With two days, the device column (1) and the day
    // without statistics (3) show only the device line.
    open(values);
    QVERIFY(refresh({tableRule({device(1, 7, "1234", 1, "KAM", {day("2024-03-01", 1, records)})})}).size() == 2);
    widget<QTableWidget>("tableWidget_Result")->setCurrentCell(0, 1);
    QCOMPARE(widget<QTextBrowser>("textBrowser")->toPlainText(), QStringLiteral("WM 1234 1 KAM"));
    widget<QTableWidget>("tableWidget_Result")->setCurrentCell(0, 3);
    QCOMPARE(widget<QTextBrowser>("textBrowser")->toPlainText(), QStringLiteral("WM 1234 1 KAM"));
}

// The table goes to the export module with an empty title and header.
void RawDataTest::exportThroughModule()
{
    QVariantMap values{{"checkBox_File_6", true}, {"lineEdit_File_6", "WM 12345678"}};
    setPeriod(kFirstDay, kFirstDay, &values);
    open(values);
    refresh({tableRule({device(5, 7, "12345678", 1, "KAM", {day("2024-03-01", 3)})})});
    host.tableExportObject()->setProperty("answerFile", QString());
    QVERIFY(FormDriver(form.get()).exportTable());
    // init() cleared this list, so its one entry is the export made just above.
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value("title").toString(), QString());
    QCOMPARE(call.value("header").toString(), QString());
    QCOMPARE(call.value("rows").toInt(), 1);
}

// The dialog lists the file's lines; the chosen one fills the device field, and one that
// the field cannot hold whole is refused.
void RawDataTest::deviceChoiceDialog()
{
    // Three lines give two items: the surrounding spaces are trimmed and the empty line is
    // dropped.
    const QString list = writeList("a.zrv", {"  WM 12345678 1 KAM  ", "", "WM 12345678 1 KAM long serial text"});
    open();
    int row = 0;
    QStringList shown;
    // The function runs while the dialog is open. It holds row and shown by reference, so changing
    // row later selects another line for the next dialog, and each further run adds its lines to
    // shown. The double click is sent by signal, and the result returned is the one the dialog
    // then set for itself.
    log->setDialogAnswer([&](QDialog* dialog) {
        auto* items = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
        for (int index = 0; index < items->count(); ++index)
            shown << items->item(index)->text();
        items->setCurrentRow(row);
        emit items->itemDoubleClicked(items->currentItem());
        return dialog->result();
    });
    log->answerFilesWith(list);
    widget<QToolButton>("toolButton_File_6")->click();
    QCOMPARE(shown, (QStringList{"WM 12345678 1 KAM", "WM 12345678 1 KAM long serial text"}));
    QCOMPARE(log->events(), (QStringList{"file: Открыть файл со списком устройств", "dialog: Выбор прибора"}));
    QCOMPARE(widget<QLineEdit>("lineEdit_File_6")->text(), QStringLiteral("WM 12345678 1 KAM"));
    QCOMPARE(host.session()->value(kStateKey + "lineEdit_File_6", QString()).toString(),
             QStringLiteral("WM 12345678 1 KAM"));

    row = 1;
    // clear() drops the recorded events but keeps the answers, so the second click gets the same
    // file and the same dialog function, now with row 1.
    log->clear();
    widget<QToolButton>("toolButton_File_6")->click();
    // The first choice has 17 characters and fits; this one has 34 and does not. It must be
    // refused whole, not cut short, since a shortened line could name a different device, and the
    // field keeps the earlier text.
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")),
             QStringList{"Ошибка: Строка слишком длинная для поля прибора:\nWM 12345678 1 KAM long serial text"});
    QCOMPARE(widget<QLineEdit>("lineEdit_File_6")->text(), QStringLiteral("WM 12345678 1 KAM"));
}

void RawDataTest::watchTablePages_data()
{
    // A page of 10000 values is a full one. Anything shorter ends the download, so 3 values need
    // one request, while exactly 10000 need a second one that comes back empty. The offset counts
    // the values already received.
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QList<int>>("offsets");
    QTest::newRow("one short page") << QList<int>{3} << QList<int>{0};
    QTest::newRow("full page, then none") << QList<int>{10000, 0} << QList<int>{0, 10000};
    QTest::newRow("25000 values") << QList<int>{10000, 10000, 5000} << QList<int>{0, 10000, 20000};
}

// Page after page at growing offsets into one file; every value its low 8 bits.
void RawDataTest::watchTablePages()
{
    QFETCH(QList<int>, pages);
    QFETCH(QList<int>, offsets);

    QJsonArray rules;
    QByteArray expected;
    // Starting below zero and stepping by 7 covers negative values and those above 255: -3 is
    // stored as fd, then come 04 and 0b, and the 38th value, 256, wraps to 00. The value runs on
    // from page to page, so pages written in the wrong order would show.
    int value = -3;
    for (int size : pages) {
        QJsonArray data;
        for (int index = 0; index < size; ++index, value += 7) {
            data.append(value);
            expected.append(char(value & 0xFF));
        }
        QJsonObject rule = tableRule(data);
        rule.insert(QStringLiteral("once"), true);
        rules.append(rule);
    }
    QVERIFY(server.installFixture(QStringLiteral("WatchAnalyse"), rules));
    open();
    log->answerFilesWith(path("watch.dat"));
    widget<QToolButton>("toolButton_WatchTable")->click();
    QCOMPARE(log->events(), (QStringList{"file: Сохранить файл", "busy: Получение данных...", "hide", kSaved}));
    QCOMPARE(log->fileDialogs().first().filter, QStringLiteral("Файл данных DAT (*.dat);;Все файлы (*)"));
    // The offsets are gathered from all the requests, so an extra or missing page shows up as well
    // as a wrong offset.
    QList<int> sent;
    for (const QJsonObject& request : requestsOf(QStringLiteral("admin.cgi"))) {
        QCOMPARE(fieldMap(request).value("CMD"), QStringLiteral("WatchAnalyse"));
        sent << fieldMap(request).value("Offset").toInt();
    }
    QCOMPARE(sent, offsets);
    QCOMPARE(fileBytes(path("watch.dat")), expected);
}

void RawDataTest::watchTableFailures_data()
{
    QTest::addColumn<bool>("firstPageArrives");
    QTest::newRow("first page") << false;
    QTest::newRow("later page") << true;
}

// A failure leaves no partial file and an earlier file of that name as it was.
void RawDataTest::watchTableFailures()
{
    QFETCH(bool, firstPageArrives);

    // The page must hold exactly 10000 values: a shorter one would end the download as a success
    // and the refusal would never be reached.
    QJsonArray full;
    for (int index = 0; index < 10000; ++index)
        full.append(1);
    QJsonObject page = tableRule(full);
    page.insert(QStringLiteral("once"), true);
    // The refusal is not marked "once", so it answers whatever comes after the full page, or the
    // very first request when that page is left out.
    QJsonArray rules{refusedRule(QStringLiteral("TABLE"))};
    if (firstPageArrives)
        rules.prepend(page);
    QVERIFY(server.installFixture(QStringLiteral("WatchAnalyse"), rules));
    open();
    // The same failure is run against a name that already has a file and one that does not.
    for (const char* name : {"old.dat", "new.dat"}) {
        const bool old = QLatin1String(name) == QLatin1String("old.dat");
        if (old)
            QVERIFY(writeFile(path(name), "earlier"));
        log->clear();
        log->answerFilesWith(path(name));
        widget<QToolButton>("toolButton_WatchTable")->click();
        QCOMPARE(log->events(), (QStringList{"file: Сохранить файл", "busy: Получение данных...", "hide",
                                             "Ошибка: Отказано сервером"}));
        QCOMPARE(fileBytes(path(name)), old ? QByteArray("earlier") : QByteArray("<missing>"));
        // The full page was used up by this pass, so the rules are installed again for the next
        // name.
        QVERIFY(server.installFixture(QStringLiteral("WatchAnalyse"), rules));
    }
    // Listing the whole folder also catches a leftover temporary file under some other name.
    QCOMPARE(QDir(scratch->path()).entryList(QDir::Files), QStringList{"old.dat"});

    // A file that cannot be written is told before anything is asked.
    server.reset();
    log->clear();
    // The folder no/such was never made in the scratch folder, so opening the file fails. The
    // server was reset just before, so an empty request list proves that the file is tried first.
    log->answerFilesWith(path("no/such/folder.dat"));
    widget<QToolButton>("toolButton_WatchTable")->click();
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")),
             QStringList{"Ошибка: Не удалось открыть файл\n" + path("no/such/folder.dat")});
    QVERIFY(server.requests().isEmpty());
}

// The server's file byte for byte, fetched with the session's token.
void RawDataTest::binaryFile()
{
    // The bytes include a zero, ff and both line-end characters, which would be cut or changed if
    // the data were handled as text anywhere on the way.
    const QByteArray bytes = QByteArray::fromHex("00ff10203040fe0a0d");
    // The server's own folder name is taken from its address: section('~', 1) keeps what follows
    // the tilde and section('/', 0, 0) stops at the next slash, so an address ending in "/~abc/x"
    // gives "abc" and the file goes to "~abc/tmp/data.bin".
    const QString served = StandinServer::downloadDir() + "/~"
                           + server.url(QString()).section('~', 1).section('/', 0, 0) + "/" + kBinaryFile;
    QVERIFY(QDir().mkpath(QFileInfo(served).path()));
    QVERIFY(writeFile(served, bytes));
    open();
    log->answerFilesWith(path("data.bin"));
    widget<QPushButton>("pushButton_BinFile")->click();
    QCOMPARE(log->events(), (QStringList{"file: Сохранить файл", "busy: Получение данных...", "hide", kSaved}));
    QCOMPARE(log->fileDialogs().first().filter, QStringLiteral("Бинарный файл bin (*.bin);;Все файлы (*)"));
    QCOMPARE(fileBytes(path("data.bin")), bytes);
    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value("script").toString(), kBinaryFile);
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(header(request, QStringLiteral("Auth")), kToken);
    // The token travels in the Auth header, so the query must stay empty and the address carries
    // no token.
    QVERIFY(request.value("query").toArray().isEmpty());
    QVERIFY(!hasVia(request));
    // The served file lies in the server's download folder, which cleanup() does not clear.
    QFile::remove(served);
}

// Over HTTPS with the test CA and through the profile's HTTP proxy.
void RawDataTest::binaryFileOverHttpsAndProxy()
{
    // The value is 0 both when the variable is unset and when it is not a number. The test then
    // fails instead of being skipped, so a run without the proxy does not pass unnoticed.
    const quint16 proxyPort = qEnvironmentVariableIntValue("TALVIX_HTTP_PROXY_PORT");
    if (proxyPort == 0)
        QFAIL("TALVIX_HTTP_PROXY_PORT is not set");
    QVERIFY(server.installFixture(kBinaryFile,
                                  QJsonObject{{"raw", "секрет"}, {"contentType", "application/octet-stream"}}));
    open();
    // The address is changed after the form was opened, so this also shows that the download uses
    // the address in force at the click, not the one from when the form was built. The proxy
    // settings below are changed in the same way.
    host.session()->setServerUrl(server.httpsUrl(QString()));
    log->answerFilesWith(path("tls.bin"));
    widget<QPushButton>("pushButton_BinFile")->click();
    QCOMPARE(log->events().last(), kSaved);
    QCOMPARE(fileBytes(path("tls.bin")), QStringLiteral("секрет").toUtf8());
    QCOMPARE(server.lastRequest().value("scheme").toString(), QStringLiteral("https"));

    // The proxy part goes back to plain HTTP because HTTPS passes an HTTP proxy as an encrypted
    // tunnel, where the proxy cannot add the Via header that is checked below.
    host.session()->setServerUrl(server.url(QString()));
    host.session()->setUseProxy(true);
    host.session()->setProxyAddress(QStringLiteral("127.0.0.1"));
    host.session()->setProxyPort(proxyPort);
    host.session()->setProxyType(QStringLiteral("http"));
    log->clear();
    log->answerFilesWith(path("proxy.bin"));
    widget<QPushButton>("pushButton_BinFile")->click();
    QCOMPARE(log->events().last(), kSaved);
    QVERIFY(hasVia(server.lastRequest()));
    QCOMPARE(header(server.lastRequest(), QStringLiteral("Auth")), kToken);
}

void RawDataTest::binaryFileFailures_data()
{
    QTest::addColumn<QJsonObject>("rule");
    // The first two rows fail through the reply itself, so their limit is too large to matter. In
    // the third the delay of 1500 exceeds the limit of 200, so the limit ends the download before
    // the reply comes.
    QTest::addColumn<int>("limit");
    QTest::newRow("not found") << QJsonObject{{"status", 404}, {"raw", "no"}, {"contentType", "text/plain"}} << 600000;
    QTest::newRow("dropped") << QJsonObject{{"fault", "drop"}} << 600000;
    QTest::newRow("too slow") << QJsonObject{{"delay", 1500}, {"raw", "late"}} << 200;
}

// A failed or timed-out download keeps an earlier file and writes none.
void RawDataTest::binaryFileFailures()
{
    QFETCH(QJsonObject, rule);
    QFETCH(int, limit);

    QVERIFY(server.installFixture(kBinaryFile, rule));
    open();
    // The limit belongs to the form, so it is set after open(). setProperty() returns true only
    // for a property declared in the class, so the check also fails if downloadLimit is renamed or
    // removed.
    QVERIFY(form->setProperty("downloadLimit", limit));
    QVERIFY(writeFile(path("old.bin"), "earlier"));
    for (const char* name : {"old.bin", "new.bin"}) {
        log->clear();
        log->answerFilesWith(path(name));
        widget<QPushButton>("pushButton_BinFile")->click();
        const QStringList events = log->events();
        QCOMPARE(events.mid(0, 3), (QStringList{"file: Сохранить файл", "busy: Получение данных...", "hide"}));
        QCOMPARE(events.size(), 4);
        // The wording depends on the cause, so only the prefix is fixed. "Ошибка: " has 8
        // characters, and a longer message proves that some reason follows it.
        QVERIFY2(events.last().startsWith(QStringLiteral("Ошибка: ")) && events.last().size() > 8,
                 qPrintable(events.last()));
        // The request carries the token in a header, and a network error text shown to the user
        // must not repeat it.
        QVERIFY2(!events.last().contains(kToken), qPrintable(events.last()));
    }
    QCOMPARE(fileBytes(path("old.bin")), QByteArray("earlier"));
    QCOMPARE(QDir(scratch->path()).entryList(QDir::Files), QStringList{"old.bin"});
}

// The deletion asks first; declined, nothing is sent.
void RawDataTest::deleteBinaryFile()
{
    open();
    log->answerBoxesWith(QStringLiteral("No"));
    widget<QPushButton>("pushButton_Del")->click();
    QCOMPARE(log->events(), QStringList{"Вопрос: Удалить с сервера файл с накопленными бинарными данными?"});
    QVERIFY(log->boxes().first().parent == nullptr);
    QVERIFY(server.requests().isEmpty());

    log->clear();
    log->answerBoxesWith(QStringLiteral("Yes"));
    widget<QPushButton>("pushButton_Del")->click();
    QCOMPARE(log->events(), (QStringList{"Вопрос: Удалить с сервера файл с накопленными бинарными данными?",
                                         "busy: Выполнение запроса...", "hide", "Информация: Данные удалены"}));
    // The name sent is the same tmp/data.bin that the download button fetches.
    QCOMPARE(sentFields(server.lastRequest()), (QStringList{"CMD=DelFile", "FileName=tmp/data.bin"}));

    QVERIFY(server.installFixture(QStringLiteral("DelFile"), refusedRule(QStringLiteral("OK"))));
    log->clear();
    // The answer "Yes" from above still holds after clear(), so the question is passed again;
    // mid(1) leaves it out of the comparison.
    widget<QPushButton>("pushButton_Del")->click();
    QCOMPARE(log->events().mid(1), (QStringList{"busy: Выполнение запроса...", "hide", "Ошибка: Отказано сервером"}));
}

// The selected day cells as blocks: the device and count, then the records with their
// dates rewritten; a "0" cell gives its header only, the device columns nothing.
void RawDataTest::textReport()
{
    QVariantMap values{{"checkBox_File_6", true}, {"lineEdit_File_6", "WM 12345678"}};
    setPeriod(kFirstDay, kFirstDay.addDays(2), &values);
    open(values);
    const QJsonArray first{session("2024-03-01 10:00:00", "2024-03-01 10:00:05", "-70"),
                           session("not a date", "2024-03-01 11:00:09", "-72")};
    const QJsonArray second{session("2024-03-02 23:59:59", "2024-03-03 00:00:01", "-99")};
    refresh({tableRule({device(5, 7, "12345678", 1, "KAM",
                               {day("2024-03-01", 2, first), day("2024-03-02", 1, second), day("2024-03-03", 0)})})});
    auto* table = widget<QTableWidget>("tableWidget_Result");
    auto* button = widget<QToolButton>("toolButton_ActTextFull");
    QVERIFY(!button->isEnabled());
    // Column 4 is 3 March with count 0. On its own it does not enable the report, because there
    // are no records to write.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 4, 0, 4), true);
    QVERIFY(!button->isEnabled());
    // setRangeSelected() adds to the selection, so columns 0 to 4 are now all selected. The days
    // in columns 2 and 3 have records and enable the button, and the "0" cell joins the report as
    // well.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 3), true);
    QVERIFY(button->isEnabled());

    log->clear();
    log->answerFilesWith(path("report.txt"));
    button->click();
    QCOMPARE(log->events(), (QStringList{"file: Сохранить файл", "busy: Сохранение файла...", "hide", kSaved}));
    QCOMPARE(log->fileDialogs().first().filter, QStringLiteral("Текстовый файл (*.txt);;Все файлы (*)"));
    const QString report = QString::fromUtf8(fileBytes(path("report.txt")));
    QStringList blocks;
    // Blocks are parted by an empty line. They are trimmed and sorted before comparing, so the
    // test does not depend on the order in which the cells were written.
    for (const QString& block : report.split(QStringLiteral("\n\n")))
        blocks << block.trimmed();
    blocks.sort();
    QVERIFY(report.endsWith(QLatin1Char('\n')));
    // Dates change from 2024-03-01 to 01.03.2024. The text "not a date" cannot be converted, so
    // its place stays empty and the line begins with the six spaces that separate the two dates.
    // Three blocks from five selected cells show that the identifier and device columns wrote
    // nothing.
    QCOMPARE(blocks, (QStringList{"WM 12345678 1 KAM   0",
                                  "WM 12345678 1 KAM   1\n02.03.2024 23:59:59      03.03.2024 00:00:01     -99",
                                  "WM 12345678 1 KAM   2\n01.03.2024 10:00:00      01.03.2024 10:00:05     -70\n"
                                  "      01.03.2024 11:00:09     -72"}));
}

// QTEST_MAIN creates the application object that the widgets need before any of them is built. The
// .moc file is included because the class with Q_OBJECT is defined in a source file, not in a
// header.
QTEST_MAIN(RawDataTest)
#include "RawDataTest.moc"
