// The serial connector against a pseudo-terminal peer.
#include "transport_helpers.h"

#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh pseudo-terminal pair, a FakeOwner and a connector built with the owner's
// address. The connector is declared after the owner, so the owner is constructed first and
// destroyed last, and it outlives the connector that points at it.
class SerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal ASSERT in SetUp stops the test body from running, so no test runs against an
        // invalid slave path when no pseudo-terminal pair could be made.
        ensureCoreApplication();
        ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
        // The connector opens the slave side of the pair. The tests act as the device through the
        // other side, using pty.send, pty.receive and pty.closeMaster.
        rs.setPortPath(pty.slavePath());
        // Short reads keep the tests quick; the meaning of the values is unchanged.
        rs.init_TimeoutValues(200, 0, 300, 100, 1000);
    }
    // Dereferences owner.container without a check. The test that resets the container builds its
    // own FakeOwner and never calls ec() on it.
    TErrContainer &ec() { return *owner.container; }
    // RaiseMode decides whether a failing call only returns its code or also throws EFDException.
    // Most tests below exercise both modes against the same failure.
    void raiseMode(bool on) { ec().setRaiseMode(on); }

    PtyPair pty;
    FakeOwner owner;
    TRS232Connector rs{&owner};
};

TEST_F(SerialTest, OpensClosesAndReopensAPseudoTerminal)
{
    ASSERT_EQ(rs.openConnection(), 0);
    EXPECT_EQ(ec().LastErrorCode(), 0);
    EXPECT_TRUE(rs.Active());
    EXPECT_GE(rs.handle(), 0);
    // A pseudo-terminal refuses DTR/RTS control; the open must still succeed
    // and the states record what was asked.
    EXPECT_FALSE(rs.dtr_State());
    EXPECT_FALSE(rs.rts_State());
    EXPECT_EQ(rs.set_DTRState(true), 0);
    EXPECT_TRUE(rs.dtr_State());
    EXPECT_EQ(rs.set_RTSState(true), 0);
    EXPECT_TRUE(rs.rts_State());

    ASSERT_EQ(rs.closeConnection(), 0);
    EXPECT_FALSE(rs.Active());
    EXPECT_EQ(rs.handle(), -1);
    // Seeding -10 before the second close shows that closing a closed port resets the last error
    // code to 0. The -1 return value is the only sign of the refused close.
    ec().setLastErrorCode(-10);
    EXPECT_EQ(rs.closeConnection(), -1) << "closing a closed port";
    EXPECT_EQ(ec().LastErrorCode(), 0);

    // The reopen uses the same slave path. A byte sent by the peer after it is still readable, so
    // the close released the handle without breaking the pair.
    ASSERT_EQ(rs.openConnection(), 0) << "reopen";
    ASSERT_TRUE(pty.send("\x42"));
    quint8 b = 0;
    quint32 n = 0;
    EXPECT_TRUE(rs.readByte(b, n));
    EXPECT_EQ(b, 0x42);
}

TEST_F(SerialTest, OpenWhileOpenDoesNotConfigureAgain)
{
    // With getAfterConnect set, a successful open calls the owner's identification, and
    // identifyCalls counts those calls. The second open on an already active port returns 0
    // without a second call.
    owner.getAfterConnect = true;
    ASSERT_EQ(rs.openConnection(), 0);
    ASSERT_EQ(owner.identifyCalls, 1);
    EXPECT_EQ(rs.openConnection(), 0);
    EXPECT_EQ(owner.identifyCalls, 1);
}

TEST_F(SerialTest, MissingDeviceFailsWithMinusOneReturnedOrRaised)
{
    rs.setPortPath(QStringLiteral("/dev/does-not-exist-qn"));
    // The same missing-device open runs twice, first returning codes and then throwing. Either way
    // the container ends at -1 and the port stays inactive, so the two modes differ only in how
    // the failure is reported.
    for (bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "RaiseMode on" : "RaiseMode off");
        raiseMode(raise);
        if (raise) {
            try {
                rs.openConnection();
                ADD_FAILURE() << "no exception";
            } catch (const EFDException &e) {
                // The exception carries the same text the container gives for code -1, so the
                // thrown message and the stored code agree.
                EXPECT_EQ(e.message(), ec().get_ErrorMessageByCode(-1));
            }
        } else {
            EXPECT_EQ(rs.openConnection(), -1);
        }
        EXPECT_EQ(ec().LastErrorCode(), -1);
        EXPECT_FALSE(rs.Active());
    }
}

