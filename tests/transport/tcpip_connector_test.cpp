// The TCP/IP connector against a listener on 127.0.0.1.
#include "transport_helpers.h"

#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A listener on the loopback address takes any free port, since port 0 is passed. The connector is
// pointed at that port with no identify delay.
class TcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        tcp.setAddress(QStringLiteral("127.0.0.1"));
        tcp.setPort(server.serverPort());
        tcp.setReadTimeout(300); // shorter than the default 1000 ms to keep the tests quick
        tcp.setIdentifyDelay(0);
    }
    // Connects the connector and returns the server's side of the connection.
    QTcpSocket *connectPeer()
    {
        // Returns nullptr if the open fails or no connection arrives within 2 s. The peer socket
        // is held in a unique_ptr, so it is deleted when the fixture ends.
        if (tcp.openConnection() != 0 || !server.waitForNewConnection(2000))
            return nullptr;
        peer.reset(server.nextPendingConnection());
        return peer.get();
    }
    TErrContainer &ec() { return *owner.container; }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    FakeOwner owner;
    TTCPIPConnector tcp{&owner};
};

TEST_F(TcpTest, ConnectToAClosedPortFailsWithMinus23001)
{
    const quint16 port = server.serverPort();
    // With the listener closed nothing accepts on that port. The connect is refused, and -23001 is
    // both recorded and, in raise mode, thrown.
    server.close(); // nothing listens there now
    tcp.setPort(port);
    ec().setRaiseMode(false);
    EXPECT_EQ(tcp.openConnection(), -23001);
    EXPECT_EQ(ec().LastErrorCode(), -23001);
    EXPECT_FALSE(tcp.Active());
    ec().setRaiseMode(true);
    EXPECT_THROW(tcp.openConnection(), EFDException);
}

TEST_F(TcpTest, ReadsWhatThePeerSendsAndTimesOutAsleep)
{
    QTcpSocket *p = connectPeer();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(tcp.Active());
    tcp.Sniffer()->setActive(true);
    p->write("\x06\x03", 2);
    ASSERT_TRUE(p->waitForBytesWritten(1000));
    // check_Readable reports true once the peer's two bytes are waiting. The two reads then take
    // them in order, and the sniffer records "06 03 ".
    EXPECT_TRUE(tcp.check_Readable());
    quint8 b = 0;
    quint32 n = 0;
    ASSERT_TRUE(tcp.readByte(b, n));
    EXPECT_EQ(b, 0x06);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(tcp.readByte(), 0x03);
    EXPECT_EQ(tcp.Sniffer()->values.cHEX.fromDeviceValue, QStringLiteral("06 03 "));

    ec().setRaiseMode(false);
    const qint64 cpuBefore = cpuTimeMs();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(tcp.readByte(b, n));
    // With the 300 ms read timeout from SetUp, the empty read lasts at least 250 ms, with 50 ms of
    // slack, and under 1800 ms, while using under 150 ms of CPU.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 300 + 1500);
    EXPECT_LT(cpuTimeMs() - cpuBefore, 150) << "waiting for a byte must sleep, not spin";
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(ec().LastErrorCode(), -10);
    ec().setRaiseMode(true);
    EXPECT_THROW(tcp.readByte(b, n), EFDException);
}

TEST_F(TcpTest, WritesReachThePeer)
{
    QTcpSocket *p = connectPeer();
    ASSERT_NE(p, nullptr);
    tcp.Sniffer()->setActive(true);
    const quint8 bytes[] = {0x01, 0x2C, 0x05};
    EXPECT_EQ(tcp.writeBuffer(bytes, 3), 3u);
    EXPECT_TRUE(tcp.writeByte(0x03));
    EXPECT_EQ(ec().LastErrorCode(), 0);
    QByteArray got;
    while (got.size() < 4 && p->waitForReadyRead(1000))
        got += p->readAll();
    EXPECT_EQ(got, QByteArray("\x01\x2C\x05\x03", 4));
    EXPECT_EQ(tcp.Sniffer()->values.cHEX.toDeviceValue, QStringLiteral("01 2C 05 03 "));
}

