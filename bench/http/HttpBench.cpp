// Speed of the server API client: unpacking a large TABLE reply (against the bare JSON
// parser on the same bytes as the baseline) and requests per second to the stand-in
// server over loopback (TALVIX_STANDIN_URL from scripts/test-services.sh).
#include "http/HttpTalvixClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

const int TableRows = 50000;

// A reply shaped like the device-value tables: ten fields a row, about 500 bytes.
const QByteArray &tableReply()
{
    // The lambda runs once, on the first call, and each later call returns the same bytes. Both
    // benchmarks fetch the reference before their loops, so building the text is not timed.
    static const QByteArray bytes = [] {
        QByteArray out = R"({"info":{"serverSoftVer":"2.0.21.0715","serverDateTime":"2024-03-05 10:20:30",)"
                         R"("resultType":"TABLE","errorCode":0},"data":[)";
        for (int row = 0; row < TableRows; ++row) {
            // The comma goes in front of each row but the first, which leaves no trailing comma
            // that would make the JSON invalid.
            if (row > 0)
                out += ',';
            // Row 3 gets DeviceId 100003, SerialNumber "12345681", flat 3 and Value "0.375".
            // DeviceId is a bare number while SerialNumber and Value are quoted, and the unpacking
            // below reads them accordingly.
            out += R"({"DeviceId":)" + QByteArray::number(100000 + row) + R"(,"SerialNumber":")"
                   + QByteArray::number(12345678 + row)
                   + R"(","Address":"г. Москва, ул. Профсоюзная, д. 12, корп. 3, кв. )" + QByteArray::number(row % 400)
                   + R"(","ResCode":2,"UnitId":17,"TitleId":5,"Value":")" + QByteArray::number(row * 0.125, 'f', 3)
                   + R"(","ValueDate":"2024-03-05 00:00:00","Channel":1,)"
                     R"("Comment":"Показания переданы концентратором; проверено оператором без замечаний"})";
        }
        out += "]}";
        return out;
    }();
    return bytes;
}

struct Row
{
    qint64 deviceId;
    QString serialNumber;
    QString address;
    int resCode;
    QString value;
    QString valueDate;
};

void BM_FromJsonBaseline(benchmark::State &state)
{
    const QByteArray &bytes = tableReply();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        // Keeps the optimizer from dropping a parse whose result nobody reads.
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ParseAndUnpackTable(benchmark::State &state)
{
    const QByteArray &bytes = tableReply();
    talvix::HttpTalvixClient client;
    // The bytes are put straight into the client, so no request is made and only the parsing and
    // unpacking are timed.
    client.replyData = bytes;
    QVector<Row> rows;
    for (auto _ : state) {
        if (!client.parseReply(client.replyJson())) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("reply rejected");
            break;
        }
        // The vector lives outside the loop so that a pass can reuse the storage of the one
        // before.
        rows.clear();
        rows.reserve(client.data.size());
        // qAsConst keeps the loop from detaching, and so copying, the implicitly shared array.
        for (const QJsonValue &value : qAsConst(client.data)) {
            const QJsonObject row = value.toObject();
            // DeviceId goes through QVariant to be read as 64 bits, while toInt() is enough for
            // ResCode.
            rows.append({row.value(QLatin1String("DeviceId")).toVariant().toLongLong(),
                         row.value(QLatin1String("SerialNumber")).toString(),
                         row.value(QLatin1String("Address")).toString(), row.value(QLatin1String("ResCode")).toInt(),
                         row.value(QLatin1String("Value")).toString(),
                         row.value(QLatin1String("ValueDate")).toString()});
        }
        benchmark::DoNotOptimize(rows.data());
    }
    // Taken after the loop, so it shows the rows of the last pass, or 0 if the first reply was
    // rejected.
    state.counters["rows"] = rows.size();
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_RequestsToStandin(benchmark::State &state)
{
    const QString base = qEnvironmentVariable("TALVIX_STANDIN_URL");
    if (base.isEmpty()) {
        state.SkipWithError("TALVIX_STANDIN_URL is not set: start scripts/test-services.sh and source env.sh");
        return;
    }
    talvix::HttpTalvixClient client;
    // The path is appended without a separator, so the variable's value has to end with a slash.
    client.url = base + QStringLiteral("bin/talvix.cgi");
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("test"));
    for (auto _ : state) {
        if (!client.sendFormRequest(talvix::HttpTalvixClient::ResultInfo, 5000)) {
            state.SkipWithError(client.errorString.toUtf8().constData());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_FromJsonBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndUnpackTable)->Unit(benchmark::kMillisecond);
// A request mostly waits on the socket, so the rate is taken from wall time; processor time would
// make it look far too high.
BENCHMARK(BM_RequestsToStandin)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The network access manager needs an application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
