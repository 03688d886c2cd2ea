/*
 * Drives a form from outside by finding its child widgets by object name and acting on them as
 * user input would. The acting calls look their widget up through one template that records what
 * was missing, and the named shortcuts such as update and search are built on the general click
 * and type. The reading calls leave the error text alone and give null or empty results instead
 * when a widget is absent.
 */
#include "testkit/FormDriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace talvix {
namespace test {

FormDriver::FormDriver(QWidget* driven)
    : form(driven)
{
}

template <typename Widget> Widget* FormDriver::control(const QString& name)
{
    auto* widget = form->findChild<Widget*>(name);
    // Written on failure and not cleared on success, so the text is meaningful only right after a
    // call that returned false.
    if (!widget)
        lastError = QStringLiteral("The form has no control %1.").arg(name);
    return widget;
}

bool FormDriver::choose(const QString& filterName, int index)
{
    auto* box = control<QComboBox>(filterName);
    if (!box)
        return false;
    // Without this check an index of -1 would deselect the box's item instead of failing. It also
    // catches chooseData's unmatched value, for which findData gives -1.
    if (index < 0 || index >= box->count()) {
        lastError = QStringLiteral("%1 has no item %2.").arg(filterName).arg(index);
        return false;
    }
    // Qt emits no change signal when the index is already the current one.
    box->setCurrentIndex(index);
    return true;
}

bool FormDriver::chooseData(const QString& filterName, const QVariant& data)
{
    auto* box = control<QComboBox>(filterName);
    return box && choose(filterName, box->findData(data));
}

bool FormDriver::type(const QString& fieldName, const QString& text)
{
    auto* field = control<QLineEdit>(fieldName);
    if (!field)
        return false;
    field->clear();
    // Key by key, with the character as the event's text: QTest::keyClicks knows Latin
    // letters only.
    for (const QChar character : text) {
        // The key code is 0, so the field takes the character from the event's text alone. A
        // character the field's validator or length limit rejects is dropped, and the call still
        // returns true.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(field, &press);
    }
    return true;
}

bool FormDriver::click(const QString& buttonName)
{
    auto* button = control<QAbstractButton>(buttonName);
    if (!button)
        return false;
    // QAbstractButton::click() does nothing on a disabled button, yet the result is still true: it
    // says the button exists, not that it reacted.
    button->click();
    return true;
}

bool FormDriver::clickAnyway(const QString& buttonName)
{
    auto* button = control<QAbstractButton>(buttonName);
    if (!button)
        return false;
    // The button stays enabled afterwards unless the form itself disables it again.
    button->setEnabled(true);
    button->click();
    return true;
}

bool FormDriver::update()
{
    return click(QStringLiteral("toolButton_ActUpdate"));
}

bool FormDriver::search(const QString& text)
{
    if (!type(QStringLiteral("lineEdit_ActSearch"), text))
        return false;
    // The lookup cannot fail here, as type() has just found the same field.
    QTest::keyClick(control<QLineEdit>(QStringLiteral("lineEdit_ActSearch")), Qt::Key_Return);
    return true;
}

bool FormDriver::exportTable()
{
    return click(QStringLiteral("toolButton_ActExcel"));
}

bool FormDriver::expand()
{
    return click(QStringLiteral("toolButton_Expand"));
}

void FormDriver::copy()
{
    QTest::keySequence(form, QKeySequence::Copy);
}

QTableWidget* FormDriver::table() const
{
    return form->findChild<QTableWidget*>(QStringLiteral("tableWidget_Result"));
}

QComboBox* FormDriver::filter(const QString& name) const
{
    return form->findChild<QComboBox*>(name);
}

QString FormDriver::countText() const
{
    const auto* label = form->findChild<QLabel*>(QStringLiteral("label_ActCount"));
    return label ? label->text() : QString();
}

QStringList FormDriver::navigatorButtons(bool enabledOnly) const
{
    QStringList names;
    for (const char* name : {"Show", "Add", "Edit", "Del"}) {
        // "Show" becomes "toolButton_NavShow". isHidden() rather than isVisible() is asked, so a
        // button that was not hidden itself counts even while the form is not on screen.
        const auto* button = form->findChild<QToolButton*>(QStringLiteral("toolButton_Nav") + QLatin1String(name));
        if (button && !button->isHidden() && (!enabledOnly || button->isEnabled()))
            names << QLatin1String(name);
    }
    return names;
}

QStringList FormDriver::rowTexts(int row) const
{
    QStringList texts;
    const QTableWidget* result = table();
    for (int column = 0; result && column < result->columnCount(); ++column) {
        const QTableWidgetItem* item = result->item(row, column);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

} // namespace test
} // namespace talvix
