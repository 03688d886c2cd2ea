#pragma once

#include "ReadingsTable.h"

#include <QDate>
#include <QJsonObject>
#include <QList>

class QAbstractButton;
class QDateEdit;
class QRadioButton;
class QWidget;

namespace base_transport {
class Interface;
}

namespace talvix {

// The period buttons and date edits of an address readings form: which kind they choose,
// how the dates show, and the period as the request and the one-meter views take it.
class PeriodChoice
{
public:
    struct Widgets
    {
        QRadioButton* year = nullptr;
        QRadioButton* month = nullptr;
        QRadioButton* day = nullptr;
        QRadioButton* period = nullptr;
        QDateEdit* start = nullptr;
        QDateEdit* end = nullptr;
        QWidget* dash = nullptr; // the "-" between the two dates
    };

    explicit PeriodChoice(const Widgets& widgets);

    PeriodKind kind() const;
    // The buttons in the order their saved states are restored: day, month, year, period.
    QList<QAbstractButton*> buttons() const;
    // The end date and the dash only for a free period; the start date as a year, a month
    // or a day.
    void updateDateEdits() const;
    // The two dates. With swap, a free period chosen backwards is first put in order in
    // the edits, without their slots taking it for a choice of the user's.
    void readDates(QDate* start, QDate* end, bool swap) const;
    // "Period" with "StartDate" and "EndDate", or "Period" (when a kind is chosen) and "Date".
    void addRequestFields(base_transport::Interface* transport, const QDate& start, const QDate& end) const;
    // The period as the one-meter views take it.
    QJsonObject navigationFields() const;
    // The checked button's text and the shown dates, for an export's header.
    QString shownPeriod() const;

private:
    Widgets w;
};

} // namespace talvix
