#pragma once

#include "frame/FormFrame.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QString>

namespace talvix {

class OpeningParameters;

// The Form of a record editor (addresses, objects, devices, accounts, subscribers): other
// modules open it with the record's ids and the New flag, and it shows the add or edit
// icon and title for that. The Form reads its own keys in readParameters and fills itself
// in loadData; init runs the opening around them.
class EditorForm : public FormFrame
{
    Q_OBJECT

public:
    EditorForm(QWidget* parent, module::Interface* module);

    // Binds the core modules and refuses an empty parameter list; then, under the busy
    // text, reads the Form's keys, the New flag (with its icon and title) and loads the
    // Form, which then ends its initialising. False, with lastError set, at the first step
    // that fails.
    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;

protected:
    // From the constructor: the window titles of a new record and of an existing one.
    // Without them the window keeps the module's title.
    void setEditorTitles(const QString& newTitle, const QString& editTitle);

    // The Form's own opening keys (its ids, its flags); false when one does not read,
    // with the reason in the reader's lastError.
    virtual bool readParameters(OpeningParameters* reader) = 0;
    // Fills the Form for a new record or loads the existing one; false with lastError set.
    virtual bool loadData() = 0;

    // Sends the table request the Form has built to "client.cgi" and gives the reply's
    // first record. False, with lastError set, when the request fails (the transport's
    // error), the reply holds no record (notFoundText, or without one the malformed data
    // text "Неверный формат данных.") or its first element is no object (that text too).
    bool readFirstRecord(QJsonObject* record, const QString& notFoundText = QString());
    // A text field of a record the server sent, read as the lists read it: a string as it
    // is, a number as its decimal text, empty for null and anything else (replyText); the
    // missing text when the record has no such field.
    static QString recordText(const QJsonObject& record, QLatin1String field, const QString& missing = QString());

    bool isNew() const { return m_new; }
    // Switches the Form between adding and editing, with the icon and title of each: an
    // added record that the Form goes on editing is no new one any more.
    void setNew(bool isNew);

private:
    bool m_new = false;
    QString m_newTitle;
    QString m_editTitle;
};

} // namespace talvix
