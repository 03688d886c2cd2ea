/*
 * Checks the reading of server replies, from single JSON numbers through rows of a table to the
 * full user record, together with the rules on which account may manage which. The common theme is
 * refusal without conversion: a number that does not fit its target is an error and is never
 * wrapped or truncated. ReplyRows holds the table and hands out ReplyRow objects; strict reads
 * report a fault to the reply, which keeps the first one, while lenient reads fall back to an
 * empty text or 0. readUserData reports the field at fault and whether it is missing or invalid.
 */
#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "reply/ReplyRows.h"
#include "reply/UserDataReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using talvix::ReplyRow;
using talvix::ReplyRows;
using talvix::UserDataProblem;

namespace {

// Text that does not parse leaves an empty array, and at(0) then yields an undefined value. A
// typing error in a table row therefore looks like an absent field.
QJsonValue jsonValue(const char* text)
{
    // Wrapped in an array so that bare numbers parse exactly as the server sends them.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

QJsonObject jsonObject(const char* text)
{
    // Anything but an object at the top level gives an empty object here; the row 17 in rowFields
    // depends on that.
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class ReplyTest : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void identifiers_data();
    void identifiers();
    void fixedWidthRanges_data();
    void fixedWidthRanges();
    void organisationAccounts();
    void assignableTypes_data();
    void assignableTypes();
    void managedAccounts_data();
    void managedAccounts();
    void rowFields_data();
    void rowFields();
    void lenientFields_data();
    void lenientFields();
    void nestedObjects();
    void firstErrorOfAReplyStays();
    void dataThatIsNoTable_data();
    void dataThatIsNoTable();
    void userData_data();
    void userData();
    void userDataFillsTheRecords();
};

void ReplyTest::wholeNumbers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("number");

    QTest::newRow("zero") << "0" << true << qint64(0);
    // 4294967298 is 2^32 + 2, so a reader that passes through 32 bits would return 2 and fail.
    QTest::newRow("beyond 32 bits") << "4294967298" << true << qint64(4294967298LL);
    QTest::newRow("negative") << "-17" << true << qint64(-17);
    // The lowest value, -2^63, is exactly representable as a double and has to be accepted.
    QTest::newRow("lowest 64-bit") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    // JSON makes no difference between 5 and 5.0; what counts is that the value is whole.
    QTest::newRow("whole written with a fraction") << "5.0" << true << qint64(5);
    QTest::newRow("fraction") << "2.5" << false << qint64(0);
    QTest::newRow("negative fraction") << "-0.5" << false << qint64(0);
    // 2^63 is one more than the largest qint64. Converting that maximum to double rounds it up to
    // 2^63, so a plain "not greater than" comparison in double would let this value in.
    QTest::newRow("2^63") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("beyond 64 bits") << "1e30" << false << qint64(0);
    QTest::newRow("below 64 bits") << "-1e30" << false << qint64(0);
    QTest::newRow("string") << "\"5\"" << false << qint64(0);
    QTest::newRow("null") << "null" << false << qint64(0);
    QTest::newRow("bool") << "true" << false << qint64(0);
}

void ReplyTest::wholeNumbers()
{
    QFETCH(QString, json);
    QFETCH(bool, accepted);
    QFETCH(qint64, number);

    const QJsonValue value = jsonValue(json.toUtf8().constData());
    // 99 is no expected number in the table, so it shows that a refused value leaves the target
    // untouched.
    qint64 read = 99;
    QCOMPARE(talvix::readWholeNumber(value, &read), accepted);
    QCOMPARE(read, accepted ? number : qint64(99));
    // The same value through the second function, which returns the given default instead of
    // reporting a refusal. No accepted row holds -1, so the two cases cannot be confused.
    QCOMPARE(talvix::wholeNumber(value, -1), accepted ? number : qint64(-1));
    // A missing field reads like a refused one.
    QCOMPARE(talvix::wholeNumber(QJsonObject().value(QLatin1String("id")), -1), qint64(-1));
}

void ReplyTest::identifiers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("number");

