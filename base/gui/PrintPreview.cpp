#include "gui/PrintPreview.h"

#include "widgets/Dialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>

namespace vexa {

namespace {

// The dialog's own "Fit width" button; triggering it keeps its tool bar showing the
// fitting in use.
const char kFitWidthAction[] = "fitWidthAction";
// The share of the screen's available width and height the preview covers.
const qreal kScreenShare = 0.85;

QScreen* screenOf(QWidget* parent)
{
    QScreen* screen = parent ? parent->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Most of the screen, centred: room to read a page, while the preview stays a window
// over the form.
void placeOnScreen(QPrintPreviewDialog* dialog, QWidget* parent)
{
    const QRect available = screenOf(parent)->availableGeometry();
    const QSize size = available.size() * kScreenShare;
    dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
}

} // namespace

int execPrintPreview(QPrinter* printer, QWidget* parent, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog dialog(printer, parent, Qt::Window);
    dialog.setWindowTitle(QObject::tr("Предварительный просмотр"));
    placeOnScreen(&dialog, parent);
    if (auto* fitWidth = dialog.findChild<QAction*>(QLatin1String(kFitWidthAction)))
        fitWidth->trigger();
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    return execDialog(&dialog);
}

} // namespace vexa
