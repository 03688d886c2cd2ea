/*
 * Holds the fixed list of export columns and finds a column by its code. Both functions work on
 * the same single table, so a row found by code is the very row seen when walking the list.
 * Callers get references and pointers into it, never copies, and must neither change nor delete
 * them.
 */
#include "tasks/ExportFieldTable.h"

namespace talvix {

const QVector<ExportField> &exportFieldTable()
{
    // Built on the first call and kept until the program ends, which keeps returned rows valid;
    // the language makes that first construction safe between threads. Each row is filled by
    // position as code, caption, width, name and value, so a new member in the middle of
    // ExportField would shift every row. Codes ending in "Old" are the opening readings that match
    // the closing ones, and the "Diff" codes are the differences between them.
    static const QVector<ExportField> table = {
        {QStringLiteral("Adr"), QStringLiteral("Адрес"), 20, {}, {}},
        {QStringLiteral("Obj"), QStringLiteral("Объект"), 20, {}, {}},
        {QStringLiteral("Res"), QStringLiteral("Ресурс"), 20, {}, {}},
        {QStringLiteral("LicNum"), QStringLiteral("Лицевой счет"), 14, {}, {}},
        {QStringLiteral("ZavNum"), QStringLiteral("Заводской №"), 16, {}, {}},
        {QStringLiteral("Date"), QStringLiteral("Дата конечного показания"), 12, {}, {}},
        {QStringLiteral("Val1"), QStringLiteral("Показание конечное дневное"), 12, {}, {}},
        {QStringLiteral("Val2"), QStringLiteral("Показание конечное ночное"), 12, {}, {}},
        {QStringLiteral("Val3"), QStringLiteral("Показание конечное пиковое"), 12, {}, {}},
        {QStringLiteral("Sum"), QStringLiteral("Сумма показаний конечных"), 14, {}, {}},
        {QStringLiteral("DateOld"), QStringLiteral("Дата начального показания"), 12, {}, {}},
        {QStringLiteral("Val1Old"), QStringLiteral("Показание начальное дневное"), 12, {}, {}},
        {QStringLiteral("Val2Old"), QStringLiteral("Показание начальное ночное"), 12, {}, {}},
        {QStringLiteral("Val3Old"), QStringLiteral("Показание начальное пиковое"), 12, {}, {}},
        {QStringLiteral("SumOld"), QStringLiteral("Сумма показаний начальных"), 14, {}, {}},
        {QStringLiteral("Diff1"), QStringLiteral("Разность показаний дневных"), 12, {}, {}},
        {QStringLiteral("Diff2"), QStringLiteral("Разность показаний ночных"), 12, {}, {}},
        {QStringLiteral("Diff3"), QStringLiteral("Разность показаний пиковых"), 12, {}, {}},
        {QStringLiteral("DiffSum"), QStringLiteral("Разность суммы показаний"), 14, {}, {}},
        {QStringLiteral("Ed"), QStringLiteral("Единицы измерения"), 8, {}, {}},
        {QStringLiteral("DatePov"), QStringLiteral("Дата поверки"), 12, {}, {}},
        {QStringLiteral("DateNextPov"), QStringLiteral("Дата следующей поверки"), 12, {}, {}},
        {QStringLiteral("Title"), QStringLiteral("Вид измерения"), 20, {}, {}},
        {QStringLiteral("TransKoef"), QStringLiteral("Коэф.трансформациий"), 5, {}, {}},
        {QStringLiteral("Const"), QStringLiteral("Постояное значение"), 12, {}, {}},
    };
    return table;
}

const ExportField *findExportField(const QString &code)
{
    // The loop variable must stay a reference: the address of a copy would dangle once the
    // function returns.
    for (const ExportField &field : exportFieldTable()) {
        // Compares the whole code, so "Val1Old" passes over "Val1" in row 7 and stops at row 12,
        // with width 12.
        if (field.code == code)
            return &field;
    }
    // An unknown or empty code ends here, so callers must test the result before using it.
    return nullptr;
}

} // namespace talvix