    QTest::newRow("number") << "4294967298" << true << qint64(4294967298LL);
    // Unlike readWholeNumber, this reader also takes a string, provided that all of it is a whole
    // number within 64 bits.
    QTest::newRow("text of digits") << "\"15\"" << true << qint64(15);
    QTest::newRow("text beyond 32 bits") << "\"4294967298\"" << true << qint64(4294967298LL);
    QTest::newRow("fraction") << "2.5" << false << qint64(0);
    QTest::newRow("text of a fraction") << "\"2.5\"" << false << qint64(0);
    // The whole text has to be a number; reading 12 and ignoring the rest would turn a damaged id
    // into a valid one.
    QTest::newRow("text with letters") << "\"12a\"" << false << qint64(0);
    QTest::newRow("empty text") << "\"\"" << false << qint64(0);
    QTest::newRow("text beyond 64 bits") << "\"9223372036854775808\"" << false << qint64(0);
    QTest::newRow("null") << "null" << false << qint64(0);
}

void ReplyTest::identifiers()
{
    QFETCH(QString, json);
    QFETCH(bool, accepted);
    QFETCH(qint64, number);

    qint64 read = 99;
    QCOMPARE(talvix::readIdentifier(jsonValue(json.toUtf8().constData()), &read), accepted);
    QCOMPARE(read, accepted ? number : qint64(99));
}

void ReplyTest::fixedWidthRanges_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("asStatus");   // quint8, 0 to 254
    QTest::addColumn<bool>("asUserType"); // quint16, 1 to 65535

    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("2") << "2" << true << true;
    QTest::newRow("129") << "129" << true << true;
    QTest::newRow("254") << "254" << true << true;
    // 255 is refused as a status although a quint8 could hold it, because the caller sets the
    // upper limit to 254. As a user type it is within range.
    QTest::newRow("255") << "255" << false << true;
    QTest::newRow("65535") << "65535" << false << true;
    // 65538 is 65536 + 2 and would become 2 if it were simply cast to 16 bits; 65665 would become
    // 129, an organisation account.
    QTest::newRow("65538 is not 2") << "65538" << false << false;
    QTest::newRow("65665 is not 129") << "65665" << false << false;
    QTest::newRow("-1") << "-1" << false << false;
    // Cast to a quint8, -2 would become 254, which lies inside the status range. The range must be
    // checked before narrowing.
    QTest::newRow("-2 is not 254") << "-2" << false << false;
    QTest::newRow("1.5") << "1.5" << false << false;
}

void ReplyTest::fixedWidthRanges()
{
    QFETCH(QString, json);
    QFETCH(bool, asStatus);
    QFETCH(bool, asUserType);

    const QJsonValue value = jsonValue(json.toUtf8().constData());
    // 7 occurs in no row, so finding it again afterwards proves that a refused number was not
    // stored.
    quint8 status = 7;
    QCOMPARE(talvix::readNumberAs(value, &status, 0, 254), asStatus);
    if (asStatus)
        QCOMPARE(qint64(status), qint64(value.toDouble()));
    else
        QCOMPARE(status, quint8(7));
    quint16 userType = 7;
    // Only the lower limit is given; the upper one is then the largest value of the target type,
    // here 65535.
    QCOMPARE(talvix::readNumberAs(value, &userType, 1), asUserType);
    if (!asUserType)
        QCOMPARE(userType, quint16(7));
}

void ReplyTest::organisationAccounts()
{
    QList<int> organisations;
    // Includes the direct neighbours 128 and 132, so a range that is one too wide on either side
    // is noticed.
    for (int type : {0, 1, 2, 128, 129, 130, 131, 132, 65535}) {
        if (talvix::isOrganisationAccount(quint16(type)))
            organisations << type;
    }
    // The extra parentheses are needed because the preprocessor does not treat braces as a group
    // and would split the list at its commas.
    QCOMPARE(organisations, (QList<int>{129, 130, 131}));
}

void ReplyTest::assignableTypes_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<QList<quint16>>("types");
    // An account may assign its own type and those that follow it in the order 1, 2, 3, 4, 129,
    // 130, 131, so a lower number means more rights.
    QTest::newRow("1") << 1 << QList<quint16>{1, 2, 3, 4, 129, 130, 131};
    QTest::newRow("2") << 2 << QList<quint16>{2, 3, 4, 129, 130, 131};
    QTest::newRow("3") << 3 << QList<quint16>{3, 4, 129, 130, 131};
    QTest::newRow("4") << 4 << QList<quint16>{4, 129, 130, 131};
    QTest::newRow("129") << 129 << QList<quint16>{129, 130, 131};
    // Among the organisation types only 129 may assign anything; 130 gets an empty list, as does
    // the unknown type 0.
    QTest::newRow("130") << 130 << QList<quint16>{};
    QTest::newRow("0") << 0 << QList<quint16>{};
}

