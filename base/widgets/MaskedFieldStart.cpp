#include "widgets/MaskedFieldStart.h"

#include <QEvent>
#include <QLineEdit>

#include <algorithm>

namespace vexa {

namespace {

// Nothing typed yet: the text holds no letter and no digit (only the mask's separators).
bool holdsNothing(const QLineEdit *field)
{
    const QString text = field->text();
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

void installOn(QLineEdit *field)
{
    if (!field->inputMask().isEmpty() && !field->findChild<MaskedFieldStart *>(QString(), Qt::FindDirectChildrenOnly))
        field->installEventFilter(new MaskedFieldStart(field));
}

} // namespace

MaskedFieldStart::MaskedFieldStart(QLineEdit *watchedField)
    : QObject(watchedField)
    , field(watchedField)
{
}

void MaskedFieldStart::installUnder(QWidget *root)
{
    if (!root)
        return;
    if (auto *field = qobject_cast<QLineEdit *>(root))
        installOn(field);
    for (QLineEdit *field : root->findChildren<QLineEdit *>())
        installOn(field);
}

bool MaskedFieldStart::eventFilter(QObject *watched, QEvent *event)
{
    // The press has placed the cursor by then; the release moves nothing itself.
    if (watched == field && event->type() == QEvent::MouseButtonRelease && holdsNothing(field))
        field->setCursorPosition(0);
    return QObject::eventFilter(watched, event);
}

} // namespace vexa
