/*
 * Checks the functions through which message boxes, file dialogs, other dialogs and quitting are
 * requested, both with a responder and without one. While a DialogResponder exists it receives
 * each request, records it and returns a scripted or default answer, so no window waits for a
 * user. The last two tests create no responder and let a real QMessageBox open, driving it from a
 * timer. Message box results are indexes into the caller's button list, not QMessageBox codes,
 * with -1 for a box closed without a button.
 */
#include "widgets/DialogResponder.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vexa;

namespace {

// Reduces the buttons to plain numbers in the order they were asked for, so that one QCOMPARE
// checks kind, count and order together.
QList<int> standardButtons(const MessageBoxRequest &request)
{
    QList<int> buttons;
    for (const MessageBoxButton &button : request.buttons)
        buttons << int(button.standard);
    return buttons;
}

// Yes, No and Cancel; the index of the pressed button.
int askYesNoCancel()
{
    return execMessageBox(
        QMessageBox::Question, nullptr, QStringLiteral("Вопрос"), QStringLiteral("?"),
        {{QMessageBox::Yes, QString()}, {QMessageBox::No, QString()}, {QMessageBox::Cancel, QString()}});
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void boxIsRecorded();
    void answers();
    void responderDefaults();
    void fileDialogsAnswered();
    // Qt Test pairs a slot with its _data slot by name and runs it once per row; if only one of
    // the two were renamed, QFETCH would find no data.
    void saveDialogsAddTheChosenSuffix_data();
    void saveDialogsAddTheChosenSuffix();
    void dialogsAnswered();
    void quitRecorded();
    void responderUninstallsItself();
    void realBoxIsBuiltAsAsked();
    void realBoxShowsPlainText();
};

void DialogsTest::boxIsRecorded()
{
    // The responder has to exist before the call: without one a real modal box would open and the
    // test would wait in it.
    DialogResponder responder;
    QWidget parent;
    const int pressed = execMessageBox(
        QMessageBox::Question, &parent, QStringLiteral("Подтверждение"), QStringLiteral("Текст сообщения"),
        {{QMessageBox::Yes, QString()}, {QMessageBox::NoButton, QStringLiteral("Отмена")}}, 1);
    // Unanswered, the responder presses the default button.
    QCOMPARE(pressed, 1);
    QCOMPARE(responder.messageBoxes().size(), 1);
    const MessageBoxRequest &box = responder.messageBoxes().first();
    QCOMPARE(int(box.icon), int(QMessageBox::Question));
    QCOMPARE(box.caption, QString("Подтверждение"));
    QCOMPARE(box.text, QString("Текст сообщения"));
    QCOMPARE(box.parent, &parent);
    // A button with its own wording is recorded as NoButton, so callers can tell it apart only by
    // its index and text.
    QCOMPARE(standardButtons(box), (QList<int>{QMessageBox::Yes, QMessageBox::NoButton}));
    QCOMPARE(box.buttons.at(1).text, QString("Отмена"));
    QCOMPARE(box.defaultButton, 1);
}

void DialogsTest::answers()
{
    DialogResponder responder;
    QMessageBox::StandardButton press = QMessageBox::Yes;
    // The lambda captures press by reference, so assigning press below changes the next answer
    // without installing a new one. With Yes, No, Cancel as the order, Cancel gives 2 and No gives
    // 1.
    responder.setMessageBoxAnswer([&](const MessageBoxRequest &box) { return box.indexOf(press); });
    QCOMPARE(askYesNoCancel(), 0);
    press = QMessageBox::Cancel;
    QCOMPARE(askYesNoCancel(), 2);
    press = QMessageBox::No;
    QCOMPARE(askYesNoCancel(), 1);
    // A box closed without a button.
    responder.setMessageBoxAnswer([](const MessageBoxRequest &) { return -1; });
    QCOMPARE(askYesNoCancel(), -1);
}

void DialogsTest::responderDefaults()
{
    DialogResponder responder;
    // No default button is named here, and the unanswered box yields index 0, the first button;
    // boxIsRecorded covers the case where the caller names one.
    QCOMPARE(askYesNoCancel(), 0);
    // An unanswered file dialog behaves as a cancelled one and returns an empty name.
    QCOMPARE(getSaveFileName(nullptr, "c", "d", "f"), QString());
    QDialog dialog;
    QCOMPARE(execDialog(&dialog), int(QDialog::Rejected));
    QCOMPARE(responder.dialogCount(), 1);
    // Clearing empties the records of all three kinds, so one responder can serve several phases
    // of a test.
    responder.clear();
    QVERIFY(responder.messageBoxes().isEmpty());
    QVERIFY(responder.fileDialogs().isEmpty());
    QCOMPARE(responder.dialogCount(), 0);
}

void DialogsTest::fileDialogsAnswered()
{
    DialogResponder responder;
    // The answer takes the request by non-const reference because it has two results: the returned
    // path and the filter it writes into the request, which reaches the caller through the
    // selected pointer.
    responder.setFileDialogAnswer([](FileDialogRequest &request) {
        request.selectedFilter = QStringLiteral("B (*.b)");
        return request.kind == FileDialogKind::ExistingDirectory ? QStringLiteral("/tmp/dir")
                                                                 : QStringLiteral("/tmp/file.b");
    });
    QWidget parent;
    QString selected = QStringLiteral("A (*.a)");
    QCOMPARE(getSaveFileName(&parent, "Сохранить", "/start", "A (*.a);;B (*.b)", &selected), QString("/tmp/file.b"));
    QCOMPARE(selected, QString("B (*.b)"));
    QCOMPARE(getOpenFileName(nullptr, "Открыть", QString(), "Все (*)"), QString("/tmp/file.b"));
    QCOMPARE(
        getExistingDirectory(&parent, "Каталог", "/x", QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks),
        QString("/tmp/dir"));

    // The records keep the order of the calls: save, open, directory.
    const QList<FileDialogRequest> &asked = responder.fileDialogs();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(0).kind, FileDialogKind::SaveFile);
    QCOMPARE(asked.at(0).parent, &parent);
    QCOMPARE(asked.at(0).caption, QString("Сохранить"));
    QCOMPARE(asked.at(0).directory, QString("/start"));
    QCOMPARE(asked.at(0).filter, QString("A (*.a);;B (*.b)"));
    // The record holds the filter as the caller passed it in, A, although the answer changed the
    // request to B and the caller received B. A test can therefore check what was asked separately
    // from what was answered.
    QCOMPARE(asked.at(0).selectedFilter, QString("A (*.a)"));
    QCOMPARE(asked.at(1).kind, FileDialogKind::OpenFile);
    QCOMPARE(asked.at(2).kind, FileDialogKind::ExistingDirectory);
    QCOMPARE(asked.at(2).options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

// The save dialogs that offer file types, with the name the user typed and the type chosen:
// the chosen type's suffix is added unless the name already ends with one of its suffixes.
void DialogsTest::saveDialogsAddTheChosenSuffix_data()
{
    const QString reports = QStringLiteral("Документ HTML (*.html);;Документ ODF (*.odf);;Документ PDF (*.pdf)");
    const QString textReport = QStringLiteral("Текстовый файл (*.txt);;Все файлы (*)");
    const QString logFile = QStringLiteral("Файл лог файла (*.log);;Все файлы (*)");
    const QString query = QStringLiteral("Файл запроса Sql (*.sql);;Все файлы (*)");
    const QString images = QStringLiteral("Рисунки (*.jpg *.jpeg);;Архив (*.tar.gz);;Любые (*.*)");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("report as PDF") << reports << "Документ PDF (*.pdf)"
                                   << "/tmp/report_water"
                                   << "/tmp/report_water.pdf";
    QTest::newRow("report as ODF") << reports << "Документ ODF (*.odf)"
                                   << "/tmp/report_water"
                                   << "/tmp/report_water.odf";
    QTest::newRow("report as HTML") << reports << "Документ HTML (*.html)"
                                    << "/tmp/report_water"
                                    << "/tmp/report_water.html";
    // A suffix that is already there is not doubled, and the next row shows that the comparison
    // ignores case and leaves the typed capitals alone.
    QTest::newRow("report, own suffix kept") << reports << "Документ PDF (*.pdf)"
                                             << "/tmp/report.pdf"
                                             << "/tmp/report.pdf";
    QTest::newRow("report, own suffix in capitals") << reports << "Документ PDF (*.pdf)"
                                                    << "/tmp/report.PDF"
                                                    << "/tmp/report.PDF";
    // Only the chosen type's suffixes count. The name ends with .htm, which is not .pdf, so .pdf
    // is appended and the old ending is not replaced.
    QTest::newRow("report, another type's suffix") << reports << "Документ PDF (*.pdf)"
                                                   << "/tmp/report.htm"
                                                   << "/tmp/report.htm.pdf";
    // A final dot is not doubled: "report." becomes "report.odf", not "report..odf".
    QTest::newRow("report, dot at the end") << reports << "Документ ODF (*.odf)"
                                            << "/tmp/report."
                                            << "/tmp/report.odf";
    QTest::newRow("query with a dot") << query << "Файл запроса Sql (*.sql)"
                                      << "/data/companies.sqlmyquery"
                                      << "/data/companies.sqlmyquery.sql";
    // With no type chosen the first filter in the list decides, here *.sql. The .03 of the date is
    // not taken for a suffix, so the name still gets .sql.
    QTest::newRow("query, dated name") << query << QString() << "/data/отчет.2024.03"
                                       << "/data/отчет.2024.03.sql";
    QTest::newRow("query, own suffix") << query << "Файл запроса Sql (*.sql)"
                                       << "/data/companies.sql"
                                       << "/data/companies.sql";
    // The folder's .sql must not satisfy the check; it is the end of the whole name that matters.
    QTest::newRow("query, suffix only in the folder") << query << "Файл запроса Sql (*.sql)"
                                                      << "/data/old.sql/companies"
                                                      << "/data/old.sql/companies.sql";
    // The pattern * carries no suffix, so the name is returned as typed; *.* further down behaves
    // in the same way.
    QTest::newRow("query, all files") << query << "Все файлы (*)"
                                      << "/data/companies.sqlmyquery"
                                      << "/data/companies.sqlmyquery";
    QTest::newRow("image, one of two suffixes") << images << "Рисунки (*.jpg *.jpeg)"
                                                << "/tmp/chart.jpeg"
                                                << "/tmp/chart.jpeg";
    // Where a type lists several suffixes, any of them is accepted as typed, but the first one is
    // added when none matches: chart.png becomes chart.png.jpg.
    QTest::newRow("image, the first of two suffixes") << images << "Рисунки (*.jpg *.jpeg)"
                                                      << "/tmp/chart.png"
                                                      << "/tmp/chart.png.jpg";
    // The suffix is everything after the star, .tar.gz, so a comparison with the last part alone
    // would wrongly add to this name.
    QTest::newRow("archive, two-part suffix") << images << "Архив (*.tar.gz)"
                                              << "/tmp/charts.tar.gz"
                                              << "/tmp/charts.tar.gz";
    QTest::newRow("any name of a type") << images << "Любые (*.*)"
                                        << "/tmp/chart.x"
                                        << "/tmp/chart.x";
    QTest::newRow("raw-data text report") << textReport << "Текстовый файл (*.txt)"
                                          << "/tmp/сеансы"
                                          << "/tmp/сеансы.txt";
    QTest::newRow("raw-data, all files") << textReport << "Все файлы (*)"
                                         << "/tmp/сеансы"
                                         << "/tmp/сеансы";
    QTest::newRow("log file, first type") << logFile << QString() << "/tmp/dir.d/server"
                                          << "/tmp/dir.d/server.log";
    // A cancelled dialog must stay recognisable by its empty result; adding .log to it would turn
    // a cancel into a file name.
    QTest::newRow("cancelled") << logFile << "Файл лог файла (*.log)" << QString() << QString();
}

void DialogsTest::saveDialogsAddTheChosenSuffix()
{
    QFETCH(QString, filters);
    QFETCH(QString, chosen);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    DialogResponder responder;
    // Plays the user: sets the type chosen in the dialog and returns the name as typed, leaving
    // the suffix to getSaveFileName.
    responder.setFileDialogAnswer([&](FileDialogRequest &request) {
        request.selectedFilter = chosen;
        return typed;
    });
    QCOMPARE(getSaveFileName(nullptr, "Сохранить файл", QString(), filters), saved);
}

void DialogsTest::dialogsAnswered()
{
    DialogResponder responder;
    QDialog *seen = nullptr;
    responder.setDialogAnswer([&](QDialog *dialog) {
        seen = dialog;
        return int(QDialog::Accepted);
    });
    QDialog dialog;
    QCOMPARE(execDialog(&dialog), int(QDialog::Accepted));
    // The answer receives the caller's own dialog object, so a test can inspect or fill in its
    // widgets before returning a result code.
    QCOMPARE(seen, &dialog);
}

void DialogsTest::quitRecorded()
{
    DialogResponder responder;
    int observed = 0;
    responder.setQuitObserver([&observed] { ++observed; });
    // Watches the application itself, to tell a recorded quit from a real one.
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    quitApplication();
    quitApplication();
    QCOMPARE(responder.quitCount(), 2);
    QCOMPARE(observed, 2);
    // Gives a quit that was merely queued the chance to run; without this the zero below could be
    // reached too early.
    QCoreApplication::processEvents();
    QCOMPARE(quitting.size(), 0);
    responder.clear();
    QCOMPARE(responder.quitCount(), 0);
}

void DialogsTest::responderUninstallsItself()
{
    // The tests share one process, so this also shows that no earlier test left its responder
    // installed.
    QVERIFY(!DialogResponder::installed());
    {
        DialogResponder responder;
        QCOMPARE(DialogResponder::installed(), &responder);
    }
    // The inner scope has ended by now, and it is the responder's destructor that removes it; a
    // responder must therefore live as long as the calls it is to answer.
    QVERIFY(!DialogResponder::installed());
}

void DialogsTest::realBoxIsBuiltAsAsked()
{
    // Without a responder the box is real; answer it from the event loop.
    QList<int> buttons;
    QString caption;
    int defaultButton = QMessageBox::NoButton;
    // The timer must be started before execMessageBox, which blocks until the box closes. It fires
    // inside the box's own event loop, when the box is the active modal widget, and the values are
    // copied out there because the box is gone once the call returns.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons())
            buttons << int(box->standardButton(button));
        caption = box->windowTitle();
        defaultButton = int(box->standardButton(box->defaultButton()));
        // Cancel is second in the caller's list, so this click must come back as index 1 rather
        // than as the QMessageBox::Cancel code.
        box->button(QMessageBox::Cancel)->click();
    });
    QCOMPARE(execMessageBox(QMessageBox::Question, nullptr, QStringLiteral("Подтверждение"), QStringLiteral("Удалить?"),
                            {{QMessageBox::Yes, QString()}, {QMessageBox::Cancel, QString()}}, 1),
             1);
    QCOMPARE(caption, QString("Подтверждение"));
    // The box may list its buttons in another order than the caller did, so they are sorted by
    // value; Yes (0x4000) comes before Cancel (0x400000) in the expected list.
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, (QList<int>{int(QMessageBox::Yes), int(QMessageBox::Cancel)}));
    QCOMPARE(defaultButton, int(QMessageBox::Cancel));
}

// A server's text with markup in it is shown as it is, never rendered.
void DialogsTest::realBoxShowsPlainText()
{
    // Starts with the opposite of the expected format, so the check below cannot pass unless the
    // timer really read the box.
    Qt::TextFormat format = Qt::RichText;
    QString text;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        format = box->textFormat();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    execMessageBox(QMessageBox::Critical, nullptr, QStringLiteral("Ошибка"),
                   QStringLiteral("<b>Ошибка</b> <img src=x>"), {{QMessageBox::Ok, QString()}});
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, QStringLiteral("<b>Ошибка</b> <img src=x>"));
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