void ReplyTest::assignableTypes()
{
    QFETCH(int, userType);
    QFETCH(QList<quint16>, types);
    QCOMPARE(talvix::assignableAccountTypes(quint16(userType)), types);
}

void ReplyTest::managedAccounts_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<qint64>("accountCompany"); // the user's own is 101
    QTest::addColumn<bool>("managed");
    QTest::newRow("1 over 1") << 1 << 1 << qint64(0) << true;
    // For the system types 1 to 4 the company plays no part: company 102 is not the user's own,
    // yet the account is managed.
    QTest::newRow("1 over another organisation") << 1 << 129 << qint64(102) << true;
    QTest::newRow("2 over 1") << 2 << 1 << qint64(0) << false;
    QTest::newRow("2 over 2") << 2 << 2 << qint64(0) << true;
    QTest::newRow("3 over 2") << 3 << 2 << qint64(0) << false;
    QTest::newRow("3 over 4") << 3 << 4 << qint64(0) << true;
    QTest::newRow("4 over 131") << 4 << 131 << qint64(102) << true;
    // Type 0 is refused because it belongs to no list of assignable types, not because of a
    // comparison of ranks.
    QTest::newRow("2 over type 0") << 2 << 0 << qint64(0) << false;
    // For 129 two conditions must hold together: the type is one it may assign, and the company is
    // its own. The two rows after this break one of them each.
    QTest::newRow("129 over its 130") << 129 << 130 << qint64(101) << true;
    QTest::newRow("129 over another's 130") << 129 << 130 << qint64(102) << false;
    QTest::newRow("129 over a system account") << 129 << 4 << qint64(101) << false;
    // The same company is not enough: 130 manages no one, not even a 131 beside it.
    QTest::newRow("130 over its 131") << 130 << 131 << qint64(101) << false;
}

void ReplyTest::managedAccounts()
{
    QFETCH(int, userType);
    QFETCH(int, accountType);
    QFETCH(qint64, accountCompany);
    QFETCH(bool, managed);
    QCOMPARE(talvix::mayManageAccount(quint16(userType), 101, quint16(accountType), accountCompany), managed);
}

void ReplyTest::rowFields_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("error"); // empty: read without fault

    // Row numbers in messages count from 1, so the row at index 2 is called строка 3.
    const QString badId = QStringLiteral("Неверный формат данных: строка 3, поле id.");
    QTest::newRow("id") << R"({"id": 4294967298})"
                        << "id" << QString();
    QTest::newRow("negative id") << R"({"id": -5})"
                                 << "id" << QString();
    QTest::newRow("fractional id") << R"({"id": 2.5})"
                                   << "id" << badId;
    // 1e30 is a whole number but cannot be held in 64 bits, so it is refused just like a fraction.
    QTest::newRow("id beyond 64 bits") << R"({"id": 1e30})"
                                       << "id" << badId;
    // A row's id must be a JSON number. Digits in a string are accepted only by the lenient
    // reference, tested further down.
    QTest::newRow("id as text") << R"({"id": "5"})"
                                << "id" << badId;
    QTest::newRow("missing id") << R"({"name": "a"})"
                                << "id" << badId;
    QTest::newRow("code in range") << R"({"id": 255})"
                                   << "code" << QString();
    QTest::newRow("code out of range") << R"({"id": 256})"
                                       << "code" << badId;
    QTest::newRow("negative code") << R"({"id": -1})"
                                   << "code" << badId;
    // An optional field may be absent or null, and the default is used then. A value that is
    // present but unusable, such as 1.5 two rows on, is still a fault.
    QTest::newRow("missing optional code") << R"({})"
                                           << "optional code" << QString();
    QTest::newRow("null optional code") << R"({"id": null})"
                                        << "optional code" << QString();
    QTest::newRow("bad optional code") << R"({"id": 1.5})"
                                       << "optional code" << badId;
    QTest::newRow("number") << R"({"id": 2.5})"
                            << "number" << QString();
    QTest::newRow("number as text") << R"({"id": "2.5"})"
                                    << "number" << badId;
    QTest::newRow("array") << R"({"id": [1]})"
                           << "array" << QString();
    QTest::newRow("array as object") << R"({"id": {}})"
                                     << "array" << badId;
    QTest::newRow("object") << R"({"id": {}})"
                            << "object" << QString();
    // If the row itself is no object, the message names only the row, since no field could be
    // looked up.
    QTest::newRow("row that is no object") << R"(17)"
                                           << "array" << QStringLiteral("Неверный формат данных: строка 3.");
}

