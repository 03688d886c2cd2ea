#include "widgets/DialogResponder.h"
#include "widgets/MessageBoxes.h"

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vexa;

class MainWindow : public QMainWindow
{
    Q_OBJECT
};

namespace {

QList<int> standardButtons(const MessageBoxRequest &request)
{
    QList<int> buttons;
    for (const MessageBoxButton &button : request.buttons)
        buttons << int(button.standard);
    return buttons;
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void toolkitBoxes_data();
    void toolkitBoxes();
    void textOnlyBoxesUseMainWindow();
    void confirmationAndQuestionAnswers();
    void responderDefaults();
    void fileDialogsAnswered();
    void dialogsAnswered();
    void quitRecorded();
    void responderUninstallsItself();
    void realBoxIsBuiltAsAsked();
    void realBoxShowsPlainText();
};

void DialogsTest::toolkitBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("defaultButton");

    QTest::newRow("error") << 0 << int(QMessageBox::Critical) << "Ошибка" << QList<int>{QMessageBox::Ok} << -1;
    QTest::newRow("warning") << 1 << int(QMessageBox::Warning) << "Внимание" << QList<int>{QMessageBox::Ok} << -1;
    QTest::newRow("info") << 2 << int(QMessageBox::Information) << "Информация" << QList<int>{QMessageBox::Ok} << -1;
    // Return on the confirmation presses Cancel.
    QTest::newRow("confirmation") << 3 << int(QMessageBox::Question) << "Подтверждение"
                                  << QList<int>{QMessageBox::Yes, QMessageBox::Cancel} << 1;
    QTest::newRow("question") << 4 << int(QMessageBox::Question) << "Вопрос"
                              << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel} << -1;
}

void DialogsTest::toolkitBoxes()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    QFETCH(QString, caption);
    QFETCH(QList<int>, buttons);
    QFETCH(int, defaultButton);

    DialogResponder responder;
    QWidget parent;
    const QString text = QStringLiteral("Текст сообщения");
    switch (kind) {
    case 0: showError(&parent, text); break;
    case 1: showWarning(&parent, text); break;
    case 2: showInfo(&parent, text); break;
    case 3: showConfirmation(&parent, text); break;
    default: showQuestion(&parent, text); break;
    }
    QCOMPARE(responder.messageBoxes().size(), 1);
    const MessageBoxRequest &box = responder.messageBoxes().first();
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, text);
    QCOMPARE(box.parent, &parent);
    QCOMPARE(standardButtons(box), buttons);
    QCOMPARE(box.defaultButton, defaultButton);
}

void DialogsTest::textOnlyBoxesUseMainWindow()
{
    DialogResponder responder;
    showError(QStringLiteral("без окна"));
    MainWindow window;
    window.show();
    showInfo(QStringLiteral("с окном"));
    showWarning(QStringLiteral("w"));
    showConfirmation(QStringLiteral("c"));
    showQuestion(QStringLiteral("q"));
    QCOMPARE(responder.messageBoxes().size(), 5);
    QCOMPARE(responder.messageBoxes().at(0).parent, nullptr);
    for (int i = 1; i < 5; ++i)
        QCOMPARE(responder.messageBoxes().at(i).parent, &window);
}

void DialogsTest::confirmationAndQuestionAnswers()
{
    DialogResponder responder;
    QMessageBox::StandardButton press = QMessageBox::Yes;
    responder.setMessageBoxAnswer([&](const MessageBoxRequest &box) { return box.indexOf(press); });
    QVERIFY(showConfirmation(nullptr, "?"));
    QCOMPARE(showQuestion(nullptr, "?"), int(QMessageBox::Yes));
    press = QMessageBox::Cancel;
    QVERIFY(!showConfirmation(nullptr, "?"));
    QCOMPARE(showQuestion(nullptr, "?"), int(QMessageBox::Cancel));
    press = QMessageBox::No;
    QCOMPARE(showQuestion(nullptr, "?"), int(QMessageBox::No));
    // A box closed without a button.
    responder.setMessageBoxAnswer([](const MessageBoxRequest &) { return -1; });
    QVERIFY(!showConfirmation(nullptr, "?"));
    QCOMPARE(showQuestion(nullptr, "?"), int(QMessageBox::NoButton));
}

