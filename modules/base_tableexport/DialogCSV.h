#pragma once

#include <QDialog>

namespace Ui {
class DialogCSV;
}

namespace base_session {
class Interface;
}

namespace base_tableexport {

// Asks for the CSV file's encoding, line end, column delimiter and the separator that
// stands for line breaks inside a cell. The choices confirmed with "OK" are kept per user
// in the session profile and offered again; cancelled ones are not kept.
class DialogCSV : public QDialog
{
    Q_OBJECT

public:
    DialogCSV(QWidget* parent, base_session::Interface* profile);
    ~DialogCSV() override;

    void getSettings(QChar& delimiter, QString& codecName, QString& lineEnd, QString& multilineSeparator) const;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void fillCodePages();
    void fillColumnDelimiters();
    void fillMultilineDelimiters();
    void restoreLineEnd();

    const QString keyPrefix;
    Ui::DialogCSV* ui;
    base_session::Interface* profile;
};

} // namespace base_tableexport