void ReplyTest::rowFields()
{
    QFETCH(QString, row);
    QFETCH(QString, read);
    QFETCH(QString, error);

    // Two empty rows in front place the tested one at index 2. They are never read, and so they
    // cause no error.
    const QJsonArray data{QJsonObject{}, QJsonObject{}, jsonValue(row.toUtf8().constData())};
    const ReplyRows rows(data);
    const ReplyRow third = rows.at(2);
    const QLatin1String id("id");
    // Collects the results of the differently typed readers in one type, so that the checks below
    // can be shared. The integers go through double, the form in which a JSON number is usually
    // held.
    QJsonValue result;
    if (read == QLatin1String("id"))
        result = double(third.id(id));
    else if (read == QLatin1String("code"))
        result = double(third.integer(id, 0, 255));
    else if (read == QLatin1String("optional code"))
        result = double(third.optionalInteger(id, 0, 255, 42));
    else if (read == QLatin1String("number"))
        result = third.number(id);
    else if (read == QLatin1String("array"))
        result = third.array(id);
    else
        result = third.object(id);
    // The read above must come first, because it is what records a fault. The row and the whole
    // reply then have to report the same text, even though both are const here.
    QCOMPARE(third.errorText(), error);
    QCOMPARE(rows.errorText(), error);
    QCOMPARE(rows.ok(), error.isEmpty());
    QCOMPARE(third.index(), 2);
    // Parses the row a second time to get the value as it was sent, independent of the classes
    // under test.
    const QJsonValue sent = jsonObject(row.toUtf8().constData()).value(id);
    // A faulted read must still return something empty of its own type: null, 0, an empty text,
    // array or object. Code that reads on before checking the error thus never sees the refused
    // value.
    if (!error.isEmpty())
        QVERIFY(result.isNull() || result == QJsonValue(0.0) || result == QJsonValue(QString())
                || result == QJsonValue(QJsonArray()) || result == QJsonValue(QJsonObject()));
    else if (sent.isUndefined() || sent.isNull())
        QCOMPARE(result, read == QLatin1String("optional code") ? QJsonValue(42.0) : QJsonValue(QString()));
    else
        QCOMPARE(result, sent);
}

// Texts and references that may be empty never cost the row, whatever the server sends.
void ReplyTest::lenientFields_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("reference");

    QTest::newRow("text") << R"("кв. 5")"
                          << "кв. 5" << qint64(0);
    // A number is usable both ways: as text it is written out, as a reference it is the id itself.
    QTest::newRow("whole number") << "12"
                                  << "12" << qint64(12);
    QTest::newRow("large whole number") << "9000000001"
                                        << "9000000001" << qint64(9000000001LL);
    // QString::number on a double would by default write 1e+09 here, so whole numbers need their
    // own formatting.
    QTest::newRow("round number") << "1000000000"
                                  << "1000000000" << qint64(1000000000);
    QTest::newRow("negative number") << "-3"
                                     << "-3" << qint64(-3);
    // A fraction has a text but cannot be an id, so the reference falls back to 0.
    QTest::newRow("fraction") << "54.2"
                              << "54.2" << qint64(0);
    // Digits in a string are accepted as a reference, which the strict id reader refuses.
    QTest::newRow("id as text") << R"("15")"
                                << "15" << qint64(15);
    // Null, booleans, arrays and objects give an empty text and reference 0. A caller cannot tell
    // these from an absent field.
    QTest::newRow("null") << "null"
                          << "" << qint64(0);
    QTest::newRow("bool") << "true"
                          << "" << qint64(0);
    QTest::newRow("array") << "[1]"
                           << "" << qint64(0);
    QTest::newRow("object") << R"({"a": 1})"
                            << "" << qint64(0);
}

