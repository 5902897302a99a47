// Article benchmarks: import and export of 24,000 rows, the memory of a
// 24,000-row table, and reading 2,000 articles from the virtual register
// emulating a 115200 baud line compared with the wire time of those exchanges.
//
//   bench_articles [--rows N] [--articles N] [--baud N]
#include "app/TArticleOperations.h"
#include "app/TFiscalDeviceLink.h"
#include "errors/TErrContainer.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "qnsim/QnSim.h"
#include "transport/TRS232Connector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Resident memory of the process in bytes (Linux), 0 when unknown.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

// A plausible article: Serbian name of 20-30 characters, barcodes, all numbers set.
TArticle sampleArticle(int i)
{
    static const QString names[] = {QStringLiteral("Šargarepa sveža"), QStringLiteral("Čokolada za kuvanje"),
                                    QStringLiteral("Ђевреци са сусамом"), QStringLiteral("Žitarice Ćao"),
                                    QStringLiteral("Đumbir mleveni")};
    TArticle a;
    a.PLU = 1 + i % 24000;
    a.Name = names[i % 5] + QStringLiteral(" %1").arg(i);
    a.VAT = i % 3 ? QStringLiteral("А") : QStringLiteral("Ђ");
    a.Stock = 1 + i % 99;
    a.PriceType = i % 2;
    a.Price = 10000 + 37 * i;
    a.SingleSale = i % 7 == 0;
    a.Turnover = 1234567 + i;
    a.StockQty = 250000 + i;
    a.SoldQty = 15000 + i;
    a.Barcode[0] = QStringLiteral("86%1").arg(i, 11, 10, QLatin1Char('0'));
    a.Barcode[1] = QString::number(i);
    return a;
}

// The engine's link with a stopwatch: how long each exchange took.
class TTimedLink : public IArticleDevice {
public:
    explicit TTimedLink(IArticleDevice *inner) : fInner(inner) {}
    QString customCommand(int command, const QString &text) override
    {
        QElapsedTimer t;
        t.start();
        const QString answer = fInner->customCommand(command, text);
        fNs << t.nsecsElapsed();
        return answer;
    }
    const QList<qint64> &times() const { return fNs; }

private:
    IArticleDevice *fInner;
    QList<qint64> fNs;
};

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[qBound<qsizetype>(0, qsizetype(p * (v.size() - 1) + 0.5), v.size() - 1)];
}

void benchFiles(int rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.csv"));
    TArticleTable table;
    TArticleOperations ops(&table);

    const qint64 before = residentBytes();
    table.reserve(rows);
    for (int i = 0; i < rows; ++i)
        table.append(sampleArticle(i));
    const qint64 tableBytes = residentBytes() - before;

    QElapsedTimer t;
    t.start();
    const TOperationResult exported = ops.CreateCSV(path);
    const double exportMs = t.nsecsElapsed() / 1e6;
    const qint64 fileBytes = QFileInfo(path).size();

    TArticleTable back;
    TArticleOperations importer(&back);
    t.restart();
    const TOperationResult imported = importer.importFromCsvNew(path);
    const double importMs = t.nsecsElapsed() / 1e6;
    const bool same = imported.ok() && back.count() == rows;

    std::printf("export %d rows: %.1f ms (%s, %.1f MB file)\n", rows, exportMs, exported.ok() ? "ok" : "FAILED",
                fileBytes / 1e6);
    std::printf("import %d rows: %.1f ms (%s)\n", rows, importMs, same ? "ok" : "FAILED");
    std::printf("memory of %d rows: %.1f MB resident (%.0f bytes a row)\n", rows, tableBytes / 1048576.0,
                double(tableBytes) / rows);
}

