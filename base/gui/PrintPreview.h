#pragma once

#include <functional>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace vexa {

// The print preview of the reports and the chart: a window of its own over parent,
// titled "Предварительный просмотр", covering most of the available area of the screen
// parent is on (the primary screen without a parent) and centred there, the page fitted
// to the window's width so that it reads without zooming. Its paint request calls paint;
// it prints on printer.
//
// Runs modally through vexa::execDialog (widgets/Dialogs.h): tests answer it as a
// QPrintPreviewDialog, whose paintRequested the answer can emit with the dialog's printer.
//
//     QPrinter printer(QPrinter::HighResolution);
//     vexa::execPrintPreview(&printer, this, [this](QPrinter* printer) { print(printer); });
int execPrintPreview(QPrinter* printer, QWidget* parent, const std::function<void(QPrinter*)>& paint);

} // namespace vexa
