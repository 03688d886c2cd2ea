#include "XlsxReader.h"

#include "iface/BaseTableexportInterface.h"
#include "iface/PluginFile.h"
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QJsonArray>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

using talvix::test::findWidget;
using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::tableRule;
using talvix::test::UserLog;

namespace {

// Receives file links in place of the desktop, so the test can check which file would be opened
// without starting a program. It has to be a QObject with a slot, since QDesktopServices calls its
// handler by method name.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// A list on the plug-in frame, filled from the stand-in server, exports its table through
// the built table export module: the user picks the file, the list asks whether to open
// it, and the workbook holds what the list shows.
class ListExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listExportsThroughTheModule();

private:
    StandinServer server{QStringLiteral("tableexport-list")};
    QTranslator translator;
    PluginHost host;
    QPluginLoader exportLoader;
    module::Interface* sample = nullptr;
    OpenedFiles opened;
};

void ListExportTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(talvix::test::installProgramTranslation(&translator));
    QVERIFY2(host.loadSession(), qPrintable(host.error()));
    QVERIFY2(host.loadTransport(server.url(QString())), qPrintable(host.error()));
    exportLoader.setFileName(PluginHost::moduleDir() + talvix::pluginFileName(QStringLiteral("base_tableexport")));
    auto* exporter = qobject_cast<base_tableexport::Interface*>(exportLoader.instance());
    QVERIFY2(exporter, qPrintable(exportLoader.errorString()));
    QVERIFY(exporter->init(host.window(), host.session()));
    sample = host.loadModule(talvix::test::pluginPath(QStringLiteral("plug_sample")));
    QVERIFY2(sample, qPrintable(host.error()));
    // From here to cleanupTestCase() each openUrl() with a file link in this process ends in
    // opened. The handler has to be unset while opened still exists.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
}

void ListExportTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void ListExportTest::listExportsThroughTheModule()
{
    QVERIFY(server.reset());
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"),
                                  tableRule({QJsonObject{{"id", 1}, {"name", "Счетчик 1"}, {"resCode", 4}},
                                             QJsonObject{{"id", 2}, {"name", "Счетчик 2"}, {"resCode", 2}}})));
    QMap<QString, QPluginLoader*> coreModules = host.coreModules();
    // The form finds its export module in this map, so the loader prepared in initTestCase() is
    // added under the module's name before the form is opened.
    coreModules.insert(QStringLiteral("base_tableexport"), &exportLoader);
    std::unique_ptr<QWidget> form(host.openForm(sample, 2, 0, coreModules));
    QVERIFY(form);
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUpdate"))->click();
    // The row count is compared right after the click with no waiting, so the update must be
    // complete when click() returns.
    const QTableWidget* table = talvix::test::FormDriver(form.get()).table();
    QCOMPARE(table->rowCount(), 2);

    QTemporaryDir folder;
    UserLog log(host.sessionObject());
    log.answerBoxesWith(QStringLiteral("Да"));
    // The dialog answers without a filter, so the first one offered (XLSX) holds; the
    // typed name keeps its own ending and gets the format's suffix after it.
    log.answerFilesWith(folder.filePath(QStringLiteral("list.html")));
    findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->click();

    const QString written = folder.filePath(QStringLiteral("list.html.xlsx"));
    // The order matters: the file dialog comes first, and the question about opening appears once
    // the file is saved. The answer "Да" to it leads to the single link in opened.urls.
    QCOMPARE(log.events(), (QStringList{QStringLiteral("file: Экспорт в файл"),
                                        QStringLiteral("Подтверждение: Файл сохранен. Открыть сейчас?")}));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(written)});
    XlsxReader book(written);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    const XlsxReader::Sheet& sheet = book.sheets.first();
    QCOMPARE(sheet.name, QStringLiteral("Приборы учета"));
    QCOMPARE(sheet.cells.value(QStringLiteral("A1")).text, QStringLiteral("Приборы учета"));
    // The list's first shown column and row, below the title, the header text and the
    // column headers.
    int firstShown = 0;
    while (table->isColumnHidden(firstShown))
        ++firstShown;
    // A visible vertical header takes sheet column A and moves the data to B; with it hidden the
    // data starts in A.
    const QString column = QString(QLatin1Char('A' + (table->verticalHeader()->isHidden() ? 0 : 1)));
    // Sheet row 1 holds the title and row 2 the header text, so the column headers are in row 3
    // and table rows 0 and 1 in rows 4 and 5.
    QCOMPARE(sheet.cells.value(column + QStringLiteral("3")).text, table->horizontalHeaderItem(firstShown)->text());
    QCOMPARE(sheet.cells.value(column + QStringLiteral("4")).text, table->item(0, firstShown)->text());
    QCOMPARE(sheet.cells.value(column + QStringLiteral("5")).text, table->item(1, firstShown)->text());
}

// The test class is declared in a .cpp file, so the .moc generated from it has to be included
// below.
QTEST_MAIN(ListExportTest)
#include "ListExportTest.moc"