TEST_F(SerialTest, PortPathWinsOverPortNumber)
{
    // setPort is ignored for naming while a path is set. Once the path is cleared, the name comes
    // from the number: port 3 gives /dev/ttyS2, one less than the port number.
    rs.setPort(3);
    EXPECT_EQ(rs.deviceName(), pty.slavePath());
    rs.setPortPath(QString());
    EXPECT_EQ(rs.deviceName(), QStringLiteral("/dev/ttyS2"));
}

TEST_F(SerialTest, FailedIdentificationClosesThePortWithMinusThreeAndKeepsTheCause)
{
    owner.getAfterConnect = true;
    bool activeDuringIdentification = false;
    // The hook reads Active() from inside the identification, which shows the port is already open
    // when identification runs. It records -6 as its own cause before reporting failure.
    owner.identify = [&] {
        activeDuringIdentification = rs.Active();
        ec().setLastErrorCode(-6); // the register did not answer
        return false;
    };
    raiseMode(false);
    // The open reports -3 for the failed identification, while identificationFailureCode keeps the
    // hook's -6 and its matching message apart from that result.
    EXPECT_EQ(rs.openConnection(), -3);
    EXPECT_TRUE(activeDuringIdentification) << "the identification runs over the open port";
    EXPECT_FALSE(rs.Active()) << "nothing may run later on a line that failed to connect";
    EXPECT_EQ(rs.identificationFailureCode(), -6);
    EXPECT_EQ(rs.identificationFailureMessage(), ec().get_ErrorMessageByCode(-6));
    // A failed identification leaves the port closed, so the next open is a full open and
    // identifies again, bringing identifyCalls to 2.
    EXPECT_EQ(rs.openConnection(), -3) << "the next open identifies again";
    EXPECT_EQ(owner.identifyCalls, 2);

    // In raise mode the same failure throws instead of returning -3, and the port is still left
    // inactive.
    raiseMode(true);
    EXPECT_THROW(rs.openConnection(), EFDException);
    EXPECT_FALSE(rs.Active());

    // A good open forgets the previous cause.
    owner.identify = nullptr;
    owner.identifyResult = true;
    EXPECT_EQ(rs.openConnection(), 0);
    EXPECT_EQ(rs.identificationFailureCode(), 0);
}

TEST_F(SerialTest, ReadsBytesThatArriveAndRecordsThem)
{
    ASSERT_EQ(rs.openConnection(), 0);
    // Once the sniffer is active, fromDeviceValue collects every byte received through the three
    // read forms as two uppercase hex digits and a space. Here 01, FF, 0A and 03 become "01 FF 0A
    // 03 ".
    rs.Sniffer()->setActive(true);
    ASSERT_TRUE(pty.send(QByteArray("\x01\xFF\x0A\x03", 4)));
    quint8 b = 0;
    quint32 n = 0;
    ASSERT_TRUE(rs.readByte(b, n));
    EXPECT_EQ(b, 0x01);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(ec().LastErrorCode(), 0);
    EXPECT_EQ(rs.readByte(), 0xFF);
    quint8 buf[2] = {};
    EXPECT_EQ(rs.readBuffer(buf, 2), 2u);
    EXPECT_EQ(buf[0], 0x0A);
    EXPECT_EQ(buf[1], 0x03);
    EXPECT_EQ(rs.Sniffer()->values.cHEX.fromDeviceValue, QStringLiteral("01 FF 0A 03 "));
}

TEST_F(SerialTest, ReadWithoutDataWaitsItsTimeoutAsleep)
{
    ASSERT_EQ(rs.openConnection(), 0);
    raiseMode(false);
    // The third timeout value is raised to 600. The port is then closed and reopened so that the
    // read below runs on a connection opened with the new values.
    rs.init_TimeoutValues(200, 0, 600, 100, 1000);
    rs.closeConnection();
    ASSERT_EQ(rs.openConnection(), 0);

    const qint64 cpuBefore = cpuTimeMs();
    QElapsedTimer clock;
    clock.start();
    // b and n start non-zero to show that a read that times out sets the count n back to 0.
    quint8 b = 0x55;
    quint32 n = 7;
    EXPECT_FALSE(rs.readByte(b, n));
    const qint64 elapsed = clock.elapsed();
    const qint64 cpu = cpuTimeMs() - cpuBefore;
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(ec().LastErrorCode(), -10);
    // With the third timeout at 600 the read should last about that long: at least 550 ms,
    // allowing 50 ms of slack, and under 2100 ms. Less than 200 ms of CPU time over that wait
    // means the wait slept.
    EXPECT_GE(elapsed, 550);
    EXPECT_LT(elapsed, 600 + 1500);
    EXPECT_LT(cpu, 200) << "waiting for a byte must sleep, not spin";

    raiseMode(true);
    EXPECT_THROW(rs.readByte(b, n), EFDException);
}

