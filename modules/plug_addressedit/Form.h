#pragma once

#include "AddressSuggestions.h"

#include "frame/EditorForm.h"

class QCheckBox;
class QLineEdit;

namespace Ui {
class Form;
}

namespace talvix {
class BusyGuard;
}

namespace plug_addressedit {

// The address editor: adds one address (and, at once, a numbered series of its flats) or
// edits one, with the address text completed from the suggestion service. Other modules
// open it with CompanyId and either New or AddressId.
class Form : public talvix::EditorForm
{
    Q_OBJECT
    // How long a suggestion request may take, in milliseconds; tests shorten it.
    Q_PROPERTY(int suggestTimeout MEMBER suggestTimeout)

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // The editor's opening; a suggestion key that has left the settings is told after the
    // opening's busy text has gone.
    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;

    // The suggested address with a dot after each word that is a known abbreviation
    // ("г Москва, ул Тверская" gives "г. Москва, ул. Тверская").
    Q_INVOKABLE QString addAbbreviationDots(const QString& text) const;

private slots:
    void on_pushButton_Cancel_clicked();
    void on_pushButton_Save_clicked();
    void on_checkBox_PostIndex_toggled(bool checked);
    void on_checkBox_Lat_toggled(bool checked);
    void on_checkBox_Long_toggled(bool checked);
    void on_checkBox_Note_toggled(bool checked);
    void on_checkBox_Fias_toggled(bool checked);
    void on_lineEdit_Address_textChanged(const QString& text);
    void on_toolButton_SearchFias_clicked();

private:
    // A field sent only while its box is ticked: its reply key (in the row, or in the row's
    // data object) and its request key.
    struct OptionalField
    {
        QCheckBox* check;
        QLineEdit* edit;
        QLatin1String replyKey;
        QLatin1String requestKey;
        bool inData = false;
    };
    QList<OptionalField> optionalFields() const;

    bool readParameters(talvix::OpeningParameters* reader) override;
    bool loadData() override;
    bool readAddress();
    bool fillCompanies();
    void enableOptionalEdits();
    void updateSaveButton();
    // The chosen suggestion's entry (connected by address, not by name: it has no widget).
    void on_menuTriggered(bool checked);

    bool readChosenCompany(qint64* id) const;
    void addAddressParameters(qint64 chosenCompanyId);
    // The flats of a new address; false, with the message shown, when they are not added.
    bool addObjects(const QString& newId, qint64 chosenCompanyId, talvix::BusyGuard* busy);
    void keepAddedAddress(qint64 id, qint64 chosenCompanyId);
    void refuseSave(talvix::BusyGuard* busy, const QString& error, QWidget* parent);

    Ui::Form* ui;
    AddressSuggestions suggestions;
    // Why the suggestion key left the settings at this opening; empty when it did not.
    QString keyLossText;
    int suggestTimeout = AddressSuggestions::kDefaultTimeoutMs;
    qint64 companyId = 0;
    qint64 addressId = 0;
};

} // namespace plug_addressedit
