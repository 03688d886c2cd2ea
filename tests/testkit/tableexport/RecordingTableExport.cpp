/*
 * Stands in for a real export by copying what it is given and replying from dynamic properties, so
 * a test can steer and inspect it through QObject alone. exportTable gathers the texts, logs the
 * call, then reads the prepared answer; lastError repeats that answer's error until the next call
 * or init.
 */
#include "RecordingTableExport.h"

#include <QTableWidget>

QString RecordingTableExport::name() const
{
    return QStringLiteral("base_tableexport");
}

QString RecordingTableExport::author() const
{
    return QStringLiteral("Talvix tests");
}

QString RecordingTableExport::description() const
{
    return QStringLiteral("Recording table export");
}

QString RecordingTableExport::version() const
{
    return QStringLiteral("1.0.0");
}

bool RecordingTableExport::init(QWidget*, base_session::Interface*)
{
    error.clear();
    return true;
}

bool RecordingTableExport::exportTable(QTableWidget* table, const QString& title, const QString& header,
                                       QString* fileName)
{
    QVariantList cells;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // A cell never filled has no item; an empty text keeps the later columns in place.
            texts << (item ? item->text() : QString());
        }
        cells << texts;
    }
    // property() returns a copy, so the longer list has to be set back.
    QVariantList calls = property("calls").toList();
    calls << QVariantMap{{QStringLiteral("title"), title},
                         {QStringLiteral("header"), header},
                         {QStringLiteral("rows"), table->rowCount()},
                         {QStringLiteral("columns"), table->columnCount()},
                         {QStringLiteral("cells"), cells}};
    setProperty("calls", calls);
    error = property("answerError").toString();
    *fileName = property("answerFile").toString();
    // A cancel returns false as well, but with an empty error.
    return error.isEmpty() && !fileName->isEmpty();
}

QString RecordingTableExport::lastError() const
{
    return error;
}
