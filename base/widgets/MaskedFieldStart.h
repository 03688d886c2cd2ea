#pragma once

#include <QObject>

class QLineEdit;
class QWidget;

namespace vexa {

// A click into an empty field with an input mask leaves the cursor where the click fell,
// often past the first blank, and what the user types then fills the field from there (or
// not at all). With this filter installed such a click puts the cursor on the first
// position; a field that holds text keeps the cursor where the user clicked.
class MaskedFieldStart : public QObject
{
    Q_OBJECT

public:
    explicit MaskedFieldStart(QLineEdit *field);

    // Installs the filter on every line edit under the root (and the root itself) that
    // has an input mask.
    static void installUnder(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field;
};

} // namespace vexa
