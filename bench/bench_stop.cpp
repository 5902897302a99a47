// Stop benchmark: how long a stop takes to end a command that the register
// holds up (SYN without end, stray bytes, no answer at all), measured from
// requestStop() on another thread to the return of customCommand. Prints the
// median and the worst of each line state and the CPU share while held up.
#include "errors/TErrContainer.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "qnsim/QnSim.h"
#include "transport/TRS232Connector.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

// Covers every thread of this process, including the thread that requests the stop.
double selfCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 20 rounds. Text that atoi reads as 0 gives 1 round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    // Each state pairs the printed label with the fault text handed to the register.
    struct LineState {
        const char *what;
        const char *fault;
    } const states[] = {
        {"SYN without end", "busy=20"},
        {"a stray byte every 500 ms", "trickle=500"},
        {"no answer", "silent"},
    };
    // The fixed seed makes every run draw the same stop delays, between 50 and 400 ms.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> delayMs(50, 400);
    std::printf("stop latency over %d stops each (requestStop on another thread -> customCommand returns)\n", rounds);
    for (const LineState &state : states) {
        // Each state gets a new register and device, so no fault carries over from the previous
        // state.
        qnsim::QnSim sim;
        sim.setLogSink([](const QString &) {});
        QString why;
        if (!sim.start(&why)) {
            std::fprintf(stderr, "qnsim: %s\n", qPrintable(why));
            return 1;
        }
        TErrContainer errors;
        TFDMisc misc;
        TFiscalDevice device;
        fdsetup::applyDesignSettings(device, &errors, &misc);
        device.RS232()->setPortPath(sim.slavePath());
        try {
            device.RS232()->openConnection();
        } catch (...) {
        }
        // Status command 74 answers before the fault is added, which shows that the line works.
        if (!device.RS232()->Active() || !device.customCommand(74, QString())) {
            std::fprintf(stderr, "cannot talk to the register: %s\n", qPrintable(errors.LastErrorMessage()));
            return 1;
        }
        sim.addFault(QString::fromLatin1(state.fault));
        std::vector<double> latencies;
        double heldMs = 0;
        const double cpuBefore = selfCpuSeconds();
        for (int i = 0; i < rounds; ++i) {
            // Cleared at the start of each round, so that each command starts without the previous
            // round's stop.
            device.clearStop();
            const int delay = delayMs(random);
            std::chrono::steady_clock::time_point stoppedAt;
            const auto start = std::chrono::steady_clock::now();
            // The stopper thread waits the drawn delay, records the time and requests the stop,
            // while this thread is blocked in customCommand.
            std::thread stopper([&] {
                QThread::msleep(quint64(delay));
                stoppedAt = std::chrono::steady_clock::now();
                device.requestStop();
            });
            device.customCommand(74, QString());
            const auto endedAt = std::chrono::steady_clock::now();
            stopper.join();
            // stoppedAt is written by the stopper thread, so it is read only after join.
            latencies.push_back(std::chrono::duration<double, std::milli>(endedAt - stoppedAt).count());
            // The sum of the whole command durations is the denominator of the CPU share.
            heldMs += std::chrono::duration<double, std::milli>(endedAt - start).count();
        }
        const double cpuMs = (selfCpuSeconds() - cpuBefore) * 1000;
        std::sort(latencies.begin(), latencies.end());
        // After sorting, index size / 2 is the median, which is index 10 for 20 rounds.
        std::printf("%-28s median %6.1f ms, worst %6.1f ms; CPU while held up %.2f %% of one core\n", state.what,
                    latencies[latencies.size() / 2], latencies.back(), 100.0 * cpuMs / heldMs);
        // The stop is cleared and the port closed before the register of this state goes out of
        // scope.
        device.clearStop();
        device.RS232()->closeConnection();
    }
    return 0;
}
