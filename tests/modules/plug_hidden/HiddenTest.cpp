/*
 * Exercises the plug_hidden module inside a test host: its fixed answers, a keyboard shortcut, a
 * password prompt, a page whose button runs from the mouse, and the power-off behind that button.
 * The plugin is loaded once, while the access code is written again before each test. A page test
 * opens the form through the prompt first, then drives its widgets directly. The form, log and
 * host are shared through the ListFormBench base; the log both answers dialogs and records the
 * events that the tests compare.
 */
#include "testkit/ListFormBench.h"

#include "util/DetachedProcess.h"
#include "widgets/DialogResponder.h"

#include <QApplication>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

// Key in the session's INI settings file; setAccessCode writes or removes it.
const QString kAccessCodeKey = QStringLiteral("plug_hidden/accessCode");
const QString kPrompt = QStringLiteral("dialog: Вход");
const QString kWrong = QStringLiteral("Ошибка: Неверный пароль.");
const QString kScan = QStringLiteral(
    "Внимание: Сейчас будет выполнено сканирование сетчатки глаза. Пожалуйста, поместите ваш глаз на расстоянии "
    "5-10 см от вэб-камеры, а затем нажмите кнопку \"OK\".");
// nineJumps only checks that the text shown is one of these, so the order in which they appear is
// not fixed.
const QStringList kTaunts{QStringLiteral("Что ты делаешь?"), QStringLiteral("Прекрати немедленно!!!"),
                          QStringLiteral("Остановись, пока не поздно!!!"), QStringLiteral("Зачем ты это делаешь?"),
                          QStringLiteral("Не поймал!")};

} // namespace

class HiddenTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void shortcutCallsModule();
    void accessPrompt_data();
    void accessPrompt();
    void noSettingNoEntry();
    void nineJumps();
    void smallFrame();
    void shutdownAfterWarning();

private:
    void setAccessCode(const QVariant& code);
    // Opens the page with the code typed at the prompt; the prompt is checked on the way.
    QWidget* openWith(const QString& typed, bool accept = true);
    // The shown page, large enough for the button to run.
    void openPage(const QSize& size);
    // The count is read from a property of label_One. A property that is not set also reads as 0,
    // so 0 means no escape so far or a count started anew.
    int escapes() const { return label()->property("count").toInt(); }
    // The widgets are looked up at every call and not kept, because each opening replaces the
    // form.
    QLabel* label() const { return findWidget<QLabel>(form.get(), QStringLiteral("label_One")); }
    QToolButton* button() const { return findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NotClick")); }
    QFrame* frame() const { return findWidget<QFrame>(form.get(), QStringLiteral("frame_1")); }
    QStackedWidget* pages() const { return findWidget<QStackedWidget>(form.get(), QStringLiteral("stackedWidget")); }
    void click(const char* name) { findWidget<QPushButton>(form.get(), QLatin1String(name))->click(); }
    void moveMouse();
    QPoint centred() const;

    // Loaded by initTestCase and used by all the tests.
    module::Interface* hidden = nullptr;
};

void HiddenTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    hidden = host.loadModule(pluginPath(QStringLiteral("plug_hidden")));
    QVERIFY2(hidden, qPrintable(host.error()));
}

void HiddenTest::init()
{
    // Rewritten for each test, so that the removed or unusable setting left by noSettingNoEntry
    // does not reach the next one.
    setAccessCode(4711);
    QVERIFY(beginTest());
}

void HiddenTest::cleanup()
{
    endTest();
}

// An invalid QVariant stands for "no setting" and removes the key.
void HiddenTest::setAccessCode(const QVariant& code)
{
    // QSettings writes its changes out at the latest when it is destroyed, so the file is up to
    // date once this function returns.
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    // Needed for the Cyrillic value of noSettingNoEntry, and set before any value is touched.
    settings.setIniCodec("UTF-8");
    if (code.isValid())
        settings.setValue(kAccessCodeKey, code);
    else
        settings.remove(kAccessCodeKey);
}

