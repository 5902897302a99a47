// The device component's overall command deadline and its stop, against the
// virtual register on a pseudo-terminal.
#include "errors/TErrContainer.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "qnsim/QnSim.h"
#include "support/CoreApplication.h"
#include "transport/TRS232Connector.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/resource.h>

namespace {

// Process CPU time in milliseconds, user plus system, from getrusage. For example, 1 s 300000 µs
// of user time and 0 s 900000 µs of system time give 1000 + 1200 = 2200. The microseconds are
// added before dividing, so a sum past a whole second loses nothing.
qint64 cpuTimeMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Each test gets its own simulator and a device with the design settings and the same short line
// timeouts as the fault matrix. The line is already open and command 74 has already succeeded on
// it, so a later failure comes from the fault the test adds.
class OnTheLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        qntest::ensureCoreApplication();
        sim.setLogSink([](const QString &) {});
        QString why;
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        fdsetup::applyDesignSettings(device, &errors, &misc);
        device.RS232()->init_TimeoutValues(100, 0, 400, 0, 200);
        device.RS232()->setExitByTimeValue(150);
        device.setRepeatCount(2);
        device.setSynAllowance(300);
        device.RS232()->setPortPath(sim.slavePath());
        // openConnection may throw. The exception is dropped, and the Active check below decides,
        // printing the container's last message.
        try {
            device.RS232()->openConnection();
        } catch (...) {
        }
        ASSERT_TRUE(device.RS232()->Active()) << errors.LastErrorMessage().toStdString();
        ASSERT_TRUE(device.customCommand(74, QString())) << "the line works";
    }
    void TearDown() override
    {
        if (device.RS232()->Active())
            device.RS232()->closeConnection();
    }

    qnsim::QnSim sim;
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
};

