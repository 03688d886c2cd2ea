/*
 * Translates the state of the radio buttons and date edits into a period kind, display formats,
 * request parameters and a JSON object. Apart from the widget pointers it stores nothing, so each
 * call reads the widgets as they are at that moment. The pointers are used without a null test:
 * the owner must set them all and keep the widgets alive.
 */
#include "PeriodChoice.h"

#include "iface/BaseTransportInterface.h"

#include <QDateEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace talvix {

namespace {

const char kDateFormat[] = "yyyy-MM-dd";

QString wireDate(const QDate& date)
{
    return date.toString(QLatin1String(kDateFormat));
}

} // namespace

PeriodChoice::PeriodChoice(const Widgets& widgets)
    : w(widgets)
{
}

PeriodKind PeriodChoice::kind() const
{
    if (w.year->isChecked())
        return PeriodKind::Year;
    if (w.month->isChecked())
        return PeriodKind::Month;
    if (w.day->isChecked())
        return PeriodKind::Day;
    if (w.period->isChecked())
        return PeriodKind::Period;
    return PeriodKind::None;
}

QList<QAbstractButton*> PeriodChoice::buttons() const
{
    return {w.day, w.month, w.year, w.period};
}

void PeriodChoice::updateDateEdits() const
{
    const bool period = w.period->isChecked();
    w.end->setVisible(period);
    w.dash->setVisible(period);
    // Only the display changes: the edit still holds a full date, so a chosen year goes out as a
    // date with month and day.
    if (w.year->isChecked())
        w.start->setDisplayFormat(QStringLiteral("yyyy"));
    else if (w.month->isChecked())
        w.start->setDisplayFormat(QStringLiteral("MMM yyyy"));
    else
        w.start->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

void PeriodChoice::readDates(QDate* start, QDate* end, bool swap) const
{
    *start = w.start->date();
    *end = w.end->date();
    // Equal dates count as ordered. Without swap a backwards period is returned as it stands.
    if (!swap || !w.period->isChecked() || *start <= *end)
        return;
    // Both blockers last until the method returns, so they cover the two setDate calls.
    const QSignalBlocker startBlocker(w.start);
    const QSignalBlocker endBlocker(w.end);
    // The outputs still hold the old dates here, so 10 March to 1 March becomes 1 March to 10
    // March. They are read again afterwards because an edit may clamp a date to its own range.
    w.start->setDate(*end);
    w.end->setDate(*start);
    *start = w.start->date();
    *end = w.end->date();
}

void PeriodChoice::addRequestFields(base_transport::Interface* transport, const QDate& start, const QDate& end) const
{
    if (kind() == PeriodKind::Period) {
        transport->addParamString(QStringLiteral("Period"), QStringLiteral("period"));
        transport->addParamString(QStringLiteral("StartDate"), wireDate(start));
        transport->addParamString(QStringLiteral("EndDate"), wireDate(end));
        return;
    }
    // Only the word for the kind comes from here; the date sent is the caller's start, not the
    // edit's.
    const QJsonObject fields = navigationFields();
    if (fields.contains(QStringLiteral("Period")))
        transport->addParamString(QStringLiteral("Period"), fields.value(QStringLiteral("Period")).toString());
    transport->addParamString(QStringLiteral("Date"), wireDate(start));
}

QJsonObject PeriodChoice::navigationFields() const
{
    const QString startText = wireDate(w.start->date());
    // A free period carries two dates and no "Date"; the other kinds carry "Date" alone.
    if (w.period->isChecked())
        return {{QStringLiteral("Period"), QStringLiteral("period")},
                {QStringLiteral("StartDate"), startText},
                {QStringLiteral("EndDate"), wireDate(w.end->date())}};
    QJsonObject fields{{QStringLiteral("Date"), startText}};
    if (w.day->isChecked())
        fields.insert(QStringLiteral("Period"), QStringLiteral("day"));
    else if (w.month->isChecked())
        fields.insert(QStringLiteral("Period"), QStringLiteral("month"));
    else if (w.year->isChecked())
        fields.insert(QStringLiteral("Period"), QStringLiteral("year"));
    return fields;
}

QString PeriodChoice::shownPeriod() const
{
    // The date's text follows the edit's display format, so updateDateEdits must have run since
    // the last change of button.
    for (QRadioButton* button : {w.year, w.month, w.day}) {
        if (button->isChecked())
            return button->text() + QStringLiteral(": ") + w.start->text();
    }
    if (w.period->isChecked())
        return w.period->text() + QStringLiteral(": ") + w.start->text() + QStringLiteral(" - ") + w.end->text();
    return QString();
}

} // namespace talvix
