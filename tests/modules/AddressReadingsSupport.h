#pragma once

#include "DeviceListsSupport.h"

#include <QBrush>
#include <QDate>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <initializer_list>

// What the tests of the two address readings tables share: reply records of
// "Get_PeriodValues", the period controls by name and the choices both tables keep.
namespace addressreadings {

using devicelists::child;
using devicelists::chooseData;
using devicelists::tick;

// A value record of cold water's volume (title 5, unit 10, "м³"); a reading that is no
// text stands for one the server sent as a number.
inline QJsonObject value(const QJsonValue& val, const QString& ras = QString(), int postfixNum = 0, int titleId = 5)
{
    QJsonObject record{{QStringLiteral("titleId"), titleId},
                       {QStringLiteral("edId"), 10},
                       {QStringLiteral("prefixNum"), 0},
                       {QStringLiteral("postfixNum"), postfixNum},
                       {QStringLiteral("val"), val}};
    if (!ras.isNull())
        record.insert(QStringLiteral("ras"), ras);
    return record;
}

inline QJsonObject device(qint64 id, const QJsonArray& valTable, int resCode = 2)
{
    return {{QStringLiteral("id"), double(id)},   {QStringLiteral("info"), QStringLiteral("ВСХ-15 №%1").arg(id)},
            {QStringLiteral("titleId"), 5},       {QStringLiteral("edId"), 10},
            {QStringLiteral("resCode"), resCode}, {QStringLiteral("valTable"), valTable}};
}

inline QJsonObject object(int objType, qint64 objectId, const QJsonArray& devices,
                          const QString& subscriber = QString())
{
    return {
        {QStringLiteral("objType"), objType},
        {QStringLiteral("abonentId"), double(objectId + 1000)},
        {QStringLiteral("objectId"), double(objectId)},
        {QStringLiteral("abonentInfo"), subscriber.isNull() ? QStringLiteral("Абонент %1").arg(objectId) : subscriber},
        {QStringLiteral("obj"), QStringLiteral("кв. %1").arg(objectId)},
        {QStringLiteral("devices"), devices}};
}

// A valTable of one record per sub-period; an empty record stands for a sub-period
// without values.
inline QJsonArray values(std::initializer_list<QJsonObject> records)
{
    QJsonArray table;
    for (const QJsonObject& record : records)
        table.append(record.isEmpty() ? QJsonArray() : QJsonArray{record});
    return table;
}

inline QRgb background(const QTableWidget* table, int row, int column)
{
    return table->item(row, column)->background().color().rgba();
}

inline void chooseKind(QWidget* form, const char* kind)
{
    child<QRadioButton>(form, kind)->setChecked(true);
}

inline void setDates(QWidget* form, const QDate& start, const QDate& end = QDate())
{
    child<QDateEdit>(form, "dateEdit")->setDate(start);
    if (end.isValid())
        child<QDateEdit>(form, "dateEdit_End")->setDate(end);
}

// The choices both tables keep for the next opening: organisation 102 (whose address list
// starts at 1003), resource 4, object type 8, the free period of 1 to 9 May 2023 (chosen
// after the year, whose date format is checked on the way) and the transformer ratio.
// Fails the running test through QTest's macros.
inline void makeChoicesToKeep(QWidget* form)
{
    chooseData(form, "comboBox_FilterCompany", 102);
    chooseData(form, "comboBox_FilterRes", 4);
    chooseData(form, "comboBox_FilterObjType", 8);
    chooseKind(form, "radioButton_Year");
    QCOMPARE(child<QDateEdit>(form, "dateEdit")->displayFormat(), QStringLiteral("yyyy"));
    chooseKind(form, "radioButton_Period");
    setDates(form, QDate(2023, 5, 1), QDate(2023, 5, 9));
    tick(form, "checkBox_TransKoef");
}

// A Form opened after makeChoicesToKeep shows those choices again. Fails the running test
// through QTest's macros.
inline void verifyChoicesKept(QWidget* form)
{
    QCOMPARE(child<QComboBox>(form, "comboBox_FilterCompany")->currentData().toLongLong(), 102);
    QCOMPARE(child<QComboBox>(form, "comboBox_FilterAddress")->currentData().toLongLong(), 1003);
    QCOMPARE(child<QComboBox>(form, "comboBox_FilterRes")->currentData().toInt(), 4);
    QCOMPARE(child<QComboBox>(form, "comboBox_FilterObjType")->currentData().toInt(), 8);
    QVERIFY(child<QRadioButton>(form, "radioButton_Period")->isChecked());
    QVERIFY(child<QCheckBox>(form, "checkBox_TransKoef")->isChecked());
    QCOMPARE(child<QDateEdit>(form, "dateEdit")->date(), QDate(2023, 5, 1));
    QCOMPARE(child<QDateEdit>(form, "dateEdit_End")->date(), QDate(2023, 5, 9));
    QCOMPARE(child<QDateEdit>(form, "dateEdit")->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QVERIFY(child<QDateEdit>(form, "dateEdit_End")->isVisibleTo(form));
}

// The last line of a cell: the value after the title, as "<number> <unit>".
inline QString valuePart(const QString& text)
{
    return text.section(QStringLiteral(": "), -1);
}

} // namespace addressreadings
