#include "widgets/MonthEdit.h"

namespace vexa {

namespace {

// The two forms of a month's full name: the one a month on its own takes and the one
// QDateEdit reads and writes (in Russian the genitive of a full date).
enum class MonthForm { Alone, OfDate };

QString monthName(const QLocale& locale, int month, MonthForm form)
{
    return form == MonthForm::Alone ? locale.standaloneMonthName(month, QLocale::LongFormat)
                                    : locale.monthName(month, QLocale::LongFormat);
}

// The word as a month's name in the other form; the word itself when it names no month.
QString renamedMonth(const QLocale& locale, const QString& word, MonthForm from, MonthForm to)
{
    for (int month = 1; month <= 12; ++month) {
        if (word.compare(monthName(locale, month, from), Qt::CaseInsensitive) == 0)
            return monthName(locale, month, to);
    }
    return word;
}

// The text with each whole word that names a month in one form put into the other; a
// word being typed that is not yet a name stays. The position, when given, moves with
// the text before it (the forms may differ in length: "март", "марта").
QString renameMonths(const QLocale& locale, const QString& text, MonthForm from, MonthForm to, int* position = nullptr)
{
    QString renamed;
    int movedPosition = position ? *position : 0;
    int index = 0;
    while (index < text.size()) {
        if (!text.at(index).isLetter()) {
            renamed += text.at(index++);
            continue;
        }
        int end = index;
        while (end < text.size() && text.at(end).isLetter())
            ++end;
        const QString word = text.mid(index, end - index);
        const QString name = renamedMonth(locale, word, from, to);
        if (position && *position >= end)
            movedPosition += name.size() - word.size();
        else if (position && *position > index)
            movedPosition = renamed.size() + qMin(*position - index, name.size());
        renamed += name;
        index = end;
    }
    if (position)
        *position = movedPosition;
    return renamed;
}

} // namespace

MonthEdit::MonthEdit(QWidget* parent)
    : QDateEdit(parent)
{
}

MonthEdit::~MonthEdit() = default;

QValidator::State MonthEdit::validate(QString& input, int& position) const
{
    if (!namesMonthAlone())
        return QDateEdit::validate(input, position);
    QString ofDate = renameMonths(locale(), input, MonthForm::Alone, MonthForm::OfDate, &position);
    const QValidator::State state = QDateEdit::validate(ofDate, position);
    input = renameMonths(locale(), ofDate, MonthForm::OfDate, MonthForm::Alone, &position);
    return state;
}

void MonthEdit::fixup(QString& input) const
{
    if (!namesMonthAlone()) {
        QDateEdit::fixup(input);
        return;
    }
    QString ofDate = renameMonths(locale(), input, MonthForm::Alone, MonthForm::OfDate);
    QDateEdit::fixup(ofDate);
    input = renameMonths(locale(), ofDate, MonthForm::OfDate, MonthForm::Alone);
}

QString MonthEdit::textFromDateTime(const QDateTime& dateTime) const
{
    const QString text = QDateEdit::textFromDateTime(dateTime);
    return namesMonthAlone() ? renameMonths(locale(), text, MonthForm::OfDate, MonthForm::Alone) : text;
}

QDateTime MonthEdit::dateTimeFromText(const QString& text) const
{
    if (!namesMonthAlone())
        return QDateEdit::dateTimeFromText(text);
    return QDateEdit::dateTimeFromText(renameMonths(locale(), text, MonthForm::Alone, MonthForm::OfDate));
}

// A month named in full without a day; a day makes the name the genitive of a date.
bool MonthEdit::namesMonthAlone() const
{
    return displayFormat().contains(QLatin1String("MMMM")) && !displayedSections().testFlag(DaySection);
}

} // namespace vexa
