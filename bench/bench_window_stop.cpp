// Window stop benchmark: the window reads the articles from a register that
// falls silent; Stop is pressed at a random moment 100-1,500 ms into the
// silence. Prints the Stop latency (click to the end of the read) and the
// longest pause of the window's event loop (the largest gap between the
// ticks of a 10 ms timer) over the rounds. Runs offscreen.
#include "app/TArticleTable.h"
#include "misc/UiHooks.h"
#include "qnsim/QnSim.h"
#include "transport/TComPortsUsage.h"
#include "window/TfmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct QuietDialogs : IDialogs {
    void alert(const QString &, const QString &) override {}
    void info(const QString &, const QString &) override {}
    bool question(const QString &, const QString &, bool) override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    qnsim::QnSim sim;
    sim.setLogSink([](const QString &) {});
    QString why;
    if (!sim.start(&why)) {
        std::fprintf(stderr, "qnsim: %s\n", qPrintable(why));
        return 1;
    }
    for (int plu = 1; plu <= 3; ++plu) {
        qnsim::TSimArticle a;
        a.plu = plu;
        a.setNameText(QStringLiteral("A%1").arg(plu));
        sim.putArticle(a);
    }
    QuietDialogs dialogs;
    TfmMain window;
    window.setDialogs(&dialogs);
    window.setVirtualRegisterLink(sim.slavePath());
    window.show();
    window.btnConnectClick();
    if (!window.Connected()) {
        std::fprintf(stderr, "the window did not connect to the virtual register\n");
        return 1;
    }

    std::mt19937 random(42);
    std::uniform_int_distribution<int> intoSilence(100, 1500);
    std::vector<qint64> latencies, pauses;
    for (int round = 0; round < rounds; ++round) {
        sim.clearFaults();
        sim.addFault(QStringLiteral("cmd=107,sub=R,skip=2,silent"));
        const int requestsBefore = sim.requestCount();
        const int stopAfter = intoSilence(random);
        QElapsedTimer clock;
        qint64 lastTick = -1, largestGap = 0, silentSince = -1, stoppedAt = -1;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (lastTick >= 0)
                largestGap = std::max(largestGap, now - lastTick);
            lastTick = now;
            if (stoppedAt >= 0)
                return;
            // The third R of this round is the silent one.
            if (silentSince < 0 && sim.requestCount() >= requestsBefore + 5)
                silentSince = now;
            if (silentSince >= 0 && now - silentSince >= stopAfter) {
                stoppedAt = now;
                window.button("btnStop")->click();
            }
        });
        clock.start();
        ticker.start();
        window.button("btnReadECR")->click();
        const qint64 ended = clock.elapsed();
        ticker.stop();
        if (stoppedAt < 0) {
            std::fprintf(stderr, "round %d: the read ended before Stop was pressed\n", round + 1);
            return 1;
        }
        latencies.push_back(ended - stoppedAt);
        pauses.push_back(largestGap);
    }
    TComPortsUsage::removeVirtualPort(sim.slavePath());

    auto show = [](const char *what, std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-42s median %4lld ms, worst %4lld ms\n", what, static_cast<long long>(v[v.size() / 2]),
                    static_cast<long long>(v.back()));
    };
    std::printf("window: Stop during a silent register's timeout, %d rounds\n", rounds);
    show("Stop latency (click -> read ends)", latencies);
    show("longest pause of the event loop", pauses);
    return 0;
}
