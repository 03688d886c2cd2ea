/*
 * Exchanges values between two widgets, saves and restores a widget's state in an INI file, and
 * offers helpers for layouts, placeholders and finding the main window. Exchange and state
 * handling both choose their code by the exact class name from the meta-object. For the state,
 * stateHandlers pairs that name with a read and an apply function, and stateKey builds the entry's
 * name, so restoring finds a value only with the prefix, object name and top parent it was saved
 * under.
 */
#include "widgets/WidgetHelpers.h"

#include "widgets/ExSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <functional>
#include <type_traits>

namespace vexa {

namespace {

const char MainWindowClass[] = "MainWindow";
// Saving and restoring set the same codec, so non-ASCII texts read back as they were written.
const char SettingsCodec[] = "UTF-8";
const QString NoParentGroup = QStringLiteral("TopParent");

// How the value of one exactly named class is read and applied; apply returns false
// when the value could not be applied.
struct StateHandler
{
    const char *className;
    std::function<QVariant(QObject *)> read;
    std::function<bool(QObject *, const QVariant &)> apply;
};

// An unchecked cast: the object's class name must have been matched first.
template <typename T> T *as(QObject *object)
{
    return static_cast<T *>(object);
}

// The INI file returns plain values as text, so the apply functions convert to the type each
// setter needs. Spin boxes clip a value to their current limits, which therefore have to be set
// before restoring. A toolbar's isVisible is also false while its window is hidden, so its state
// is to be saved while the window is shown.
const QList<StateHandler> &stateHandlers()
{
    static const QList<StateHandler> handlers = {
        {"QComboBox", [](QObject *o) { return QVariant(as<QComboBox>(o)->currentText()); },
         [](QObject *o, const QVariant &v) {
             QComboBox *box = as<QComboBox>(o);
             // The text is stored rather than the index, so the choice survives a reordering of
             // the items. A text no longer in the list leaves the box as it is.
             const int index = box->findText(v.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
             if (index < 0)
                 return false;
             box->setCurrentIndex(index);
             return true;
         }},
        {"QLineEdit", [](QObject *o) { return QVariant(as<QLineEdit>(o)->text()); },
         [](QObject *o, const QVariant &v) {
             as<QLineEdit>(o)->setText(v.toString());
             return true;
         }},
        {"QSpinBox", [](QObject *o) { return QVariant(as<QSpinBox>(o)->value()); },
         [](QObject *o, const QVariant &v) {
             as<QSpinBox>(o)->setValue(v.toInt());
             return true;
         }},
        {"vexa::ExSpinBox", [](QObject *o) { return QVariant(as<QSpinBox>(o)->value()); },
         [](QObject *o, const QVariant &v) {
             as<QSpinBox>(o)->setValue(v.toInt());
             return true;
         }},
        {"QDoubleSpinBox", [](QObject *o) { return QVariant(as<QDoubleSpinBox>(o)->value()); },
         [](QObject *o, const QVariant &v) {
             as<QDoubleSpinBox>(o)->setValue(v.toDouble());
             return true;
         }},
        {"QCheckBox", [](QObject *o) { return QVariant(as<QCheckBox>(o)->isChecked()); },
         [](QObject *o, const QVariant &v) {
             as<QCheckBox>(o)->setChecked(v.toBool());
             return true;
         }},
        {"QToolBar", [](QObject *o) { return QVariant(as<QToolBar>(o)->isVisible()); },
         [](QObject *o, const QVariant &v) {
             as<QToolBar>(o)->setVisible(v.toBool());
             return true;
         }},
        {"QRadioButton", [](QObject *o) { return QVariant(as<QRadioButton>(o)->isChecked()); },
         [](QObject *o, const QVariant &v) {
             as<QRadioButton>(o)->setChecked(v.toBool());
             return true;
         }},
        {"QDateEdit", [](QObject *o) { return QVariant(as<QDateTimeEdit>(o)->dateTime()); },
         [](QObject *o, const QVariant &v) {
             as<QDateTimeEdit>(o)->setDateTime(v.toDateTime());
             return true;
         }},
        {"QTimeEdit", [](QObject *o) { return QVariant(as<QDateTimeEdit>(o)->dateTime()); },
         [](QObject *o, const QVariant &v) {
             as<QDateTimeEdit>(o)->setDateTime(v.toDateTime());
             return true;
         }},
        {"QDateTimeEdit", [](QObject *o) { return QVariant(as<QDateTimeEdit>(o)->dateTime()); },
         [](QObject *o, const QVariant &v) {
             as<QDateTimeEdit>(o)->setDateTime(v.toDateTime());
             return true;
         }},
        {"QAction", [](QObject *o) { return QVariant(as<QAction>(o)->isChecked()); },
         [](QObject *o, const QVariant &v) {
             as<QAction>(o)->setChecked(v.toBool());
             return true;
         }},
    };
    return handlers;
}

const StateHandler *stateHandler(const QObject *object)
{
    const QByteArray className = object->metaObject()->className();
    for (const StateHandler &handler : stateHandlers()) {
        if (className == handler.className)
            return &handler;
    }
    return nullptr;
}

// Climbs to the topmost parent and uses its object name as the settings group. With the prefix
// "a_", an object "name" under the root "Dialog" gets "Dialog/a_name", and one without a parent
// "TopParent/a_name". Parents in between do not count, so equally named objects under one root
// share an entry unless their prefixes differ.
QString stateKey(const QObject *object, const QString &keyPrefix)
{
    const QObject *root = object;
    while (root->parent())
        root = root->parent();
    const QString group = root == object ? NoParentGroup : root->objectName();
    return group + QLatin1Char('/') + keyPrefix + object->objectName();
}

// Only each item's text and user data move; icons and other roles are not carried over. Both
// current indexes are read before clear, which resets them.
void swapComboBoxes(QComboBox *a, QComboBox *b)
{
    QList<QPair<QString, QVariant>> itemsA;
    for (int i = 0; i < a->count(); ++i)
        itemsA.append({a->itemText(i), a->itemData(i)});
    const int indexA = a->currentIndex();
    const int indexB = b->currentIndex();
    a->clear();
    for (int i = 0; i < b->count(); ++i)
        a->addItem(b->itemText(i), b->itemData(i));
    b->clear();
    for (const auto &item : itemsA)
        b->addItem(item.first, item.second);
    a->setCurrentIndex(indexB);
    b->setCurrentIndex(indexA);
}

// The limits go first, so that neither value is clipped by the other box's old limits.
template <typename SpinBox> void swapSpinBoxes(SpinBox *a, SpinBox *b)
{
    constexpr bool hasDecimals = std::is_same<SpinBox, QDoubleSpinBox>::value;
    const auto minimum = a->minimum();
    const auto maximum = a->maximum();
    int decimals = 0;
    if constexpr (hasDecimals)
        decimals = a->decimals();
    const QString suffix = a->suffix();
    const QString prefix = a->prefix();
    const auto value = a->value();
    // The old settings of a are in locals by now, as the next lines overwrite them. If a allows 0
    // to 10 and b holds 50 in 0 to 100, a gets the wider limits and then 50; the other way round
    // 50 would become 10.
    a->setMinimum(b->minimum());
    a->setMaximum(b->maximum());
    // setValue rounds to the box's decimals, so they are set before the value.
    if constexpr (hasDecimals)
        a->setDecimals(b->decimals());
    a->setSuffix(b->suffix());
    a->setPrefix(b->prefix());
    a->setValue(b->value());
    b->setMinimum(minimum);
    b->setMaximum(maximum);
    if constexpr (hasDecimals)
        b->setDecimals(decimals);
    b->setSuffix(suffix);
    b->setPrefix(prefix);
    b->setValue(value);
}

void swapExSpinBoxes(ExSpinBox *a, ExSpinBox *b)
{
    swapSpinBoxes<QSpinBox>(a, b);
    const bool leadingZero = a->leadingZero();
    a->setLeadingZero(b->leadingZero());
    b->setLeadingZero(leadingZero);
}

void swapLineEdits(QLineEdit *a, QLineEdit *b)
{
    const QString textA = a->text();
    const QString textB = b->text();
    a->setText(textB);
    b->setText(textA);
}

void swapCheckBoxes(QCheckBox *a, QCheckBox *b)
{
    const QString textA = a->text();
    const bool checkedA = a->isChecked();
    const QString textB = b->text();
    const bool checkedB = b->isChecked();
    a->setText(textB);
    a->setChecked(checkedB);
    b->setText(textA);
    b->setChecked(checkedA);
}

} // namespace

// Takes the first top-level widget whose meta-object name is exactly "MainWindow"; a subclass with
// its own Q_OBJECT does not match. Gives null when there is none, so callers have to test the
// result.
QWidget *mainWindow()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (qstrcmp(widget->metaObject()->className(), MainWindowClass) == 0)
            return widget;
    }
    return nullptr;
}

