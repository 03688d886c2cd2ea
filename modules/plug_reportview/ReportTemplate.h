#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace plug_reportview {

// The report template file ".jrt": one compact JSON object with the report's title, the
// resource, period kind and object filter sent with the request, the three HTML parts
// and the variables they use. Also the editor's catalogue of 73 variables and the default
// template every new one starts from.
class ReportTemplate
{
public:
    struct Listed
    {
        QString title;
        QJsonObject object;
    };

    static const QString kExtension;      // "jrt"
    static const QString kStandardPrefix; // "Стандартный: "

    // The file dialogs' filter: "Шаблон отчетов (*.jrt)".
    static QString fileFilter();

    // The 13 fixed variables, then the 60 value variables, each with its defaults.
    static QJsonArray fixedVariables();
    static QJsonArray valueVariables();

    static QString defaultTop();
    static QString defaultBody();
    static QString defaultBottom();

    // The variables of the list, in its order, whose name occurs in one of the parts;
    // each name once.
    static QJsonArray usedVariables(const QJsonArray& variables, const QStringList& parts);

    // The templates of a folder in the order of their names (letter case ignored); files
    // that cannot be read, are empty or hold no JSON object are left out. The title is
    // the prefix and the name, or the file's own name when the template has none.
    static QList<Listed> list(const QString& folder, const QString& prefix);

    // Writes the object compactly through a temporary file that replaces fileName only
    // when all of it was written. False with the message in error.
    static bool write(const QString& fileName, const QJsonObject& reportTemplate, QString* error);
};

} // namespace plug_reportview
