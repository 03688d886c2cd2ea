// Any file as a ".jrt" report template: the report view's listing must read it without
// crashing and take it exactly when it holds a JSON object; every template it takes is then
// filled by the template engine with a small reply of two objects, tariffs, an empty and a
// non-numeric reading, as a report request would. The template editor opens the same file
// and answers with exactly one message, the file's error or its "loaded".
#include "modules/plug_reportview/DialogTemplates.h"
#include "modules/plug_reportview/ReportEngine.h"
#include "modules/plug_reportview/ReportTemplate.h"
#include "widgets/DialogResponder.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QToolButton>

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>

using plug_reportview::DialogTemplates;
using plug_reportview::ReportEngine;
using plug_reportview::ReportFilters;
using plug_reportview::ReportTemplate;

namespace {

QJsonObject value(const QString& val, int titleId, int postfixNum)
{
    return {{"edId", 10}, {"titleId", titleId}, {"prefixNum", 0}, {"postfixNum", postfixNum}, {"val", val}};
}

QJsonObject readingDate(int day, const QJsonArray& values)
{
    return {{"date", QString("2026-11-%1 00:00:00").arg(day, 2, 10, QLatin1Char('0'))}, {"values", values}};
}

QJsonObject device(int devType, int transKoef, const QJsonArray& dates)
{
    return {{"devType", devType},     {"zavNum", "12345678"}, {"modelName", "ВСХ-15"}, {"manufName", "Бетар"},
            {"transKoef", transKoef}, {"resCode", 2},         {"devValues", dates}};
}

const QJsonArray& reply()
{
    static const QJsonArray rows{QJsonObject{
        {"name", "г. Тула, ул. Ленина, д. 5"},
        {"objects",
         QJsonArray{
             QJsonObject{{"obj", "кв. 1"},
                         {"objType", 3},
                         {"abonentName", "Иванов Иван Иванович"},
                         {"devices", QJsonArray{device(7, 1,
                                                       {readingDate(1, {value("1", 5, 0), value("2", 5, 1)}),
                                                        readingDate(2, {}), readingDate(3, {value("abc", 5, 0)}),
                                                        readingDate(4, {value("5", 5, 0), value("10", 5, 1)})})}}},
             QJsonObject{{"obj", "офис 1"},
                         {"objType", 5},
                         {"abonentName", ""},
                         {"devices",
                          QJsonArray{device(
                              2, 40, {readingDate(1, {value("7", 1, 0)}), readingDate(2, {value("9.5", 1, 0)})})}}}}}}};
    return rows;
}

ReportFilters filters()
{
    ReportFilters f;
    f.organisation = "ООО «Водоканал»";
    f.address = "г. Тула, ул. Ленина, д. 5";
    f.object = "кв. 1";
    f.objectRow = QJsonObject{{"id", 2001}, {"objType", 3}};
    f.hasObject = true;
    f.device = QJsonObject{{"id", "5001"}, {"modelName", "ВСХ-15"}, {"zavNum", "12345678"}};
    f.hasDevice = true;
    f.start = QDate(2026, 11, 1);
    f.end = QDate(2026, 11, 30);
    f.now = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    return f;
}

// The editor's "Open file..." on the file, its file dialog answered with it.
void openInEditor(const QString& folder, const QString& path)
{
    static DialogTemplates editor(nullptr, folder);
    static vexa::DialogResponder responder;
    responder.clear();
    responder.setFileDialogAnswer([&path](vexa::FileDialogRequest&) { return path; });
    editor.findChild<QToolButton*>(QStringLiteral("toolButton_Open"))->click();
    if (responder.fileDialogs().size() != 1 || responder.messageBoxes().size() != 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QFile file(folder.filePath(QStringLiteral("t.jrt")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != qint64(size))
        std::abort();
    file.close();

    QList<ReportTemplate::Listed> templates;
    bool isObject = false;
    {
        // Qt 5.15's JSON parser leaks on some malformed objects (a key given twice with
        // containers); those are not ours, so only the reading is left out of leak checks.
        __lsan::ScopedDisabler parserLeaks;
        templates = ReportTemplate::list(folder.path(), QStringLiteral("Стандартный: "));
        isObject = QJsonDocument::fromJson(bytes).isObject();
    }
    if (templates.size() != (isObject ? 1 : 0))
        std::abort();
    for (const ReportTemplate::Listed& listed : templates) {
        const QJsonObject& reportTemplate = listed.object;
        if (!listed.title.startsWith(QStringLiteral("Стандартный: ")))
            std::abort();
        const QStringList parts{reportTemplate.value("htmlTop").toString(), reportTemplate.value("htmlBody").toString(),
                                reportTemplate.value("htmlBot").toString()};
        ReportTemplate::usedVariables(reportTemplate.value("var").toArray(), parts);
        ReportEngine::build(reportTemplate, filters(), reply());
    }
    {
        // The editor parses the file itself; Qt's parser leaks as above.
        __lsan::ScopedDisabler parserLeaks;
        openInEditor(folder.path(), file.fileName());
    }
    return 0;
}
