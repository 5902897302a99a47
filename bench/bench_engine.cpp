// Engine benchmark: article reads ("R", 15-field answers) against the virtual
// register on a pseudo-terminal without pacing. Prints exchanges per second,
// the CPU time per exchange of the engine's process and of the register's,
// the wire time of the same exchange at 115200 baud (10 bits per byte), and
// the CPU share while the engine waits for a register that stays silent.
#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "transport/TRS232Connector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Returns the user plus system CPU time of this process, counting every thread, in seconds. The
// whole seconds and the microseconds are added separately.
double selfCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process, from /proc.
double processCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The command name in the second field sits in parentheses and may contain spaces, so the
    // split starts past the last ") ". The state then becomes index 0, which puts utime and stime
    // at indexes 11 and 12.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // The values are clock ticks, so at 100 ticks per second, 250 ticks give 2.5 s. An unreadable
    // or short stat line gives 0.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Runs the virtual register as a child process. The first line the child prints is kept as its
// port path, and the child is stopped when the object is destroyed.
class Register {
public:
    explicit Register(const QStringList &args)
    {
        fProcess.start(QStringLiteral(QN_QNSIM_PATH), args);
        // Waits up to 10 s for the start and then for a whole line. A process that never started
        // leaves the path empty, which main treats as a failed start.
        if (fProcess.waitForStarted(10000))
            while (!fProcess.canReadLine() && fProcess.waitForReadyRead(10000)) {
            }
        fPath = QString::fromUtf8(fProcess.readLine()).trimmed();
    }
    ~Register()
    {
        // The child first gets a terminate with 5 s of grace, and is then killed and waited for,
        // so it does not outlive the benchmark.
        fProcess.terminate();
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished();
        }
    }
    QString path() const { return fPath; }
    qint64 pid() const { return fProcess.processId(); }

private:
    QProcess fProcess;
    QString fPath;
};

// The device is reset first in the destructor, so it goes before errors and misc, whose addresses
// applyDesignSettings was given.
struct Rig {
    TErrContainer errors;
    TFDMisc misc;
    std::unique_ptr<TFiscalDevice> device = std::make_unique<TFiscalDevice>();

