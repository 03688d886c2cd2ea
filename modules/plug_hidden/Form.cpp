/*
 * Runs a page whose button dodges the mouse. Mouse moves over the button arrive in eventFilter,
 * which counts them in a property of label_One, shows a random taunt and lets jumpButton move the
 * button. Once the count is used up, moves pass through and the button can be reached. Opening the
 * form, entering page_1 and clicking the button each restart the count.
 */
#include "Form.h"
#include "ui_Form.h"

#include "gui/GuiHelpers.h"
#include "util/DetachedProcess.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRandomGenerator>

#include <iterator>

namespace plug_hidden {

namespace {

// The escape counter, a property of label_One.
const char kCountProperty[] = "count";
const int kMaxEscapes = 9;
// The button keeps this far from the frame's left and top edges, and one more from the others.
const int kJumpMargin = 2;
const int kJumpRoom = 3;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    setWindowTitle(QStringLiteral(":-)"));
    // Without tracking, Qt reports mouse moves only while a mouse button is held, and hovering
    // would not make the button jump.
    ui->toolButton_NotClick->setMouseTracking(true);
    resetEscapes();
    ui->label_Main->setText(
        tr("<h1 style='font-size:18pt;'>Итак, ты его нашел!</h1><h2 style='font-size:16pt;'>Это скрытый модуль.</h2>"
           "<p style='font-size:14pt;'>Тут программисты тестируют всякую хрень. Никому не рассказывай, как ты сюда "
           "попал!</p>"));
    ui->stackedWidget->setCurrentWidget(ui->page_0);
    centreButton();
    ui->toolButton_NotClick->installEventFilter(this);
    return true;
}

void Form::resetEscapes()
{
    ui->label_One->clear();
    ui->label_One->setProperty(kCountProperty, 0);
}

void Form::centreButton()
{
    const QSize frame = ui->frame_1->size();
    const QSize button = ui->toolButton_NotClick->size();
    ui->toolButton_NotClick->move((frame.width() - button.width()) / 2, (frame.height() - button.height()) / 2);
}

void Form::jumpButton()
{
    const QSize frame = ui->frame_1->size();
    const QSize button = ui->toolButton_NotClick->size();
    const int rangeX = frame.width() - button.width() - kJumpRoom;
    const int rangeY = frame.height() - button.height() - kJumpRoom;
    // This also guards the casts below: a negative range would turn into a huge unsigned number.
    if (rangeX <= 0 || rangeY <= 0)
        return;
    QRandomGenerator* random = QRandomGenerator::global();
    // bounded leaves out its upper limit. With a frame 300 wide and a button 100 wide, rangeX is
    // 197, the random part is 0 to 196 and x lies between 2 and 198.
    const int x = kJumpMargin + int(random->bounded(quint32(rangeX)));
    const int y = kJumpMargin + int(random->bounded(quint32(rangeY)));
    ui->toolButton_NotClick->move(x, y);
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ui->toolButton_NotClick || event->type() != QEvent::MouseMove)
        return FormFrame::eventFilter(watched, event);
    // After a reset the first move makes this 1 and the ninth makes it 9, which still jumps. The
    // tenth gives 10 and goes to the base class; the stored count stays at 9 until the next reset.
    const int escapes = ui->label_One->property(kCountProperty).toInt() + 1;
    if (escapes > kMaxEscapes)
        return FormFrame::eventFilter(watched, event);
    static const char* const taunts[] = {QT_TR_NOOP("Что ты делаешь?"), QT_TR_NOOP("Прекрати немедленно!!!"),
                                         QT_TR_NOOP("Остановись, пока не поздно!!!"),
                                         QT_TR_NOOP("Зачем ты это делаешь?"), QT_TR_NOOP("Не поймал!")};
    // Stored before processEvents, which may deliver another mouse move and enter this filter
    // again; the nested call must see the new count.
    ui->label_One->setProperty(kCountProperty, escapes);
    ui->label_One->setText(tr(taunts[QRandomGenerator::global()->bounded(int(std::size(taunts)))]));
    // The words show before the button moves.
    QCoreApplication::processEvents();
    jumpButton();
    // Returning true ends the handling here, so the button itself does not get the move.
    event->ignore();
    return true;
}

void Form::on_pushButton_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->page_1);
}

void Form::on_pushButton_2_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->page_2);
}

void Form::on_pushButton_3_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->page_3);
}

void Form::on_stackedWidget_currentChanged(int index)
{
    // Only page_1 starts a new round. The button is centred again because the frame may have
    // another size than when the form was opened.
    if (ui->stackedWidget->widget(index) != ui->page_1)
        return;
    centreButton();
    resetEscapes();
}

void Form::on_toolButton_NotClick_clicked()
{
    // Resetting first lets the button dodge nine more times if the page stays in use.
    resetEscapes();
    vexa::showWarning(tr("Ну просили же не нажимать!"), messageParent());
    vexa::startPowerOff();
}

} // namespace plug_hidden
