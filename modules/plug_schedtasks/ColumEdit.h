#pragma once

#include "TiteColumn.h"

#include <QDialog>
#include <QVector>

namespace Ui {
class ColumEdit;
}

namespace plug_schedtasks {

// One column of an export task: its kind from the column table, header name, width and,
// for the constant kind, its value. OK hands a new column to valueChanged.
class ColumEdit : public QDialog
{
    Q_OBJECT

public:
    // Edits the given column.
    ColumEdit(const task::TiteColumn* column, bool hideLength, QWidget* parent);
    // Proposes the kind at the position of the column table (the last kind past its end).
    ColumEdit(int position, bool hideLength, QWidget* parent);
    ~ColumEdit() override;

signals:
    void valueChanged(task::TiteColumn* parColumn);

private slots:
    void on_columnType_currentIndexChanged(int index);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    ColumEdit(bool hideLength, QWidget* parent);
    void showColumn(const task::TiteColumn& column);
    void showValueRow();

    Ui::ColumEdit* ui;
    bool ready = false;
    const bool hideLength;
    QVector<task::TiteColumn> kinds;
    QString chosenCode;
};

} // namespace plug_schedtasks