// The answer has to be in place before openForm, as the prompt comes up during that call. The
// caller takes over the returned form, which is null when the module refuses to open.
QWidget* HiddenTest::openWith(const QString& typed, bool accept)
{
    log->setDialogAnswer([typed, accept](QDialog* dialog) {
        auto* prompt = qobject_cast<QInputDialog*>(dialog);
        // QVERIFY cannot be used in a lambda that returns int, so an unexpected prompt is rejected
        // instead. The form then stays null, which a test that expects a page notices.
        if (!prompt || prompt->labelText() != QStringLiteral("Введите пароль:")
            || prompt->textEchoMode() != QLineEdit::Password || !prompt->textValue().isEmpty())
            return int(QDialog::Rejected);
        prompt->setTextValue(typed);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    return host.openForm(hidden, 131);
}

// Enters the right code, shows the form as a window of its own and goes on to page_1, where the
// running button is; the form itself opens on page_0.
void HiddenTest::openPage(const QSize& size)
{
    form.reset(openWith(QStringLiteral("4711")));
    QVERIFY(form);
    // Without a parent the form is a top-level window: the size asked for is its own and there is
    // a window to wait for. setParent also hides the widget, so show() has to come later.
    form->setParent(nullptr);
    form->resize(size);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    click("pushButton");
    QCOMPARE(pages()->currentWidget()->objectName(), QStringLiteral("page_1"));
}

// The event goes straight to the button, wherever it is, and the real cursor plays no part. Such
// an event arrives even without mouse tracking, so accessPrompt checks the tracking by itself.
void HiddenTest::moveMouse()
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button(), &move);
}

// In the frame's coordinates, with halves dropped: in smallFrame the spare 3 and 40 pixels give x
// = 1 and y = 20.
QPoint HiddenTest::centred() const
{
    return QPoint((frame()->width() - button()->width()) / 2, (frame()->height() - button()->height()) / 2);
}

void HiddenTest::moduleAnswers()
{
    QCOMPARE(hidden->name(), QStringLiteral("plug_hidden"));
    QCOMPARE(hidden->title(), QStringLiteral("Zeppa"));
    QCOMPARE(hidden->group(), QStringLiteral("Помощь"));
    QCOMPARE(hidden->icon(), QStringLiteral("job"));
    QCOMPARE(hidden->order(), 255);
    QVERIFY(!hidden->showInMenu() && !hidden->showOnToolBar() && !hidden->showOnHomePage());
    QVERIFY(hidden->singleInstance());
    // With true as the second argument all these types are let in; with false type 1 is refused.
    for (int type : {0, 1, 129, 131, 65535})
        QVERIFY2(hidden->isAllowed(quint16(type), true), qPrintable(QString::number(type)));
    QVERIFY(!hidden->isAllowed(1, false));
}

// Shift+Alt+F12 in the active main window asks the host, through the session module, to
// open the page; in another window it does nothing.
void HiddenTest::shortcutCallsModule()
{
    // The shortcut is tested after init has been given the window, and the spy must be listening
    // before the first key press.
    QVERIFY(hidden->init(host.window(), host.coreModules()));
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    QWidget* window = host.window();
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F12, Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().at(0).toString(), QStringLiteral("plug_hidden"));
    QCOMPARE(calls.first().at(1).toJsonObject(), QJsonObject());
    // Without Alt the key does nothing, so the count stays at the one call made before.
    QTest::keyClick(window, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(calls.size(), 1);

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_F12, Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(calls.size(), 1);
    // The window belongs to the host and outlives this test, so it is put away again.
    window->hide();
}

void HiddenTest::accessPrompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("events");
    // Cancelling is quiet even with the right code typed: no error follows the prompt.
    QTest::newRow("cancelled") << "4711" << false << QStringList{kPrompt};
    QTest::newRow("empty") << "" << true << QStringList{kPrompt, kWrong};
    QTest::newRow("letters") << "47a1" << true << QStringList{kPrompt, kWrong};
    QTest::newRow("wrong code") << "4712" << true << QStringList{kPrompt, kWrong};
    QTest::newRow("beyond 32 bits") << "4294971007" << true << QStringList{kPrompt, kWrong};
    QTest::newRow("right code") << "4711" << true
                                << QStringList{kPrompt, kScan, "busy: Инициализация интерфейса...", "hide"};
}

// Only the profile's code opens the page, after the warning; anything else opens nothing.
void HiddenTest::accessPrompt()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QStringList, events);
    form.reset(openWith(typed, accept));
    QCOMPARE(log->events(), events);
    // Refused openings leave one or two events and the successful one leaves four, so more than
    // two means that a form is due.
    QCOMPARE(bool(form), events.size() > 2);
    if (!form)
        return;
    QCOMPARE(form->windowTitle(), QStringLiteral(":-)"));
    QCOMPARE(pages()->currentWidget()->objectName(), QStringLiteral("page_0"));
    QVERIFY(findWidget<QLabel>(form.get(), QStringLiteral("label_Main"))
                ->text()
                .contains(QStringLiteral("Итак, ты его нашел!")));
    QCOMPARE(label()->text(), QString());
    QCOMPARE(escapes(), 0);
    // Without tracking, Qt reports moves to a widget only while a mouse button is held, and the
    // button would not react to a passing cursor.
    QVERIFY(button()->hasMouseTracking());
}

