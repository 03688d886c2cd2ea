/*
 * Loads a separately built module at run time and checks that a responder created here answers the
 * message box and the file dialog that the module's exported functions open, and records both
 * requests.
 */
#include "widgets/DialogResponder.h"

#include <QLibrary>
#include <QtTest>

using namespace vexa;

class DialogSeamTest : public QObject
{
    Q_OBJECT

private slots:
    void answersAPluginsOwnCopy();
};

void DialogSeamTest::answersAPluginsOwnCopy()
{
    QLibrary module(QStringLiteral(DIALOGSEAM_MODULE));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    using Confirms = bool (*)(const QString &);
    using AsksForFile = QString (*)(const QString &);
    // The casts restore the signatures by hand, so they must match the module's extern "C"
    // declarations; a mismatch would still compile.
    const auto confirms = reinterpret_cast<Confirms>(module.resolve("moduleConfirms"));
    const auto asksForFile = reinterpret_cast<AsksForFile>(module.resolve("moduleAsksForFile"));
    QVERIFY(confirms && asksForFile);

    DialogResponder responder;
    // Yes is first in the module's button list, so this returns index 0, which the module turns
    // into true.
    responder.setMessageBoxAnswer([](const MessageBoxRequest &box) { return box.indexOf(QMessageBox::Yes); });
    responder.setFileDialogAnswer([](FileDialogRequest &) { return QStringLiteral("/tmp/list.zrv"); });
    QVERIFY(confirms(QStringLiteral("Удалить из модуля?")));
    QCOMPARE(asksForFile(QStringLiteral("Открыть файл")), QString("/tmp/list.zrv"));
    QCOMPARE(responder.messageBoxes().size(), 1);
    QCOMPARE(responder.messageBoxes().first().text, QString("Удалить из модуля?"));
    QCOMPARE(responder.messageBoxes().first().caption, QString("Подтверждение"));
    QCOMPARE(responder.fileDialogs().first().caption, QString("Открыть файл"));
}

QTEST_MAIN(DialogSeamTest)
#include "DialogSeamTest.moc"
