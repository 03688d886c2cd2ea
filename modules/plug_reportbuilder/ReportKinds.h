#pragma once

#include <QString>

// The report kinds: their index in the kind filter decides the resource, the renderer,
// whether a device is chosen, the title and the workbook's number formats.
namespace plug_reportbuilder {

enum class Renderer { Electro, Premises, HeatComputer, None };

// The workbook's form of one cell: its data type and the style's number suffix.
struct CellFormat
{
    bool number = false;
    QString suffix;
};

const int kReportKindCount = 24;
const int kFirstHeatComputerKind = 15;
const int kHeatComputerWaterKind = 15;
const int kHeatComputerHotWaterKind = 16;
const int kHeatComputerHeatKind = 17;
const int kWaterSummaryKind = 23;

// A text of the module's own, through the program's translation.
QString reportText(const char* text);

// The kind's text in the filter and its object type (the filter item's data).
QString reportKindText(int kind);
int reportObjectType(int kind);
// The resource code sent for the kind; 0 for the kind that is not available yet.
int reportResourceCode(int kind);
Renderer reportRenderer(int kind);
// Kinds that name one device (the heat computers, and the unavailable water kind).
bool reportNeedsDevice(int kind);
bool isHeatComputerKind(int kind);
QString reportTitle(int kind);
CellFormat reportCellFormat(int kind, int column);

} // namespace plug_reportbuilder
