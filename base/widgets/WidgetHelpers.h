#pragma once

#include <QString>

class QLayout;
class QLineEdit;
class QObject;
class QWidget;

// Helpers for single widgets. Each accepts null pointers and then does nothing (those
// with a result return false).
namespace vexa {

// The first of the application's top-level widgets whose class is exactly "MainWindow".
QWidget *mainWindow();

// Exchanges the values of two widgets of the same class (combo box, line edit, spin
// boxes, check box); anything else is left alone.
void swapWidgetValues(QWidget *a, QWidget *b);

// Makes the line edit at least as wide as its placeholder text needs under its style
// (a line edit's own width hint knows nothing of it).
void fitPlaceholder(QLineEdit *edit);

// Takes every item out of the layout and deletes it with its widget.
void clearLayout(QLayout *layout);

// Keep one widget's (or action's) value in an INI file, under the group named after the
// outermost ancestor ("TopParent" without a parent) and the key prefix + object name.
bool saveWidgetState(QObject *object, const QString &fileName, const QString &keyPrefix);
bool restoreWidgetState(QObject *object, const QString &fileName, const QString &keyPrefix);

} // namespace vexa
