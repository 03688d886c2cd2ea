#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include <functional>

// What the task manager's tests share: the shown state of a dialog's controls, a press of
// one of its buttons and the answers to the editor and column editor dialogs.
namespace schedtasks_test {

inline QWidget* child(QWidget* root, const QString& name)
{
    return root->findChild<QWidget*>(name);
}

// The state of a control as a text: a box's current text, a spin box's value and range,
// a date, a check box's state and whether it can be used, a line edit's text, a list's
// items with the current one marked "*".
inline QString shown(QWidget* root, const QString& name)
{
    QWidget* widget = child(root, name);
    if (!widget)
        return QStringLiteral("<missing>");
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return box->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return QStringLiteral("%1 (%2..%3)").arg(spin->value()).arg(spin->minimum()).arg(spin->maximum());
    if (auto* date = qobject_cast<QDateEdit*>(widget))
        return date->date().toString(Qt::ISODate);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return QString(button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"))
               + (button->isEnabled() ? QString() : QStringLiteral(", disabled"));
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QStringList items;
        for (int row = 0; row < list->count(); ++row)
            items << (row == list->currentRow() ? QStringLiteral("*") : QString()) + list->item(row)->text();
        return items.join(QLatin1Char('|'));
    }
    return QStringLiteral("<unknown>");
}

inline bool press(QWidget* root, const QString& name)
{
    auto* button = qobject_cast<QAbstractButton*>(child(root, name));
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

inline bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Answers the task editor and, inside it, the column editor, each with its own action;
// a dialog without an action is rejected.
struct DialogActions
{
    std::function<int(QDialog*)> editor;
    std::function<int(QDialog*)> column;

    int operator()(QDialog* dialog) const
    {
        const auto& action = dialog->objectName() == QLatin1String("ColumEdit") ? column : editor;
        return action ? action(dialog) : int(QDialog::Rejected);
    }
};

} // namespace schedtasks_test