TEST_F(SerialTest, ShortReadBufferReturnsWhatArrived)
{
    ASSERT_EQ(rs.openConnection(), 0);
    raiseMode(false);
    ASSERT_TRUE(pty.send("ab"));
    quint8 buf[4] = {};
    // Asking for 4 bytes when only 2 arrive returns the 2 that came, placed at the start of the
    // buffer. It also sets the same -10 code as a readByte that timed out.
    EXPECT_EQ(rs.readBuffer(buf, 4), 2u);
    EXPECT_EQ(ec().LastErrorCode(), -10);
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(buf[1], 'b');
}

TEST_F(SerialTest, PeerHangupDoesNotMakeReadsSpin)
{
    ASSERT_EQ(rs.openConnection(), 0);
    raiseMode(false);
    // After the peer side is closed, each of the three reads still fails only after roughly the
    // 300 ms read timeout set in SetUp. That gives at least 750 ms in total while using little
    // CPU, so a hang-up must not turn the wait into an immediate return in a loop.
    pty.closeMaster();
    const qint64 cpuBefore = cpuTimeMs();
    QElapsedTimer clock;
    clock.start();
    quint8 b = 0;
    quint32 n = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(rs.readByte(b, n));
    EXPECT_GE(clock.elapsed(), 3 * 250) << "each read lasts its timeout";
    EXPECT_LT(cpuTimeMs() - cpuBefore, 200);
}

TEST_F(SerialTest, WritesReachThePeerAndAreRecorded)
{
    ASSERT_EQ(rs.openConnection(), 0);
    rs.Sniffer()->setActive(true);
    const quint8 packet[] = {0x01, 0x25, 0x20, 0x4A, 0x05, 0x03};
    // writeBuffer returns the number of bytes written. writeByte then adds one more byte, and the
    // peer receives all 7 bytes in order while toDeviceValue collects them in hex.
    EXPECT_EQ(rs.writeBuffer(packet, sizeof packet), quint32(sizeof packet));
    EXPECT_EQ(ec().LastErrorCode(), 0);
    EXPECT_TRUE(rs.writeByte(0x16));
    EXPECT_EQ(pty.receive(7), QByteArray("\x01\x25\x20\x4A\x05\x03\x16", 7));
    EXPECT_EQ(rs.Sniffer()->values.cHEX.toDeviceValue, QStringLiteral("01 25 20 4A 05 03 16 "));
}

TEST_F(SerialTest, InactiveSnifferRecordsNothing)
{
    // The sniffer is never activated here. The read and the write both succeed, yet both hex
    // strings stay empty.
    ASSERT_EQ(rs.openConnection(), 0);
    ASSERT_TRUE(pty.send("x"));
    quint8 b = 0;
    quint32 n = 0;
    ASSERT_TRUE(rs.readByte(b, n));
    EXPECT_TRUE(rs.writeByte(1));
    EXPECT_TRUE(rs.Sniffer()->values.cHEX.fromDeviceValue.isEmpty());
    EXPECT_TRUE(rs.Sniffer()->values.cHEX.toDeviceValue.isEmpty());
}

TEST_F(SerialTest, ClearIOBuffersDropsPendingInput)
{
    ASSERT_EQ(rs.openConnection(), 0);
    raiseMode(false);
    ASSERT_TRUE(pty.send("stale"));
    ::usleep(100 * 1000); // let the bytes reach the slave side
    EXPECT_EQ(rs.clearIOBuffers(), 0);
    quint8 b = 0;
    quint32 n = 0;
    EXPECT_FALSE(rs.readByte(b, n)) << "nothing left after the purge";
    // A byte sent after the purge is read normally, so the purge drops only what was already
    // pending.
    ASSERT_TRUE(pty.send("z"));
    EXPECT_TRUE(rs.readByte(b, n));
    EXPECT_EQ(b, 'z');
}

