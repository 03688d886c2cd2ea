#pragma once

#include "iface/BaseTableexportInterface.h"

#include <QObject>
#include <QVariantList>

// A table export core module for tests: records every export it is asked for and answers
// as the test told it. Each call is appended to the property "calls" as a map with
// "title", "header", "rows", "columns" and "cells" (the texts row by row). The answer
// comes from the properties "answerFile" (the saved file's name; empty: the user
// cancelled) and "answerError" (not empty: the export failed with this text).
class RecordingTableExport : public QObject, public base_tableexport::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_tableexport.ModuleInterface")
    Q_INTERFACES(base_tableexport::Interface)

public:
    QString name() const override;
    QString author() const override;
    QString description() const override;
    QString version() const override;
    bool init(QWidget* parent, base_session::Interface* session) override;
    bool exportTable(QTableWidget* table, const QString& title, const QString& header, QString* fileName) override;
    QString lastError() const override;

signals:
    void cancel() override;

private:
    QString error;
};