// Reads `articles` articles from the virtual register; pace: the baud rate
// the register emulates on its line, both ways (0: as fast as the
// pseudo-terminal goes). Returns the milliseconds the read took (-1 on failure).
double benchRead(int articles, int baud, int pace)
{
    qnsim::TSimConfig config;
    config.baudEmulation = pace;
    qnsim::QnSim sim(config);
    sim.setLogSink([](const QString &) {});
    QString why;
    if (!sim.start(&why)) {
        std::printf("read: qnsim did not start: %s\n", qPrintable(why));
        return -1;
    }
    QList<qnsim::TSimArticle> items;
    for (int i = 1; i <= articles; ++i) {
        qnsim::TSimArticle a;
        a.plu = i;
        a.setNameText(sampleArticle(i).Name);
        a.price = 100 + i;
        a.barcode[0] = QByteArray::number(8600000000000LL + i);
        items << a;
    }
    sim.setArticles(items);

    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    fdsetup::applyDesignSettings(device, &errors, &misc);
    device.RS232()->setPortPath(sim.slavePath());
    device.RS232()->setBaudRate(baud);
    try {
        device.RS232()->openConnection();
    } catch (...) {
    }
    if (!device.RS232()->Active()) {
        std::printf("read: cannot open %s: %s\n", qPrintable(sim.slavePath()), qPrintable(errors.LastErrorMessage()));
        return -1;
    }
    TFiscalDeviceLink link(&device);
    TTimedLink timed(&link);
    TArticleTable table;
    TArticleOperations ops(&table);
    ops.setDevice(&timed);
    ops.setErrContainer(&errors);
    // The status command before the first command is part of connecting.
    link.customCommand(74, QString());
    const int skip = sim.requestCount();

    QElapsedTimer t;
    t.start();
    const TOperationResult r = ops.readItemsFromEcr();
    const double ms = t.nsecsElapsed() / 1e6;

    // Wire bytes of the packets (format 2): a request is SOH, 4 length
    // nibbles, SEQ, 4 command nibbles, data, ENQ, 4 checksum nibbles, ETX;
    // an answer adds EOT and 8 status bytes.
    qint64 requestBytes = 0, answerBytes = 0;
    int exchanges = 0;
    QList<qint64> exchangeBytes;
    for (const auto &rec : sim.requests()) {
        if (rec.index <= skip)
            continue;
        ++exchanges;
        requestBytes += 16 + rec.data.size();
        answerBytes += 25 + rec.answer.size();
        exchangeBytes << 41 + rec.data.size() + rec.answer.size();
    }
    const bool ok = r.ok() && table.count() == articles;
    if (pace <= 0) {
        std::printf("read %d articles, register not paced: %.0f ms, %d exchanges, %.3f ms an exchange (%s)\n", articles,
                    ms, exchanges, ms / qMax(exchanges, 1), ok ? "ok" : "FAILED");
        return ok ? ms : -1;
    }
    const double byteMs = 10000.0 / pace; // 10 bits a byte
    const double wire = (requestBytes + answerBytes) * byteMs;
    const qnsim::TSimLine::Lateness late = sim.answerLateness();
    const double lateMs = late.totalNs / 1e6;
    std::printf("read %d articles, line emulated at %d baud both ways: %.0f ms, %d exchanges (%s)\n", articles, pace,
                ms, exchanges, ok ? "ok" : "FAILED");
    std::printf("  wire time of requests and answers: %.0f ms (%lld + %lld bytes) -> measured %+.1f%% (target within "
                "3 %%)\n",
                wire, requestBytes, answerBytes, 100.0 * (ms / wire - 1));
    std::printf("  the register's wake-ups sent its packets' last bytes %.0f us late on average (worst %.1f ms), "
                "%.0f ms in all\n",
                late.runs ? late.totalNs / 1e3 / late.runs : 0.0, late.worstNs / 1e6, lateMs);
    std::printf("  the rest, engine and pseudo-terminal: %.0f ms = %.3f ms an exchange\n", ms - wire - lateMs,
                (ms - wire - lateMs) / qMax(exchanges, 1));
    // Exchange by exchange (one command, one answer each when nothing is
    // repeated): a few long wake-ups weigh on the sum, the median shows the
    // usual exchange.
    if (timed.times().size() == exchangeBytes.size()) {
        QList<double> excess, ratio;
        int within = 0;
        for (qsizetype i = 0; i < exchangeBytes.size(); ++i) {
            const double wireUs = exchangeBytes[i] * byteMs * 1000;
            const double us = timed.times()[i] / 1000.0;
            excess << us - wireUs;
            ratio << 100.0 * (us / wireUs - 1);
            within += us <= wireUs * 1.03;
        }
        std::printf("  an exchange over its wire time: median %+.0f us (%+.1f%%), 90th percentile %+.0f us (%+.1f%%); "
                    "%d of %lld within 3 %%\n",
                    percentile(excess, 0.5), percentile(ratio, 0.5), percentile(excess, 0.9), percentile(ratio, 0.9),
                    within, qint64(exchangeBytes.size()));
    }
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 24000, articles = 2000, baud = 115200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--articles"))
            articles = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--baud"))
            baud = args[i + 1].toInt();
    }
    benchFiles(rows);
    // First without pacing: what the engine, the pseudo-terminal and the
    // virtual register take on their own; then paced like a real line.
    benchRead(articles, baud, 0);
    benchRead(articles, baud, baud);
    // Timings depend on how soon both sides get a core back after each wake-up.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average after the run: %s", load.readLine().constData());
    return 0;
}
