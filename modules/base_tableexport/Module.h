#pragma once

#include "iface/BaseTableexportInterface.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTableWidget;
class QTextCodec;
class QTextStream;

namespace base_tableexport {

// The table export core module: asks for a file and a format and writes a table widget
// as the user sees it (shown rows and columns, cell widgets' texts, alignments) to XLSX,
// Excel 2003 XML, CSV or HTML. Every writer completes the file under a temporary name in
// the target folder and renames it at the end, so a failure leaves no half file and an
// older file of that name untouched.
class Module : public QObject, public base_tableexport::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_tableexport.ModuleInterface")
    Q_INTERFACES(base_tableexport::Interface)

public:
    explicit Module(QObject* parent = nullptr);

    QString name() const override;
    QString author() const override;
    QString description() const override;
    QString version() const override;

    bool init(QWidget* parent, base_session::Interface* session) override;
    // The incoming file name is not used: the user always chooses the file.
    bool exportTable(QTableWidget* table, const QString& title, const QString& header, QString* fileName) override;
    QString lastError() const override;

    // The text the user sees in the cell and its horizontal alignment (Qt::AlignLeft,
    // Qt::AlignRight or Qt::AlignHCenter): a cell widget's shown text, else the item's.
    static QString cellText(QTableWidget* table, int row, int column, int* alignment);

    bool saveXlsx(QTableWidget* table, const QString& title, const QString& header, const QString& fileName);
    bool saveHtml(QTableWidget* table, const QString& title, const QString& header, const QString& fileName);
    // The header text is not part of an Excel 2003 XML file.
    bool saveXml(QTableWidget* table, const QString& title, const QString& header, const QString& fileName);
    bool saveCsv(QTableWidget* table, const QString& fileName, QChar delimiter, const QString& codecName,
                 const QString& lineEnd, const QString& multilineSeparator);

signals:
    void cancel() override;

private:
    using TextWriter = std::function<void(QTextStream&)>;

    bool writeTextFile(const QString& fileName, QTextCodec* codec, const TextWriter& write);
    bool runCsvDialog(QTableWidget* table, const QString& fileName);
    bool fail(const QString& error);

    base_session::Interface* profile = nullptr;
    QPointer<QWidget> parentWindow;
    QString errorText;
};

} // namespace base_tableexport
