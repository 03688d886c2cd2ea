/*
 * Answers questions about a report kind from its index alone: the filter text, object type and
 * title come from one table, while resource, renderer, device need and number formats come from
 * comparing the index with range limits. The order of the table rows and the kLast constants
 * describe the same numbering, so they have to change together, along with the kind numbers in the
 * header. An index outside the table yields an empty text, 0, false, Renderer::None or a plain
 * text format.
 */
#include "ReportKinds.h"

#include <QCoreApplication>

namespace plug_reportbuilder {

namespace {

const char kContext[] = "plug_reportbuilder::Form";
// Each limit is the last index of its group: 0 to 4, 5 to 9, 10 to 14, 15 to 17 and 18 to 22.
// Moving one also moves where the next group starts.
const int kLastElectroKind = 4;
const int kLastColdWaterKind = 9;
const int kLastHotWaterKind = 14;
const int kLastHeatComputerKind = 17;
const int kLastHeatKind = 22;

struct KindRow
{
    const char* text;
    int objectType;
    const char* title;
};

// The position is the kind number. A surplus entry fails to compile against kReportKindCount, but
// a missing one would leave null texts at the end. QT_TRANSLATE_NOOP only marks a text for
// extraction; its context must equal kContext, or the lookup finds no translation.
const KindRow kKinds[kReportKindCount] = {
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Электроэнергия: жилые, нежилые помещения и МОП"), 0,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form",
                       "РЕЕСТР потребления ЭЛЕКТРОЭНЕРГИИ жилыми, нежилыми помещениями и МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Электроэнергия: жилые помещения"), 3,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "ОТЧЕТ о потреблении электрической энергии ЖИЛЫМИ помещениями")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Электроэнергия: МОП"), 4,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "ОТЧЕТ о потреблении электрической энергии МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Электроэнергия: нежилые помещения"), 5,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении электрической энергии нежилыми помещенниями")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Электроэнергия: общедомовые ПУ"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении электрической энергии по общедомовым ПУ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Холодная вода: жилые, нежилые помещения и МОП"), 0,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form",
                       "Отчет о потреблении ХОЛОДНОЙ воды жилыми, нежилыми помещениями и МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Холодная вода: жилые помещения"), 3,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ХОЛОДНОЙ воды жилыми помещениями")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Холодная вода: МОП"), 4,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ХОЛОДНОЙ воды МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Холодная вода: нежилые помещения"), 5,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ХОЛОДНОЙ воды НЕЖИЛЫМИ ПОМЕЩЕНИЯМИ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Холодная вода: общедомовые ПУ"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ХОЛОДНОЙ воды общедомовыми ПУ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Горячая вода: жилые, нежилые помещения и МОП"), 0,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form",
                       "Отчет о потреблении ГОРЯЧЕЙ воды жилыми, нежилыми помещениями и МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Горячая вода: жилые помещения"), 3,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ГОРЯЧЕЙ воды жилыми помещениями")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Горячая вода: МОП"), 4,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ГОРЯЧЕЙ воды МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Горячая вода: нежилые помещения"), 5,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ГОРЯЧЕЙ воды НЕЖИЛЫМИ ПОМЕЩЕНИЯМИ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Горячая вода: общедомовые ПУ"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ГОРЯЧЕЙ воды общедомовыми ПУ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: холодная вода по ОДПУ"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ХОЛОДНОЙ воды по ОДПУ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: теплоноситель на приготовление горячей воды"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении теплоносителя на приготовление ГОРЯЧЕЙ ВОДЫ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: тепловая энергия из водяной системы"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ТЕПЛОВОЙ энергии из водяной системы")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: жилые, нежилые помещения и МОП"), 0,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form",
                       "Отчет о потреблении ТЕПЛОВОЙ энерги жилыми, нежилыми помещениями и МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: жилые помещения"), 3,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ТЕПЛОВОЙ энерги жилыми помещениями")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: МОП"), 4,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ТЕПЛОВОЙ энерги МОП")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: нежилые помещения"), 5,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ТЕПЛОВОЙ энерги НЕЖИЛЫМИ ПОМЕЩЕНИЯМИ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Теплоснабжение: общедомовые ПУ"), 8,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Отчет о потреблении ТЕПЛОВОЙ энерги общедомовыми ПУ")},
    {QT_TRANSLATE_NOOP("plug_reportbuilder::Form", "Холодная и горячая вода по жилым, нежилым помещениям и МОП"), 0,
     QT_TRANSLATE_NOOP("plug_reportbuilder::Form",
                       "РЕЕСТР потребления ХОЛОДНОЙ и ГОРЯЧЕЙ воды жилыми, нежилыми помещениями и МОП")},
};