// Every guarded operation on a closed port: its not-open result and code, or
// the exception with RaiseMode on.
TEST_F(SerialTest, OperationsOnAClosedPortFail)
{
    // Each call is wrapped to return an int so that bool, unsigned and int results compare against
    // one expected value. An operation that returns a status (-3) and one that returns a failed
    // read or write (0, code -10) fit the same row shape.
    struct Case {
        const char *name;
        std::function<int(TRS232Connector &)> call; // the result as an int
        int notOpenResult;
        int code; // the container's code afterwards (checked with RaiseMode off)
    };
    // The readBuffer and writeBuffer lambdas capture buf by reference. It is declared before the
    // array in the same scope, so it outlives every call.
    quint8 buf[2] = {1, 2};
    const Case cases[] = {
        {"clearIOBuffers", [](TRS232Connector &c) { return c.clearIOBuffers(); }, -3, -3},
        {"readByte(b, n)",
         [](TRS232Connector &c) {
             quint8 b = 0;
             quint32 n = 0;
             return int(c.readByte(b, n));
         },
         0, -10},
        {"readByte()", [](TRS232Connector &c) { return int(c.readByte()); }, 0, -10},
        {"readBuffer", [&](TRS232Connector &c) { return int(c.readBuffer(buf, 2)); }, 0, -10},
        {"writeByte", [](TRS232Connector &c) { return int(c.writeByte(7)); }, 0, -10},
        {"writeBuffer", [&](TRS232Connector &c) { return int(c.writeBuffer(buf, 2)); }, 0, -10},
        {"set_TimeoutValues", [](TRS232Connector &c) { return c.set_TimeoutValues(1, 2, 3, 4, 5); }, -3, 0},
        {"set_DTRState", [](TRS232Connector &c) { return c.set_DTRState(true); }, -3, 0},
    };
    // Each case runs twice: first with RaiseMode off to check the return value and code, then with
    // it on to check the throw. Even set_TimeoutValues and set_DTRState, which leave the code at
    // 0, must throw in raise mode.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        raiseMode(false);
        ec().setLastErrorCode(0);
        EXPECT_EQ(c.call(rs), c.notOpenResult);
        EXPECT_EQ(ec().LastErrorCode(), c.code);
        raiseMode(true);
        ec().setLastErrorCode(-10);
        EXPECT_THROW(c.call(rs), EFDException);
    }
    // set_TimeoutValues failed and threw on the closed port above, yet the five values it was
    // given are kept.
    EXPECT_EQ(rs.commTimeouts(), (TCommTimeouts{1, 2, 3, 4, 5})) << "stored even when closed";
}

TEST_F(SerialTest, MissingComponentsAreReportedBeforeAnything)
{
    // Without a container there is nowhere to store a code. The open returns -33017 and reports
    // only through one dialog with a fixed text.
    FakeOwner noContainer;
    noContainer.container.reset();
    TRS232Connector a(&noContainer);
    a.setPortPath(pty.slavePath());
    EXPECT_EQ(a.openConnection(), -33017);
    EXPECT_FALSE(a.Active());
    ASSERT_EQ(noContainer.dialogs.shown.size(), 1);
    EXPECT_EQ(noContainer.dialogs.shown.first(),
              QStringLiteral("Error container component not assigned. Please assign this component!"));

    // With a container but no misc component, open records -33016 and shows that code's message as
    // the only dialog. Later DTR and timeout calls return -33019, and reads and writes just fail.
    FakeOwner noMisc;
    noMisc.misc.reset();
    TRS232Connector b(&noMisc);
    b.setPortPath(pty.slavePath());
    EXPECT_EQ(b.openConnection(), -33016);
    EXPECT_EQ(noMisc.container->LastErrorCode(), -33016);
    EXPECT_EQ(noMisc.dialogs.shown, QStringList{noMisc.container->LastErrorMessage()});
    EXPECT_EQ(b.set_DTRState(true), -33019);
    EXPECT_EQ(b.set_TimeoutValues(1, 2, 3, 4, 5), -33019);
    quint8 x = 0;
    quint32 n = 0;
    EXPECT_FALSE(b.readByte(x, n));
    EXPECT_EQ(b.writeBuffer(&x, 1), 0u);
}

