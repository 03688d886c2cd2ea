#pragma once

#include "metering/ValueRecord.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <functional>

namespace plug_reportview {

// What the report view's filters hold when a report is built. Texts are as the filters
// show them; an entry without data has a null row.
struct ReportFilters
{
    QString organisation;
    QString address;
    QString object;
    QJsonObject objectRow;
    bool hasObject = false;
    QJsonObject device;
    bool hasDevice = false;
    QDate start;
    QDate end;
    QDateTime now;
};

// Fills a report template (a ".jrt" object) with the rows of the server's "Report" reply:
// the fixed variables first, then the row part once per reading date of every meter, with
// consumption between consecutive dates, row sums and report totals. Texts that come from
// the server are HTML-escaped; the template's own HTML is used as written.
class ReportEngine
{
public:
    // Every occurrence, case-sensitive, in one pass: text that value brings in is not
    // searched again.
    static QString replaceAll(const QString& text, const QString& placeholder, const QString& value);
    // The first element of vars named name; an empty object when there is none.
    static QJsonObject findVariable(const QJsonArray& vars, const QString& name);
    // The number in a pattern such as "0,000": the first "," (else ".") is the separator
    // printed, the characters after it the decimals, those before it the least count of
    // integer digits.
    static QString formatNumber(double value, const QString& pattern);
    // Whether an object of objType passes the template's object filter code.
    static bool objectFilterAdmits(int filterCode, int objType);

    // The whole report: top part, rows, bottom part.
    static QString build(const QJsonObject& reportTemplate, const ReportFilters& filters, const QJsonArray& rows);
    // The same, asking keepGoing before each meter; false, with no report, once it says no.
    static bool build(const QJsonObject& reportTemplate, const ReportFilters& filters, const QJsonArray& rows,
                      const std::function<bool()>& keepGoing, QString* report);

private:
    static constexpr int kSlots = 10;

    struct Slot
    {
        talvix::ValueRecord record;
        bool set = false;
    };

    struct Totals
    {
        double values[kSlots] = {};
        double consumption[kSlots] = {};
    };

    struct Device
    {
        int objType = 0;
        int devType = 0;
        double transKoef = 1;
    };

    ReportEngine(const QJsonObject& reportTemplate);

    void fillFixedVariables(const ReportFilters& filters);
    // False when keepGoing stopped it.
    bool addAddress(const QJsonObject& address, const std::function<bool()>& keepGoing);
    void addDevice(const QString& objectText, int objType, const QJsonObject& device);
    void addReadingDate(const QString& deviceText, const Device& device, int j, const QJsonObject& date);
    void fillValues(QString* row, const Device& device, const QList<talvix::ValueRecord>& records) const;
    void addValueSums(QString* row, const Device& device, const QList<talvix::ValueRecord>& records);
    void fillConsumption(QString* row, const Device& device, int j, const QList<talvix::ValueRecord>& records,
                         double rowConsumption[]);
    QString totalsInBottom() const;

    QJsonObject variable(const QString& prefix, int n) const;
    int firstMatchingSlot(const QString& prefix, const talvix::ValueRecord& record, int objType = -1) const;
    static bool prepare(const talvix::ValueRecord& record, const QJsonObject& variable, double* number);
    static QString formatOf(const QJsonObject& variable, const QString& fallback);
    static QString blankValuePlaceholders(const QString& row);

    QString top;
    QString body;
    QString bottom;
    QJsonArray vars;
    // Per slot prefix ("%VAL_" and the others) the variable of each slot, empty when the
    // template has none.
    QHash<QString, QVector<QJsonObject>> slotVariables;
    bool delEmpty = false;
    QString resource;
    QString valueDatePattern;
    QString rowsText;
    Totals totals;
    Slot previous[kSlots];
};

} // namespace plug_reportview
