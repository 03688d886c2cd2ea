#pragma once

#include <QString>

namespace plug_sessionmap {

// The HTML of the session map: a row per day, a cell per hour coloured by the sessions
// that came in it, the legend, and the style sheets for the screen and for paper.
class SessionMap
{
public:
    static QString screenStyleSheet();
    static QString printStyleSheet();

    // The title paragraph; the texts are escaped.
    static QString title(const QString& organisation, const QString& address, const QString& month);
    // The table's start up to its head of 24 hours.
    static QString tableStart();
    static QString dayStart(const QString& day);
    // One hour: its sessions, the interrupted ones among them, and the server's flag of an
    // hour that had nothing to report.
    static QString hourCell(qint64 sessions, qint64 interrupted, bool empty);
    static QString dayEnd();
    // The table's end and the legend.
    static QString tableEnd();
    // The whole page around a body with the style sheet.
    static QString page(const QString& styleSheet, const QString& body);
};

} // namespace plug_sessionmap