// Does nothing when either widget is null, the classes differ, or the class is not listed below.
// The list is shorter than that of stateHandlers: date edits, for example, keep their values.
// Signals are not blocked, so connected slots run during the exchange.
void swapWidgetValues(QWidget *a, QWidget *b)
{
    if (!a || !b)
        return;
    const QByteArray className = a->metaObject()->className();
    if (className != b->metaObject()->className())
        return;
    if (className == "QComboBox")
        swapComboBoxes(as<QComboBox>(a), as<QComboBox>(b));
    else if (className == "QLineEdit")
        swapLineEdits(as<QLineEdit>(a), as<QLineEdit>(b));
    else if (className == "QSpinBox")
        swapSpinBoxes(as<QSpinBox>(a), as<QSpinBox>(b));
    else if (className == "vexa::ExSpinBox")
        swapExSpinBoxes(as<ExSpinBox>(a), as<ExSpinBox>(b));
    else if (className == "QDoubleSpinBox")
        swapSpinBoxes(as<QDoubleSpinBox>(a), as<QDoubleSpinBox>(b));
    else if (className == "QCheckBox")
        swapCheckBoxes(as<QCheckBox>(a), as<QCheckBox>(b));
}

void fitPlaceholder(QLineEdit *edit)
{
    if (!edit)
        return;
    // Polishing applies the style's font now; otherwise an edit not yet shown could be measured in
    // another font.
    edit->ensurePolished();
    // The margins QLineEdit keeps around its text besides the style's frame.
    const int kTextMargin = 2;
    const QMargins margins = edit->textMargins();
    const QSize text(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + margins.left() + margins.right()
                         + 2 * kTextMargin,
                     edit->fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const int width = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width();
    // The minimum only grows: a larger earlier one is kept, and a shorter placeholder later does
    // not reduce it.
    edit->setMinimumWidth(qMax(edit->minimumWidth(), width));
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // takeAt(0) hands over the first item and gives null once the layout is empty. widget() is
    // null for spacers and nested layouts, which delete accepts. The layout itself stays and can
    // be filled again.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

bool saveWidgetState(QObject *object, const QString &fileName, const QString &keyPrefix)
{
    if (!object)
        return false;
    QSettings settings(fileName, QSettings::IniFormat);
    if (!settings.isWritable())
        return false;
    settings.setIniCodec(SettingsCodec);
    const StateHandler *handler = stateHandler(object);
    if (!handler)
        return false;
    settings.setValue(stateKey(object, keyPrefix), handler->read(object));
    // Without sync the file would be written later, and status could not report a failed write
    // here.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool restoreWidgetState(QObject *object, const QString &fileName, const QString &keyPrefix)
{
    if (!object)
        return false;
    QSettings settings(fileName, QSettings::IniFormat);
    settings.setIniCodec(SettingsCodec);
    const StateHandler *handler = stateHandler(object);
    if (!handler)
        return false;
    // The current value is the default, so without a stored entry the object is given what it
    // already shows. The result is false if apply refuses the value, as with a combo box text that
    // is not found.
    return handler->apply(object, settings.value(stateKey(object, keyPrefix), handler->read(object)));
}

} // namespace vexa
