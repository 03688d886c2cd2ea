#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLabel;
class QTableWidget;
class QWidget;

namespace talvix {
namespace test {

// Works a module Form the way a user does, through the object names of its designer form:
// chooses in filter boxes, types into fields, presses the standard buttons (update,
// search, export, expand) and the Copy keys. Each call returns false, with the missing
// control in error(), when the form has no such control:
//
//     FormDriver form(widget);
//     QVERIFY2(form.choose(QStringLiteral("comboBox_FilterRes"), 2), qPrintable(form.error()));
//     QVERIFY(form.update());
//     QCOMPARE(form.rowTexts(0), (QStringList{...}));
class FormDriver
{
public:
    explicit FormDriver(QWidget* form);

    // Makes the item current as a user's choice would (signals included).
    bool choose(const QString& filterName, int index);
    // The first item whose user-role data equals the value.
    bool chooseData(const QString& filterName, const QVariant& data);
    // Replaces the line edit's text by typing the new one.
    bool type(const QString& fieldName, const QString& text);
    bool click(const QString& buttonName);
    // Enables the button first, as a stale state could leave it, and clicks it.
    bool clickAnyway(const QString& buttonName);

    bool update();
    // Types the text into the search field and presses Return there.
    bool search(const QString& text);
    bool exportTable();
    bool expand();
    // The Copy key sequence sent to the Form.
    void copy();

    QTableWidget* table() const;
    QComboBox* filter(const QString& name) const;
    // The text of the action bar's count label.
    QString countText() const;
    // The cells' texts of a result table row ("<none>" for an empty cell).
    QStringList rowTexts(int row) const;
    // The navigator buttons the form shows ("Show", "Add", "Edit", "Del" of
    // toolButton_Nav...), only the enabled ones when asked.
    QStringList navigatorButtons(bool enabledOnly) const;
    QString error() const { return lastError; }

private:
    template <typename Widget> Widget* control(const QString& name);

    QWidget* form;
    QString lastError;
};

} // namespace test
} // namespace talvix