void ReplyTest::lenientFields()
{
    QFETCH(QString, json);
    QFETCH(QString, text);
    QFETCH(qint64, reference);

    const QJsonArray data{QJsonObject{}, QJsonObject{{"field", jsonValue(json.toUtf8().constData())}}};
    const ReplyRows rows(data);
    const ReplyRow second = rows.at(1);
    const QLatin1String field("field");
    QCOMPARE(second.text(field), text);
    QCOMPARE(second.reference(field), reference);
    // The free function has to agree with the row method, so a value read outside a table gets the
    // same text.
    QCOMPARE(talvix::replyText(data.at(1).toObject().value(QLatin1String("field"))), text);
    QCOMPARE(second.text(QLatin1String("missing")), QString());
    QCOMPARE(second.reference(QLatin1String("missing")), qint64(0));
    // Checked last, after reads of present and absent fields alike, because none of them may have
    // left a fault.
    QVERIFY(second.ok());
    QVERIFY(rows.ok());
}

void ReplyTest::nestedObjects()
{
    // Elements that are no objects, here 5, null and an empty array, are dropped, and the rest
    // keep their order.
    const QJsonArray list{QJsonObject{{"postfixNum", 0}}, 5, QJsonValue::Null, QJsonArray{}, QJsonObject{{"val", "1"}}};
    QCOMPARE(talvix::objectElements(list), (QJsonArray{QJsonObject{{"postfixNum", 0}}, QJsonObject{{"val", "1"}}}));
    // A value that is no array at all gives an empty list, so callers can loop over the result
    // without checking first.
    QCOMPARE(talvix::objectElements(QJsonValue(3)), QJsonArray());
}

void ReplyTest::firstErrorOfAReplyStays()
{
    // The first row is usable apart from what is asked of name later; the second has a fractional
    // id that gives a competing fault.
    const ReplyRows rows(QJsonArray{QJsonObject{{"id", 1}, {"name", 5}}, QJsonObject{{"id", 2.5}}});
    const ReplyRow first = rows.at(0);
    QCOMPARE(first.id(QLatin1String("id")), qint64(1));
    QVERIFY(first.ok());
    QCOMPARE(first.text(QLatin1String("name")), QStringLiteral("5"));
    // Field name holds 5, which is above the limit of 4, so this is the first fault. The two reads
    // after it fail as well, one in the other row, but must not replace the message.
    first.integer(QLatin1String("name"), 0, 4);
    rows.at(1).id(QLatin1String("id"));
    first.array(QLatin1String("missing"));
    QCOMPARE(rows.errorText(), QStringLiteral("Неверный формат данных: строка 1, поле name."));
    // at returns a new row object on each call, so the fault cannot have been kept in the
    // temporary one that hit it.
    QVERIFY(!rows.at(1).ok());
    // Raw access by value and has still works after a fault, and neither of them records one.
    QCOMPARE(first.value(QLatin1String("name")), QJsonValue(5));
    QVERIFY(first.has(QLatin1String("name")));
    QVERIFY(!first.has(QLatin1String("missing")));
}

void ReplyTest::dataThatIsNoTable_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("size");

    QTest::newRow("rows") << R"({"data": [{}, {}]})" << true << 2;
    // An empty table is a valid answer and must not be confused with data that is no table; both
    // have size 0, so only ok tells them apart.
    QTest::newRow("no rows") << R"({"data": []})" << true << 0;
    QTest::newRow("object") << R"({"data": {"id": 1}})" << false << 0;
    QTest::newRow("text") << R"({"data": "rows"})" << false << 0;
    QTest::newRow("null") << R"({"data": null})" << false << 0;
    QTest::newRow("missing") << R"({})" << false << 0;
}

void ReplyTest::dataThatIsNoTable()
{
    QFETCH(QString, data);
    QFETCH(bool, table);
    QFETCH(int, size);

    const ReplyRows rows(jsonObject(data.toUtf8().constData()).value(QLatin1String("data")));
    QCOMPARE(rows.ok(), table);
    QCOMPARE(rows.size(), size);
    // The message names neither row nor field, because the fault lies in the reply as a whole.
    QCOMPARE(rows.errorText(), table ? QString() : QStringLiteral("Неверный формат данных."));
}

