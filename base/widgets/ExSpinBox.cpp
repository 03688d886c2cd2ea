#include "widgets/ExSpinBox.h"

#include <QKeyEvent>

namespace vexa {

ExSpinBox::ExSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

ExSpinBox::~ExSpinBox() = default;

bool ExSpinBox::leadingZero() const
{
    return m_leadingZero;
}

void ExSpinBox::setLeadingZero(bool on)
{
    m_leadingZero = on;
    // Setting the prefix again makes the spin box rebuild the text it shows, so a value
    // set before the flag is shown in the new form at once.
    setPrefix(prefix());
    update();
}

void ExSpinBox::keyPressEvent(QKeyEvent *event)
{
    emit keyPressed(event->key());
    if (event->key() == Qt::Key_Return)
        emit returnPressed();
    QAbstractSpinBox::keyPressEvent(event);
}

QString ExSpinBox::textFromValue(int value) const
{
    const int base = displayIntegerBase();
    if (!m_leadingZero)
        return QString::number(value, base).toUpper();
    const int width = QString::number(maximum(), base).size();
    return QStringLiteral("%1").arg(value, width, base, QLatin1Char('0')).toUpper();
}

} // namespace vexa
