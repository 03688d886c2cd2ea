#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads a saved .xlsx back for the tests: unpacks its parts with unzip and resolves
// the cells of each sheet with their shared strings and styles.
class XlsxReader
{
public:
    struct Style
    {
        bool bold = false;
        double fontSize = 0;
        QString fontColor;
        QString fillPattern;
        QString fillColor;
        QStringList borders; // left, right, top, bottom
        QString horizontal;
        QString vertical;
        bool wrap = false;
        QString numberFormat;
    };
    struct Cell
    {
        QString type; // "s" (shared), "inlineStr", "n" (number, also dates) or "blank"
        QString text; // the text of a string cell, the raw value of a number cell
        int style = 0;
    };
    struct Column
    {
        int min = 0, max = 0;
        double width = 0;
    };
    struct Sheet
    {
        QString name;
        QMap<QString, Cell> cells; // by reference, "A1"
        QMap<int, double> rowHeights;
        QVector<Column> columns;
        QStringList merges;
    };

    explicit XlsxReader(const QString &fileName);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QByteArray part(const QString &name);

    QVector<Sheet> sheets;
    QVector<Style> styles;

    // The width Excel shows for a stored column width (which carries cell padding).
    static double shownWidth(double storedWidth);

private:
    void readWorkbook();
    void readSharedStrings();
    void readStyles();
    Sheet readSheet(const QString &name, const QString &path);

    QString m_fileName;
    QString m_error;
    QStringList m_sharedStrings;
};