void ReplyTest::userData_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("login"); // the client's rules; otherwise the scheduler's
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");

    // Copied into plain ints so that the column can be of type int and needs no metatype for the
    // enumeration.
    const int none = UserDataProblem::None;
    const int missing = UserDataProblem::Missing;
    const int invalid = UserDataProblem::Invalid;
    const char* user = R"({"id": 7, "authToken": "t", "status": 1, "userType": 2})";
    const char* organisation =
        R"({"id": 7, "authToken": "t", "status": 1, "userType": 130, "companyId": 5, "companyName": "А"})";
    QTest::newRow("user") << user << true << none << QString();
    QTest::newRow("organisation") << organisation << true << none << QString();
    // The kind separates a field that is absent from one that is present but unusable; the field
    // name is expected in both cases.
    QTest::newRow("no id") << R"({"authToken": "t", "status": 1, "userType": 2})" << true << missing << "id";
    QTest::newRow("no token") << R"({"id": 7, "status": 1, "userType": 2})" << true << missing << "authToken";
    // The scheduler's rules do not ask for a token, so the same row that fails above passes here.
    QTest::newRow("no token, scheduler") << R"({"id": 7, "status": 1, "userType": 2})" << false << none << QString();
    QTest::newRow("id 0") << R"({"id": 0, "authToken": "t", "status": 1, "userType": 2})" << true << invalid << "id";
    // Id 0 is accepted only when the login equals the name in the rules' zeroIdLogin. Under the
    // scheduler's rules that name is empty, and the same account is refused.
    QTest::newRow("id 0 of root") << R"({"id": 0, "login": "root", "authToken": "t", "status": 1, "userType": 1})"
                                  << true << none << QString();
    QTest::newRow("id 0 of root, scheduler")
        << R"({"id": 0, "login": "root", "status": 1, "userType": 1})" << false << invalid << "id";
    QTest::newRow("fractional id") << R"({"id": 7.5, "authToken": "t", "status": 1, "userType": 2})" << true << invalid
                                   << "id";
    // 1e19 lies above 2^63, which is about 9.22e18.
    QTest::newRow("id beyond 64 bits") << R"({"id": 1e19, "authToken": "t", "status": 1, "userType": 2})" << true
                                       << invalid << "id";
    QTest::newRow("no status") << R"({"id": 7, "authToken": "t", "userType": 2})" << true << missing << "status";
    QTest::newRow("status 255") << R"({"id": 7, "authToken": "t", "status": 255, "userType": 2})" << true << invalid
                                << "status";
    // 258 is 256 + 2, so a cast to quint8 would yield the acceptable status 2.
    QTest::newRow("status 258 is not 2") << R"({"id": 7, "authToken": "t", "status": 258, "userType": 2})" << true
                                         << invalid << "status";
    QTest::newRow("status -2") << R"({"id": 7, "authToken": "t", "status": -2, "userType": 2})" << true << invalid
                               << "status";
    QTest::newRow("no user type") << R"({"id": 7, "authToken": "t", "status": 1})" << true << missing << "userType";
    QTest::newRow("user type 0") << R"({"id": 7, "authToken": "t", "status": 1, "userType": 0})" << true << invalid
                                 << "userType";
    // Wrapped to 16 bits this would be 129, and an invalid type would pass for an organisation
    // account.
    QTest::newRow("user type 65665 is not 129")
        << R"({"id": 7, "authToken": "t", "status": 1, "userType": 65665})" << true << invalid << "userType";
    // Both companyId and companyName are absent here, and the id is the one reported, so it is
    // examined before the name.
    QTest::newRow("organisation without company")
        << R"({"id": 7, "authToken": "t", "status": 1, "userType": 129})" << true << missing << "companyId";
    // Company 0 stands for no company elsewhere, so an organisation account needs a real one; 0 is
    // present and therefore invalid, not missing.
    QTest::newRow("organisation with company 0")
        << R"({"id": 7, "authToken": "t", "status": 1, "userType": 131, "companyId": 0, "companyName": "А"})" << true
        << invalid << "companyId";
    QTest::newRow("organisation with fractional company")
        << R"({"id": 7, "authToken": "t", "status": 1, "userType": 131, "companyId": 0.5, "companyName": "А"})" << true
        << invalid << "companyId";
    QTest::newRow("organisation without its name")
        << R"({"id": 7, "authToken": "t", "status": 1, "userType": 129, "companyId": 5})" << true << missing
        << "companyName";
    // Under these rules the name may be absent, but the row still supplies a companyId.
    QTest::newRow("organisation without its name, scheduler")
        << R"({"id": 7, "status": 1, "userType": 129, "companyId": 5})" << false << none << QString();
    // 128 lies just below the organisation types 129 to 131, so the company fields are not asked
    // for.
    QTest::newRow("system account needs no company")
        << R"({"id": 7, "authToken": "t", "status": 1, "userType": 128})" << true << none << QString();
}