void DialogsTest::responderDefaults()
{
    DialogResponder responder;
    QCOMPARE(showQuestion(nullptr, "first button"), int(QMessageBox::Yes));
    QCOMPARE(getSaveFileName(nullptr, "c", "d", "f"), QString());
    QDialog dialog;
    QCOMPARE(execDialog(&dialog), int(QDialog::Rejected));
    QCOMPARE(responder.dialogCount(), 1);
    responder.clear();
    QVERIFY(responder.messageBoxes().isEmpty());
    QVERIFY(responder.fileDialogs().isEmpty());
    QCOMPARE(responder.dialogCount(), 0);
}

void DialogsTest::fileDialogsAnswered()
{
    DialogResponder responder;
    responder.setFileDialogAnswer([](FileDialogRequest &request) {
        request.selectedFilter = QStringLiteral("B (*.b)");
        return request.kind == FileDialogKind::ExistingDirectory ? QStringLiteral("/tmp/dir")
                                                                 : QStringLiteral("/tmp/file.b");
    });
    QWidget parent;
    QString selected = QStringLiteral("A (*.a)");
    QCOMPARE(getSaveFileName(&parent, "Сохранить", "/start", "A (*.a);;B (*.b)", &selected),
             QString("/tmp/file.b"));
    QCOMPARE(selected, QString("B (*.b)"));
    QCOMPARE(getOpenFileName(nullptr, "Открыть", QString(), "Все (*)"), QString("/tmp/file.b"));
    QCOMPARE(getExistingDirectory(&parent, "Каталог", "/x",
                                  QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks),
             QString("/tmp/dir"));

    const QList<FileDialogRequest> &asked = responder.fileDialogs();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(0).kind, FileDialogKind::SaveFile);
    QCOMPARE(asked.at(0).parent, &parent);
    QCOMPARE(asked.at(0).caption, QString("Сохранить"));
    QCOMPARE(asked.at(0).directory, QString("/start"));
    QCOMPARE(asked.at(0).filter, QString("A (*.a);;B (*.b)"));
    QCOMPARE(asked.at(0).selectedFilter, QString("A (*.a)"));
    QCOMPARE(asked.at(1).kind, FileDialogKind::OpenFile);
    QCOMPARE(asked.at(2).kind, FileDialogKind::ExistingDirectory);
    QCOMPARE(asked.at(2).options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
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
    QCOMPARE(seen, &dialog);
}

void DialogsTest::quitRecorded()
{
    DialogResponder responder;
    int observed = 0;
    responder.setQuitObserver([&observed] { ++observed; });
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    quitApplication();
    quitApplication();
    QCOMPARE(responder.quitCount(), 2);
    QCOMPARE(observed, 2);
    QCoreApplication::processEvents();
    QCOMPARE(quitting.size(), 0);
    responder.clear();
    QCOMPARE(responder.quitCount(), 0);
}

void DialogsTest::responderUninstallsItself()
{
    QVERIFY(!DialogResponder::installed());
    {
        DialogResponder responder;
        QCOMPARE(DialogResponder::installed(), &responder);
    }
    QVERIFY(!DialogResponder::installed());
}

void DialogsTest::realBoxIsBuiltAsAsked()
{
    // Without a responder the box is real; answer it from the event loop.
    QList<int> buttons;
    QString caption;
    int defaultButton = QMessageBox::NoButton;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons())
            buttons << int(box->standardButton(button));
        caption = box->windowTitle();
        defaultButton = int(box->standardButton(box->defaultButton()));
        box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!showConfirmation(nullptr, QStringLiteral("Удалить?")));
    QCOMPARE(caption, QString("Подтверждение"));
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, (QList<int>{int(QMessageBox::Yes), int(QMessageBox::Cancel)}));
    QCOMPARE(defaultButton, int(QMessageBox::Cancel));
}

// A server's text with markup in it is shown as it is, never rendered.
void DialogsTest::realBoxShowsPlainText()
{
    Qt::TextFormat format = Qt::RichText;
    QString text;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        format = box->textFormat();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    showError(nullptr, QStringLiteral("<b>Ошибка</b> <img src=x>"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, QStringLiteral("<b>Ошибка</b> <img src=x>"));
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