// Without the setting, or with one that is not a whole number, no code is right.
void HiddenTest::noSettingNoEntry()
{
    for (const QVariant& setting : {QVariant(), QVariant(QStringLiteral("секрет"))}) {
        setAccessCode(setting);
        log->clear();
        // A failed conversion to int gives 0, so 0 is the code that would match if a missing or
        // unreadable setting were taken for a number.
        form.reset(openWith(QStringLiteral("0")));
        QVERIFY(!form);
        QCOMPARE(log->events(), (QStringList{kPrompt, kWrong}));
    }
}

// The button runs from the mouse nine times with a taunt, then stays; page_1 shown again
// centres it and allows nine more, the other pages leave it alone.
void HiddenTest::nineJumps()
{
    openPage(QSize(900, 600));
    QCOMPARE(button()->pos(), centred());
    const QSize size = button()->size();
    for (int jump = 1; jump <= 9; ++jump) {
        moveMouse();
        QCOMPARE(escapes(), jump);
        QVERIFY2(kTaunts.contains(label()->text()), qPrintable(label()->text()));
        const QPoint at = button()->pos();
        // With a frame 800 wide and a button 100 wide, x runs from 2 to 698, so the right edge
        // ends at 798 at most, 2 pixels inside the frame.
        QVERIFY(at.x() >= 2 && at.x() < 2 + frame()->width() - size.width() - 3);
        QVERIFY(at.y() >= 2 && at.y() < 2 + frame()->height() - size.height() - 3);
        QCOMPARE(button()->size(), size);
    }
    const QPoint stayed = button()->pos();
    const QString taunt = label()->text();
    // The tenth move must change neither the place, the count nor the text.
    moveMouse();
    QCOMPARE(button()->pos(), stayed);
    QCOMPARE(escapes(), 9);
    QCOMPARE(label()->text(), taunt);

    // These two buttons show the other pages; the state must survive both before page_1 is chosen
    // again.
    click("pushButton_2");
    click("pushButton_3");
    QCOMPARE(button()->pos(), stayed);
    QCOMPARE(escapes(), 9);
    QCOMPARE(label()->text(), taunt);
    click("pushButton");
    QCOMPARE(button()->pos(), centred());
    QCOMPARE(escapes(), 0);
    QCOMPARE(label()->text(), QString());
    moveMouse();
    QCOMPARE(escapes(), 1);
}

// A frame with no room for a jump leaves the button where it is.
void HiddenTest::smallFrame()
{
    openPage(QSize(900, 600));
    const QSize size = button()->size();
    // By the bounds checked in nineJumps, x would have to be at least 2 and below 2 + 3 - 3 = 2,
    // so no place is left. The height still has room, which leaves the width alone to stop the
    // jump.
    frame()->setFixedSize(size.width() + 3, size.height() + 40);
    // Gives the layout time to apply the fixed size before it is checked.
    QTest::qWait(50);
    QCOMPARE(frame()->width(), size.width() + 3);
    // Leaving page_1 and coming back centres the button in the frame's new size.
    click("pushButton_2");
    click("pushButton");
    const QPoint at = button()->pos();
    QCOMPARE(at, centred());
    moveMouse();
    QCOMPARE(button()->pos(), at);
    // The attempt is counted although the button did not move.
    QCOMPARE(escapes(), 1);
}

// The power-off starts only once the warning is closed, through the launcher (recorded
// here, never run), as the ordinary command, not a forced one.
void HiddenTest::shutdownAfterWarning()
{
    openPage(QSize(900, 600));
    // One escape makes the count and the text non-empty, so the check at the end shows that the
    // click cleared them.
    moveMouse();
    vexa::DetachedLaunchRecorder launcher;
    // The log answers dialogs too, so it is dropped before the responder takes over.
    log.reset();
    vexa::DialogResponder responder;
    // Stays -1 if no box appears. The 0 expected later therefore proves both that the box was
    // shown and that nothing had been launched by then.
    int launchesAtBox = -1;
    responder.setMessageBoxAnswer([&](const vexa::MessageBoxRequest& box) {
        launchesAtBox = launcher.launches().size();
        return box.caption == QStringLiteral("Внимание") && box.text == QStringLiteral("Ну просили же не нажимать!")
                   ? 0
                   : -1;
    });
    button()->click();
    QCOMPARE(responder.messageBoxes().size(), 1);
    QCOMPARE(launchesAtBox, 0);
    QCOMPARE(launcher.launches(), (QList<QStringList>{{"shutdown", "-P", "now"}}));
    QCOMPARE(escapes(), 0);
    QCOMPARE(label()->text(), QString());
}

QTEST_MAIN(HiddenTest)
#include "HiddenTest.moc"
