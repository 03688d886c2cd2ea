#pragma once

#include "frame/listform/ListForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Ui {
class Form;
}

namespace plug_userlist {

// The user accounts, filtered by organisation, account type, state and optionally by
// login, e-mail and phone; adds and edits accounts in DialogUser and deletes them.
class Form : public talvix::ListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    QList<talvix::ListColumn> columns() const override;
    QString listCommand() const override;
    bool addListParameters() override;
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;
    void addRecord() override;
    void editRecord(qint64 id) override;
    void deleteRecord(qint64 id) override;
    QString exportHeader() const override;

private:
    // This list's text for a record it cannot read, also for a malformed field.
    static QString malformedText();
    // Adds the ticked filter's text; false with the filter's "not filled" text when empty.
    bool addTextFilter(const char* key, const QCheckBox* check, const QLineEdit* edit, const QString& emptyText);
    void fillTypeFilter();
    void fillStateFilter();
    bool fillCompanies();
    // Whether the logged-in user may change the current row's account.
    bool mayManageRow(int row) const;
    void followRankOnRow();
    // Runs the editor for the record; reloads the list when it saved.
    void runEditor(qint64 id, int row);

    Ui::Form* ui;
};

} // namespace plug_userlist