TEST_F(SerialTest, RefusedPortSettingsAreLoggedAndTheOpenGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSniffer *s = rs.Sniffer();
    // An empty log file name makes the sniffer fall back to connector_log.txt, the file read
    // below.
    s->setLogFolder(dir.path());
    s->setLogFileName(QString());
    s->setSaveToFile_isOn(true);
    ASSERT_TRUE(s->saveToFile_isOn());
    rs.setByteSize(9); // no port takes nine data bits
    raiseMode(false);
    // The refused DCB is logged, but the open still returns 0 and the port is active. The stored
    // DCB keeps the requested ByteSize of 9.
    ASSERT_EQ(rs.openConnection(), 0);
    EXPECT_TRUE(rs.Active());
    EXPECT_EQ(rs.DCB().ByteSize, 9);
    EXPECT_EQ(rs.DCB().Flags & 0x7FFF, 0x81u) << "binary mode and TX-continue-on-XOFF only";

    QFile log(dir.filePath(QStringLiteral("connector_log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    const char *labels[] = {"SetCommState[GetLastError] = ",
                            "TBaseCommPort.Open : error setting DCB.",
                            "DCB.DCBlength = 28",
                            "DCB.BaudRate = 115200",
                            "DCB.XonLim = 2048",
                            "DCB.ByteSize = 9",
                            "DCB.Parity = 0",
                            "DCB.StopBits = 0",
                            "DCB.XonChar = \x11",
                            "DCB.XoffChar = \x13",
                            "DCB.wReserved1 = 0"};
    // Each label is searched from the position of the previous match, so the labels must appear in
    // this order. A missing label gives -1, which fails the check. std::max keeps the start
    // position from moving back after a miss, so the later labels are still searched in order.
    qsizetype at = 0;
    for (const char *l : labels) {
        const qsizetype found = text.indexOf(QLatin1String(l), at);
        EXPECT_GE(found, at) << "missing or out of order: " << l;
        at = std::max(at, found);
    }
}

TEST_F(SerialTest, FailuresGoToTheSnifferLogOnlyWhereTheyShould)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSniffer *s = rs.Sniffer();
    s->setLogFolder(dir.path());
    s->setLogFileName(QStringLiteral("log"));
    s->setSaveToFile_isOn(true);
    raiseMode(false);
    // The file is reopened on every call and split on CRLF, dropping empty parts. A file that does
    // not exist yet reads as an empty list.
    auto lines = [&] {
        QFile f(dir.filePath(QStringLiteral("log.txt")));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                   : QStringList();
    };

    ASSERT_EQ(rs.openConnection(), 0);
    quint8 b = 0;
    quint32 n = 0;
    // A failed readByte(b, n) writes nothing to the log. A failed readByte() writes one line
    // ending in ':' and the message for -10, so only the second form reports the missing byte.
    EXPECT_FALSE(rs.readByte(b, n));
    EXPECT_TRUE(lines().isEmpty()) << "a byte that did not come is the engine's business";
    EXPECT_EQ(rs.readByte(), 0);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines().last().endsWith(QLatin1Char(':') + ec().get_ErrorMessageByCode(-10)));

    rs.closeConnection();
    rs.setPortPath(QStringLiteral("/dev/does-not-exist-qn"));
    // The failed open adds a second line ending in ':' and the message for -1.
    EXPECT_EQ(rs.openConnection(), -1);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines().last().endsWith(QLatin1Char(':') + ec().get_ErrorMessageByCode(-1)));

    s->setSaveToFile_isOn(false);
    // The port is still closed after the failed open. This retry fails the same way, but with file
    // logging off the log keeps its 2 lines.
    EXPECT_EQ(rs.openConnection(), -1);
    EXPECT_EQ(lines().size(), 2) << "file logging off";
}

TEST_F(SerialTest, AssignCopiesTheLineSettings)
{
    TRS232Connector src(&owner);
    src.setBaudRate(9600);
    src.setPort(5);
    src.setByteSize(7);
    src.setParity(2);
    src.setStopBits(2);
    src.setExitByTime(false);
    src.setExitByTimeValue(42);
    // Assign copies baud rate, port number, byte size, parity, stop bits and both exit-by-time
    // settings. The connector then uses the same sniffer object as src.
    rs.Assign(src);
    EXPECT_EQ(rs.baudRate(), 9600);
    EXPECT_EQ(rs.port(), 5);
    EXPECT_EQ(rs.byteSize(), 7);
    EXPECT_EQ(rs.parity(), 2);
    EXPECT_EQ(rs.stopBits(), 2);
    EXPECT_FALSE(rs.exitByTime());
    EXPECT_EQ(rs.exitByTimeValue(), 42u);
    EXPECT_EQ(rs.Sniffer(), src.Sniffer()) << "the sniffer reference is shared";
}

TEST_F(SerialTest, AssignedSnifferThatGoesAwayFallsBackToTheOwnOne)
{
    TSniffer *own = rs.Sniffer();
    auto external = std::make_unique<TSniffer>();
    rs.setSniffer(external.get());
    EXPECT_EQ(rs.Sniffer(), external.get());
    // Once the external sniffer is destroyed, Sniffer() returns the connector's own one again. The
    // write below records into that sniffer.
    external.reset();
    EXPECT_EQ(rs.Sniffer(), own);
    ASSERT_EQ(rs.openConnection(), 0);
    own->setActive(true);
    EXPECT_TRUE(rs.writeByte(0x0A)) << "recording after the swap must not touch the freed sniffer";
    EXPECT_EQ(own->values.cHEX.toDeviceValue, QStringLiteral("0A "));
}

} // namespace