    Rig() { fdsetup::applyDesignSettings(*device, &errors, &misc); }
    ~Rig() { device.reset(); }
    bool connect(const QString &path)
    {
        device->RS232()->setPortPath(path);
        device->dd()->i90().setGetAfterConnect(true);
        try {
            // The connection counts only when openConnection returns 0. An exception counts as a
            // failure too.
            return device->RS232()->openConnection() == 0;
        } catch (...) {
            return false;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int exchanges = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    constexpr int kArticles = 100;

    // With no arguments, the register runs without any fault.
    Register reg({});
    if (reg.path().isEmpty()) {
        std::fprintf(stderr, "bench_engine: the virtual register did not start\n");
        return 1;
    }
    Rig rig;
    if (!rig.connect(reg.path())) {
        std::fprintf(stderr, "bench_engine: cannot connect: %s\n", qPrintable(rig.errors.LastErrorMessage()));
        return 1;
    }
    // Stores kArticles articles with the P subcommand of command 107, so that every measured R
    // read finds one. PLU n gets the price n.50 and the barcode 8600000000000 + n.
    for (int plu = 1; plu <= kArticles; ++plu) {
        const QString p = QStringLiteral("P\t%1\t1\t1\t0\t%2.50\t0\t0\t0\t0\tArticle %1\t%3\t\t\t\t")
                              .arg(plu)
                              .arg(plu)
                              .arg(8600000000000LL + plu);
        // Either a false return or a nonzero last error code ends the benchmark.
        if (!rig.device->customCommand(107, p) || rig.errors.LastErrorCode() != 0) {
            std::fprintf(stderr, "bench_engine: programming article %d failed: %s\n", plu,
                         qPrintable(rig.errors.LastErrorMessage()));
            return 1;
        }
    }

    // Warm-up, then the measured reads.
    QString out;
    // The 200 warm-up reads cycle twice over PLUs 1 to 100 and fall outside every measurement.
    for (int i = 0; i < 200; ++i)
        rig.device->customCommand(107, QStringLiteral("R\t%1\t").arg(1 + i % kArticles), out);
    qint64 requestBytes = 0, answerBytes = 0;
    int fields = 0, failures = 0;
    // The CPU time of both processes and the wall clock are taken just around the loop, so only
    // the measured reads count.
    const double engine0 = selfCpuSeconds();
    const double sim0 = processCpuSeconds(reg.pid());
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < exchanges; ++i) {
        const QString text = QStringLiteral("R\t%1\t").arg(1 + i % kArticles);
        if (!rig.device->customCommand(107, text, out) || rig.errors.LastErrorCode() != 0)
            ++failures;
        // Request: 16 bytes around the data; answer: 25 bytes around the data.
        requestBytes += 16 + text.size();
        answerBytes += 25 + rig.device->ansiTextOutput().size();
        // Holds the answer's field count of the last exchange only, which is the one printed.
        fields = int(rig.device->answerFieldsList().size());
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double engineCpu = selfCpuSeconds() - engine0;
    const double simCpu = processCpuSeconds(reg.pid()) - sim0;

    const double perSecond = exchanges / seconds;
    const double bytesPerExchange = double(requestBytes + answerBytes) / exchanges;
    // Each byte takes 10 bits on the line, so 100 bytes at 115200 baud take about 8680.6 us.
    const double wireUs = bytesPerExchange * 10.0 / 115200.0 * 1e6;
    const double engineUs = engineCpu / exchanges * 1e6;
    const double simUs = simCpu / exchanges * 1e6;
    std::printf("article reads (R, %d fields per answer): %d exchanges in %.3f s, %d failed\n", fields, exchanges,
                seconds, failures);
    std::printf("  exchanges per second:            %10.0f   (target >= 5000)\n", perSecond);
    std::printf("  bytes on the wire per exchange:  %10.1f   (request %.1f + answer %.1f)\n", bytesPerExchange,
                double(requestBytes) / exchanges, double(answerBytes) / exchanges);
    std::printf("  wire time at 115200 baud:        %10.1f us\n", wireUs);
    // For example, 50 us of engine CPU against 8680 us of wire time is 0.58 %.
    std::printf("  engine CPU per exchange:         %10.1f us  = %.2f %% of the wire time (target < 2 %%)\n", engineUs,
                100.0 * engineUs / wireUs);
    std::printf("  register (qnsim) CPU per exchange:%9.1f us\n", simUs);
    // Throughput depends on how soon both processes get a core back after each
    // wake-up: on a busy machine the load average explains a low figure.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("  load average during the run:     %s", load.readLine().constData());

    // Waiting for a register that does not answer: default line timeouts and deadline.
    Register silent({QStringLiteral("--fault"), QStringLiteral("cmd=107,silent")});
    Rig waiting;
    if (!waiting.connect(silent.path())) {
        std::fprintf(stderr, "bench_engine: cannot connect to the silent register\n");
        return 1;
    }
    const double w0 = selfCpuSeconds();
    QElapsedTimer waitWall;
    waitWall.start();
    // The wait is bounded only by the device's default line timeouts.
    const bool answered = waiting.device->customCommand(107, QStringLiteral("R\t1\t"));
    const double waitSeconds = double(waitWall.nsecsElapsed()) / 1e9;
    // CPU time divided by wall time gives the share of one core used while waiting.
    const double waitCpu = selfCpuSeconds() - w0;
    std::printf("silent register: %s after %.2f s (code %d), CPU %.1f ms = %.2f %% of one core (target < 5 %%)\n",
                answered ? "answered" : "gave up", waitSeconds, waiting.errors.LastErrorCode(), waitCpu * 1000,
                100.0 * waitCpu / waitSeconds);
    // Only failures of the measured reads set the exit code, and the silent-register result does
    // not.
    return failures == 0 ? 0 : 1;
}