TEST_F(OnTheLine, SynKeepsTheCommandWaitingUntilItsDeadlineThenItTimesOut)
{
    // Endless SYN: the byte deadline (150 ms) never passes, the command's does.
    const qint64 budget = device.commandTimeBudget(16);
    // The budget must lie well above the 150 ms byte deadline, so the lower bound below tells
    // apart a wait that lasts the whole deadline from one that ends at the byte deadline.
    ASSERT_GT(budget, 1000);
    sim.addFault(QStringLiteral("busy=30"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(device.customCommand(74, QString()));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(errors.LastErrorCode(), -6);
    EXPECT_GE(elapsed, budget - 50) << "SYN extends the wait up to the deadline";
    EXPECT_LT(elapsed, budget + 1500);
}

TEST_F(OnTheLine, AStopEndsTheCommandInProgressWhateverTheLineDoes)
{
    const char *const faults[] = {"busy=30", "trickle=250", "deaf", "delay=20000"};
    // A limit and a SYN allowance of 30 s keep the deadline far away, so within the test's time
    // only the stop can end the command.
    device.setCommandTimeLimit(30000);
    device.setSynAllowance(30000);
    for (const char *fault : faults) {
        SCOPED_TRACE(fault);
        sim.clearFaults();
        // A stop stays in force until it is cleared, so each round clears it and first proves that
        // the line works.
        device.clearStop();
        ASSERT_TRUE(device.customCommand(74, QString())) << "the line works before";
        sim.addFault(QString::fromLatin1(fault));
        std::chrono::steady_clock::time_point stoppedAt;
        // Another thread requests the stop 400 ms into the command while this thread is blocked in
        // customCommand. stoppedAt is read only after join.
        std::thread stopper([&] {
            QThread::msleep(400);
            stoppedAt = std::chrono::steady_clock::now();
            device.requestStop();
        });
        const bool received = device.customCommand(74, QString());
        const auto endedAt = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_FALSE(received);
        EXPECT_EQ(errors.LastErrorCode(), TFiscalDevice::kStoppedCode);
        EXPECT_EQ(errors.LastErrorMessage(), QStringLiteral("The operation is canceled by user."));
        // The command must end within 500 ms of the stop request, whichever fault is on the line.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - stoppedAt).count(), 500);

        // Until the stop is cleared nothing more is sent.
        if (QString::fromLatin1(fault) == QLatin1String("deaf"))
            break; // the register reads nothing any more
        // While the stop is still set, a new command must fail at once with the stop code, and the
        // simulator must still count no new request 100 ms later.
        const int requests = sim.requestCount();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(device.customCommand(74, QString()));
        EXPECT_EQ(errors.LastErrorCode(), TFiscalDevice::kStoppedCode);
        EXPECT_LT(clock.elapsed(), 100);
        QThread::msleep(100);
        EXPECT_EQ(sim.requestCount(), requests);
    }
    sim.clearFaults();
    device.clearStop();
}

TEST_F(OnTheLine, ZeroTimeoutsAreTheDefaultsNotABusyLoop)
{
    device.RS232()->closeConnection();
    // The line timeouts, the byte deadline and the SYN allowance are all set to 0 while the line
    // is closed, and the line is then reopened.
    device.RS232()->init_TimeoutValues(0, 0, 0, 0, 0);
    device.RS232()->setExitByTimeValue(0);
    device.setSynAllowance(0);
    try {
        device.RS232()->openConnection();
    } catch (...) {
    }
    ASSERT_TRUE(device.RS232()->Active());
    sim.addFault(QStringLiteral("silent"));
    const qint64 cpuBefore = cpuTimeMs();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(device.customCommand(74, QString()));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(errors.LastErrorCode(), -6);
    // Two attempts of one 3.2 s read each: the defaults.
    EXPECT_GE(elapsed, 6000);
    EXPECT_LT(elapsed, 10000);
    // The wait must sleep rather than spin: CPU time must stay under 5 % of the wall time, for
    // example under 320 ms for a 6.4 s wait.
    EXPECT_LT(cpuTimeMs() - cpuBefore, elapsed / 20) << "the wait sleeps";
}

} // namespace

// Computes the budget from the settings alone, with no simulator and no open line, so the expected
// numbers follow only from the timeouts, the baud rate and the two attempts.
TEST(CommandDeadline, IsTheAttemptsPlusTheSynAllowanceCappedAtTheLimit)
{
    qntest::ensureCoreApplication();
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    fdsetup::applyDesignSettings(device, &errors, &misc);
    device.RS232()->init_TimeoutValues(100, 0, 400, 0, 200);
    device.RS232()->setBaudRate(115200);
    device.setRepeatCount(2);
    struct {
        quint32 byteDeadline;
        qint64 synAllowance;
        qint64 limit;
        qint64 budget;
    } const cases[] = {
        // attempt: write 200 + 3 ms (16 bytes twice at 115200, rounded up) + first byte 400 + byte deadline 150
        {150, 300, 60000, 2 * (203 + 400 + 150) + 300},
        // a byte deadline longer than a read: whole reads until it passed
        {1000, 0, 60000, 2 * (203 + 1200 + 1000)},
        // 0 stands for the default byte deadline of 1000 ms
        {0, 0, 60000, 2 * (203 + 1200 + 1000)},
        {150, 3600000, 60000, 60000},
        {150, 3600000, 0, TFiscalDevice::kDefaultCommandTimeLimitMs},
    };
    // Each case changes the byte deadline, the SYN allowance and the limit on the same device. The
    // first gives 2 * (203 + 400 + 150) + 300 = 1806 ms. In the fourth, the 1 h allowance is
    // capped at the 60000 ms limit, and in the fifth a limit of 0 yields
    // kDefaultCommandTimeLimitMs.
    for (const auto &c : cases) {
        device.RS232()->setExitByTimeValue(c.byteDeadline);
        device.setSynAllowance(c.synAllowance);
        device.setCommandTimeLimit(c.limit);
        EXPECT_EQ(device.commandTimeBudget(16), c.budget) << c.byteDeadline << " " << c.synAllowance;
    }
}