TEST_F(TcpTest, ReadBufferUsesBytesAlreadyWaitingAndClearsTheRest)
{
    QTcpSocket *p = connectPeer();
    ASSERT_NE(p, nullptr);
    p->write("abcdef");
    ASSERT_TRUE(p->waitForBytesWritten(1000));
    ::usleep(50 * 1000); // all six bytes are on this side before the read
    ASSERT_TRUE(tcp.check_Readable());
    quint8 buf[3] = {};
    // readBuffer takes the 3 requested bytes and discards "def" still waiting, so the next
    // readByte times out.
    EXPECT_EQ(tcp.readBuffer(buf, 3), 3u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buf), 3), QByteArray("abc"));
    EXPECT_EQ(ec().LastErrorCode(), 0);
    ec().setRaiseMode(false);
    quint8 b = 0;
    quint32 n = 0;
    EXPECT_FALSE(tcp.readByte(b, n)) << "the rest of the input was cleared";
}

TEST_F(TcpTest, AddressAndPortChangeOnlyWhileDisconnected)
{
    ASSERT_NE(connectPeer(), nullptr);
    const quint16 connectedPort = tcp.port();
    // While connected, both setters are ignored. After closing, a second close returns -1 without
    // changing the code, and setPort takes effect.
    tcp.setPort(quint16(connectedPort + 1));
    tcp.setAddress(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(tcp.port(), connectedPort);
    EXPECT_EQ(tcp.Address(), QStringLiteral("127.0.0.1"));

    EXPECT_EQ(tcp.closeConnection(), 0);
    EXPECT_FALSE(tcp.Active());
    EXPECT_EQ(tcp.closeConnection(), -1) << "already closed";
    EXPECT_EQ(ec().LastErrorCode(), 0);
    tcp.setPort(quint16(connectedPort + 1));
    EXPECT_EQ(tcp.port(), connectedPort + 1);
}

TEST_F(TcpTest, NotConnected)
{
    ec().setRaiseMode(false);
    // Clearing succeeds without a connection. Reads and writes fail with -10 or a count of 0, and
    // in raise mode writeBuffer's message names the missing connection.
    EXPECT_EQ(tcp.clearIOBuffers(), 0) << "clearing needs no connection";
    EXPECT_FALSE(tcp.check_Readable());
    quint8 b = 0;
    quint32 n = 0;
    EXPECT_FALSE(tcp.readByte(b, n));
    EXPECT_EQ(ec().LastErrorCode(), -10);
    EXPECT_EQ(tcp.writeBuffer(&b, 1), 0u);

    ec().setRaiseMode(true);
    try {
        tcp.writeBuffer(&b, 1);
        ADD_FAILURE() << "no exception";
    } catch (const EFDException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TTCPIPConnector.writeBuffer: not connected"));
    }
    EXPECT_THROW(tcp.readByte(b, n), EFDException);
}

TEST_F(TcpTest, IdentificationAfterConnect)
{
    owner.getAfterConnect = true;
    owner.identifyResult = false;
    // The 150 ms identify delay runs before identification. The open therefore lasts at least 140
    // ms, and on failure it returns -3 and drops the connection.
    tcp.setIdentifyDelay(150);
    ec().setRaiseMode(false);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(tcp.openConnection(), -3);
    EXPECT_GE(clock.elapsed(), 140) << "the device gets its pause before the identification";
    EXPECT_EQ(owner.identifyCalls, 1);
    EXPECT_FALSE(tcp.Active()) << "a connection whose identification failed is not kept";

    owner.identifyResult = true;
    EXPECT_EQ(tcp.openConnection(), 0);
}

TEST_F(TcpTest, MissingUtilityComponent)
{
    // Unlike the serial connector, the open returns -1 while the container holds -33016.
    // clearIOBuffers also returns -1, although without a connection it otherwise returns 0.
    owner.misc.reset();
    EXPECT_EQ(tcp.openConnection(), -1);
    EXPECT_EQ(ec().LastErrorCode(), -33016);
    EXPECT_FALSE(tcp.Active());
    EXPECT_EQ(tcp.clearIOBuffers(), -1);
}

TEST_F(TcpTest, AssignCopiesAddressPortAndDeadline)
{
    TTCPIPConnector src(&owner);
    src.setAddress(QStringLiteral("192.168.1.20"));
    src.setPort(4999);
    src.setExitByTime(false);
    src.setExitByTimeValue(1234);
    // Assign copies the address, the port and both exit-by-time settings. Unlike the serial
    // connector's Assign, it leaves each connector with its own sniffer.
    tcp.Assign(src);
    EXPECT_EQ(tcp.Address(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(tcp.port(), 4999);
    EXPECT_FALSE(tcp.exitByTime());
    EXPECT_EQ(tcp.exitByTimeValue(), 1234u);
    EXPECT_NE(tcp.Sniffer(), src.Sniffer()) << "the sniffer is not copied";
}

} // namespace
