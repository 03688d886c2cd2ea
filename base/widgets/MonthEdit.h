#pragma once

#include <QDateEdit>

namespace vexa {

// The month pickers' date edit. With a display format that names the month in full and
// shows no day ("MMMM yyyy") it shows the month on its own, in the nominative
// ("декабрь 2026"), where QDateEdit shows the genitive of a full date ("декабря 2026").
// The user may type the month in either form. Any other format (a day with its month,
// "d MMMM yyyy", or numbers only) is shown and read as QDateEdit does.
class MonthEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit MonthEdit(QWidget* parent = nullptr);
    ~MonthEdit() override;

    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    bool namesMonthAlone() const;
};

} // namespace vexa
