#pragma once

#include "testkit/ListHostBench.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace talvix {
namespace test {

class FormDriver;

// The bench of a list module's test whose tests each open a Form: besides what
// ListHostBench keeps, the user's log and the Form of the running test. The test's init
// and cleanup call beginTest and endTest:
//
//     void MakersTest::init()
//     {
//         QVERIFY(beginTest());
//         QVERIFY(server.installFixture(kList, tableRule(kRows)));
//     }
class ListFormBench : public ListHostBench
{
protected:
    // Before each test: this scope emptied, no export recorded and a new log of what the
    // user sees. False when the server kept the scope.
    bool beginTest();
    // After each test: the Form closed, then its log.
    void endTest();

    // Refreshes the Form's table and makes the cell current, then forgets what the user
    // saw and what the server was asked and told to answer. False when a step failed.
    bool refreshAndChoose(FormDriver& driver, int row, int column);

    // The rows of a failed refresh test, in the columns rule, message and rowsLeft: the
    // server refuses, answers with notAnObject (a reply whose second row is no object) and
    // with idOfLetters (one whose second row's id is letters).
    static void addFailedRefreshRows(const QJsonObject& notAnObject, const QJsonObject& idOfLetters);
    // The open Form's refresh, answered with the current row's rule for the command, fails:
    // the user sees the busy text, then the row's message; rowsLeft rows stay, the count asks
    // for a refresh and no navigator button is on. Fails the running test through QTest's
    // macros.
    void verifyFailedRefresh(const QString& command, const QString& busyEvent);
    // The open Form's table, refreshed, went to the export once with the title, the header
    // and the number of rows. Fails the running test through QTest's macros.
    void verifyTableExported(const QString& title, const QString& header, int rows);
    // The open Form's table refreshed, its row is one without a stored id: see
    // verifyRowWithoutStoredIdInert.
    void verifyIdlessRowInert(int row);

    std::unique_ptr<UserLog> log;
    std::unique_ptr<QWidget> form;
};

} // namespace test
} // namespace talvix