bool validKind(int kind)
{
    return kind >= 0 && kind < kReportKindCount;
}

// The suffix becomes the end of a style id, so it must be one of those that styles() in the
// workbook generates. The true makes the cell's data type Number.
CellFormat numberFormat(const char* suffix)
{
    return {true, QLatin1String(suffix)};
}

// Columns count from 0. Column 11 is whole; 4, 6, 8, 10 and those from 12 on have two decimals;
// the others, such as 5 or 9, stay text.
CellFormat electroFormat(int column)
{
    if (column == 11)
        return numberFormat("Num0");
    if (column == 4 || column == 6 || column == 8 || column == 10 || column >= 12)
        return numberFormat("Num2");
    return {};
}

// Matches the columns PremisesSheet fills: the readings in 5 and 7 and the consumption in 8 are
// numbers, while the dates in 4 and 6 must stay text.
CellFormat premisesFormat(int column)
{
    return column == 5 || column >= 7 ? numberFormat("Num3") : CellFormat();
}

CellFormat heatWaterFormat(int column)
{
    if (column == 0)
        return {};
    return numberFormat(column == 1 ? "Num0" : "Num3");
}

// Two text columns lead here, not one as in the other heat computer layouts, so the whole-number
// column is 2.
CellFormat heatHotWaterFormat(int column)
{
    if (column <= 1)
        return {};
    if (column == 2)
        return numberFormat("Num0");
    return numberFormat(column == 3 || column == 9 ? "Num2" : "Num3");
}

CellFormat heatEnergyFormat(int column)
{
    if (column == 0)
        return {};
    if (column == 1)
        return numberFormat("Num0");
    return numberFormat(column <= 4 || column == 7 ? "Num2" : "Num3");
}

} // namespace

// translate gives back the source text when no translation is loaded, so a missing translation
// never shows as an empty text.
QString reportText(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QString reportKindText(int kind)
{
    return validKind(kind) ? reportText(kKinds[kind].text) : QString();
}

// An unknown kind gives 0, the same as the rows that cover several kinds of premises, so the
// result cannot tell the two apart.
int reportObjectType(int kind)
{
    return validKind(kind) ? kKinds[kind].objectType : 0;
}

// The tests run upward, so each needs only an upper limit: kind 7 exceeds 4, is at most 9 and
// gives 2. Kinds 15 to 22 share code 6, whether their text names water or heat.
int reportResourceCode(int kind)
{
    if (kind < 0)
        return 0;
    if (kind <= kLastElectroKind)
        return 4;
    if (kind <= kLastColdWaterKind)
        return 2;
    if (kind <= kLastHotWaterKind)
        return 3;
    return kind <= kLastHeatKind ? 6 : 0;
}

// Premises is what remains: kinds 5 to 14 and 18 to 22. Kind 23 lies above the last limit and gets
// None.
Renderer reportRenderer(int kind)
{
    if (kind < 0 || kind > kLastHeatKind)
        return Renderer::None;
    if (kind <= kLastElectroKind)
        return Renderer::Electro;
    return isHeatComputerKind(kind) ? Renderer::HeatComputer : Renderer::Premises;
}

bool isHeatComputerKind(int kind)
{
    return kind >= kFirstHeatComputerKind && kind <= kLastHeatComputerKind;
}

// Independent of the renderer: kind 23 needs a device yet has no renderer. addXmlSignature also
// uses this to choose the short signature block.
bool reportNeedsDevice(int kind)
{
    return isHeatComputerKind(kind) || kind == kWaterSummaryKind;
}

QString reportTitle(int kind)
{
    return validKind(kind) ? reportText(kKinds[kind].title) : QString();
}

// The renderer decides the layout; only the heat computers are split further by kind, where 17
// takes the last branch.
CellFormat reportCellFormat(int kind, int column)
{
    switch (reportRenderer(kind)) {
    case Renderer::Electro:
        return electroFormat(column);
    case Renderer::Premises:
        return premisesFormat(column);
    case Renderer::HeatComputer:
        if (kind == kHeatComputerWaterKind)
            return heatWaterFormat(column);
        return kind == kHeatComputerHotWaterKind ? heatHotWaterFormat(column) : heatEnergyFormat(column);
    case Renderer::None:
        break;
    }
    return {};
}

} // namespace plug_reportbuilder
