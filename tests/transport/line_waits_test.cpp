// The waits of the connectors: a zero timeout is the default one, a write to
// a line that stopped draining ends by one deadline, closing such a line does
// not wait, and a stop ends any wait at once.
#include "transport_helpers.h"

#include "transport/TRS232Connector.h"
#include "transport/TTCPIPConnector.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

class LineWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
        rs.setPortPath(pty.slavePath());
        owner.container->setRaiseMode(false);
    }

    // Fills the line's output until the pseudo-terminal takes no more: its
    // other end has stopped reading.
    void fillTheLine()
    {
        // The kernel moves what was written on towards the other end a moment
        // later: fill until a round after a pause takes nothing.
        const QByteArray chunk(4096, 'x');
        for (int round = 0; round < 100; ++round) {
            qint64 taken = 0;
            for (;;) {
                const ssize_t n = ::write(int(rs.handle()), chunk.constData(), size_t(chunk.size()));
                if (n <= 0)
                    break;
                taken += n;
            }
            ASSERT_EQ(errno, EAGAIN) << "the port is not in non-blocking mode";
            if (taken == 0 && round > 0)
                return;
            QThread::msleep(50);
        }
        FAIL() << "the line never filled up";
    }

    PtyPair pty;
    FakeOwner owner;
    TRS232Connector rs{&owner};
};

TEST_F(LineWaits, ZeroReadTimeoutsWaitTheDefaultAsleep)
{
    // All zero, and "return at once" (interval at its maximum, no total): a
    // reader that asks again and again would spin on either.
    const TCommTimeouts cases[] = {{0, 0, 0, 0, 0}, {0xFFFFFFFFu, 0, 0, 0, 0}};
    for (const TCommTimeouts &t : cases) {
        SCOPED_TRACE(t.ReadIntervalTimeout);
        rs.setCommTimeouts(t);
        ASSERT_EQ(rs.openConnection(), 0);
        EXPECT_EQ(rs.readTimeLimitMs(), 3200u);
        const qint64 cpuBefore = cpuTimeMs();
        QElapsedTimer clock;
        clock.start();
        quint8 b = 0;
        quint32 n = 0;
        EXPECT_FALSE(rs.readByte(b, n));
        EXPECT_GE(clock.elapsed(), 3000);
        EXPECT_LT(cpuTimeMs() - cpuBefore, 200) << "waiting for a byte must sleep, not spin";
        rs.closeConnection();
    }
}

TEST_F(LineWaits, AWriteToALineThatStoppedDrainingEndsByOneDeadline)
{
    // 3 s a byte would hold these 200 bytes for ten minutes: the whole write
    // gets the constant plus twice its line time (about 35 ms at 115200 baud).
    rs.init_TimeoutValues(200, 0, 300, 3000, 500);
    ASSERT_EQ(rs.openConnection(), 0);
    fillTheLine();
    EXPECT_LT(rs.writeTimeLimitMs(200), 600u);

    const QByteArray request(200, 'r');
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rs.writeBuffer(reinterpret_cast<const quint8 *>(request.constData()), 200), 0u);
    EXPECT_EQ(owner.container->LastErrorCode(), -10);
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 2000);

    // Closing with output that will never drain does not wait for it.
    clock.restart();
    EXPECT_EQ(rs.closeConnection(), 0);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(LineWaits, AStopEndsAReadAndAWriteAtOnce)
{
    rs.init_TimeoutValues(0, 0, 20000, 3000, 20000);
    ASSERT_EQ(rs.openConnection(), 0);
    struct Case {
        const char *what;
        std::function<void()> wait;
    };
    quint8 b = 0;
    quint32 n = 0;
    const QByteArray request(100, 'r');
    const Case cases[] = {
        {"read", [&] { EXPECT_FALSE(rs.readByte(b, n)); }},
        {"write",
         [&] {
             fillTheLine();
             EXPECT_EQ(rs.writeBuffer(reinterpret_cast<const quint8 *>(request.constData()), 100), 0u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rs.waitControl()->clearStop();
        std::chrono::steady_clock::time_point stoppedAt;
        std::thread stopper([&] {
            QThread::msleep(200);
            stoppedAt = std::chrono::steady_clock::now();
            rs.waitControl()->requestStop();
        });
        c.wait();
        const auto endedAt = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - stoppedAt).count(), 500)
            << "from the stop to the end of the wait";
    }
}

} // namespace

namespace {

class TcpWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        tcp.setAddress(QStringLiteral("127.0.0.1"));
        tcp.setPort(server.serverPort());
        tcp.setIdentifyDelay(0);
        owner.container->setRaiseMode(false);
        ASSERT_EQ(tcp.openConnection(), 0);
        ASSERT_TRUE(server.waitForNewConnection(2000));
        peer.reset(server.nextPendingConnection());
    }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    FakeOwner owner;
    TTCPIPConnector tcp{&owner};
};

} // namespace

TEST_F(TcpWaits, AZeroReadTimeoutIsTheDefaultAndAStopEndsTheWait)
{
    tcp.setReadTimeout(0);
    const qint64 cpuBefore = cpuTimeMs();
    QElapsedTimer clock;
    clock.start();
    quint8 b = 0;
    quint32 n = 0;
    EXPECT_FALSE(tcp.readByte(b, n));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(cpuTimeMs() - cpuBefore, 150) << "waiting for a byte must sleep, not spin";

    tcp.setReadTimeout(20000);
    std::chrono::steady_clock::time_point stoppedAt;
    std::thread stopper([&] {
        QThread::msleep(200);
        stoppedAt = std::chrono::steady_clock::now();
        tcp.waitControl()->requestStop();
    });
    EXPECT_FALSE(tcp.readByte(b, n));
    const auto endedAt = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - stoppedAt).count(), 500);
}