void ReplyTest::userData()
{
    QFETCH(QString, row);
    QFETCH(bool, login);
    QFETCH(int, kind);
    QFETCH(QString, field);

    // The client's rules are the defaults plus the login allowed to have id 0. For the scheduler
    // the two false values lift the demands for a token and a company name, and the empty login
    // leaves no exception for id 0.
    talvix::UserDataRules rules;
    if (login)
        rules.zeroIdLogin = QStringLiteral("root");
    else
        rules = {false, false, QString()};
    UserInfo user;
    CompanyInfo company;
    const UserDataProblem problem = talvix::readUserData(jsonObject(row.toUtf8().constData()), rules, &user, &company);
    // For an accepted row the expected field is empty, so a reader that names a field without
    // reporting a problem fails too.
    QCOMPARE(int(problem.kind), kind);
    QCOMPARE(problem.field, field);
    QCOMPARE(problem.ok(), kind == UserDataProblem::None);
}

void ReplyTest::userDataFillsTheRecords()
{
    // Both ids exceed 32 bits, 2^32 + 2 and 2^33 + 1, so a narrower step anywhere on the way into
    // the records would change them.
    const QJsonObject row = jsonObject(R"({"id": 4294967298, "login": "teplo", "authToken": "tok", "mail": "m@x",
        "phone": "+7", "status": 1, "userType": 130, "dateReg": "2021-03-04 05:06:07", "avatarURL": "a.png",
        "companyId": 8589934593, "companyName": "Теплосеть"})");
    UserInfo user;
    CompanyInfo company;
    QVERIFY(talvix::readUserData(row, talvix::UserDataRules(), &user, &company).ok());
    QCOMPARE(user.id, qint64(4294967298LL));
    QCOMPARE(user.login, QStringLiteral("teplo"));
    QCOMPARE(user.authToken, QStringLiteral("tok"));
    QCOMPARE(user.mail, QStringLiteral("m@x"));
    QCOMPARE(user.phone, QStringLiteral("+7"));
    QCOMPARE(user.status, quint8(1));
    QCOMPARE(user.userType, quint16(130));
    // The text carries no time zone, and the expected QDateTime is built as local time.
    QCOMPARE(user.dateReg, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(user.avatarURL, QStringLiteral("a.png"));
    // The row has no field for these two marks, so their value of 1 does not come from the
    // server's data.
    QCOMPARE(int(user.loginMarkA), 1);
    QCOMPARE(int(user.loginMarkB), 1);
    QCOMPARE(company.companyId, qint64(8589934593LL));
    QCOMPARE(company.companyName, QStringLiteral("Теплосеть"));

    // Without a registration date the record has the default one; a system account leaves
    // the company record alone.
    UserInfo system;
    CompanyInfo untouched;
    // A name set beforehand reveals any write to the record; a default one could not be told from
    // a record that had been cleared.
    untouched.companyName = QStringLiteral("прежняя");
    QVERIFY(talvix::readUserData(jsonObject(R"({"id": 3, "authToken": "t", "status": 0, "userType": 3})"),
                                 talvix::UserDataRules(), &system, &untouched)
                .ok());
    QCOMPARE(system.dateReg, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    QCOMPARE(untouched.companyName, QStringLiteral("прежняя"));
    QCOMPARE(untouched.companyId, qint64(0));
}

// Unlike QTEST_APPLESS_MAIN, this creates an application object before the tests run. The moc file
// is included below because a class with Q_OBJECT defined in a source file needs its generated
// code in the same unit.
QTEST_MAIN(ReplyTest)
#include "ReplyTest.moc"
