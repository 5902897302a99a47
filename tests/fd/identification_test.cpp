// Identification after opening the line, against the virtual register and a
// scripted one.
#include "fd_test_helpers.h"

#include "qnsim/QnSim.h"
#include "transport/TTCPIPConnector.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace fdtest;

namespace {

// Reads slots 0 through 17 of the TI90 by index into a list. Comparing whole lists then reports
// every slot that differs, not just the first.
QStringList texts(const TI90 &i90)
{
    QStringList out;
    for (int i = 0; i < 18; ++i)
        out << i90.value(i);
    return out;
}

// Builds the expected list as the short fields followed by the long fields, each decoded as
// Latin-1. This order must match the slot order texts() reads, or every comparison against the
// defaults fails.
QStringList expectedTexts(const qnsim::TSimIdentity &id)
{
    QStringList out;
    for (const QByteArray &f : id.shortFields + id.longFields)
        out << QString::fromLatin1(f);
    return out;
}

// Turns on identification after connect before opening, so the open itself sends the queries. The
// result is true only when openConnection returns 0. An EFDException thrown by the open is caught,
// and its message is stored in raised when one is given, so callers see both failure paths as
// false.
bool openWithIdentification(Rig &rig, const QString &path, QString *raised = nullptr)
{
    rig.device.dd()->i90().setGetAfterConnect(true);
    rig.device.RS232()->setPortPath(path);
    try {
        return rig.device.RS232()->openConnection() == 0;
    } catch (const EFDException &e) {
        if (raised)
            *raised = e.message();
        return false;
    }
}

} // namespace

TEST(Identification, FillsTheEighteenTextsFromTheVirtualRegister)
{
    // Each protocol round gets its own simulator and rig, so no port, log or device state carries
    // over into the second round.
    for (auto protocol : {qnsim::Protocol::Type2, qnsim::Protocol::Type1}) {
        qnsim::TSimConfig config;
        config.protocol = protocol;
        qnsim::QnSim sim(config);
        ASSERT_TRUE(sim.start());
        Rig rig;
        // The same format goes into the low-level layer and the device. The framing and the
        // delimiter checked below both follow this one value.
        const TPacketFormat f =
            protocol == qnsim::Protocol::Type1 ? TPacketFormat::protocol_Type1 : TPacketFormat::protocol_Type2;
        rig.device.dd()->LowLevel().setProtocolType(f);
        rig.device.set_PacketFormat(f);
        // The mode is switched on before the open so the check after it can show that
        // identification leaves it on.
        rig.device.setOcoecModeOn(true);
        rig.device.RS232()->init_TimeoutValues(100, 0, 500, 100, 1000);
        rig.device.RS232()->setExitByTimeValue(1000);

        ASSERT_TRUE(openWithIdentification(rig, sim.slavePath()))
            << int(protocol) << " " << rig.errors.LastErrorMessage().toStdString();
        EXPECT_EQ(rig.code(), 0);
        EXPECT_EQ(texts(rig.device.dd()->i90()), expectedTexts(qnsim::TSimIdentity::defaults())) << int(protocol);
        EXPECT_TRUE(rig.device.ocoecModeOn()) << "the mode is restored";
        EXPECT_EQ(rig.device.delimitersList(),
                  QStringList{f == TPacketFormat::protocol_Type1 ? QStringLiteral(",") : QStringLiteral("\t")});
        const QList<qnsim::TSimRequestRecord> log = sim.requests();
        // Exactly three requests are expected: command 74 first, then two command-90 queries.
        // Their data differs per protocol and is checked at the end of the loop.
        ASSERT_EQ(log.size(), 3);
        EXPECT_EQ(log[0].command, 74);
        EXPECT_EQ(log[1].command, 90);
        EXPECT_EQ(log[2].command, 90);
        // The register's status bytes carry bit 7 in every byte; Type1 answers have six.
        const TLowLevel &ll = rig.device.dd()->LowLevel();
        // Only bytes 0 to 5 are checked for bit 7 because both protocols fill at least six bytes.
        // Byte 6 then tells them apart: 0x80 with eight bytes in use for Type2, and 0 with six for
        // Type1.
        for (int b = 0; b < 6; ++b)
            EXPECT_TRUE(ll.get_sBytesState(b, 7)) << b;
        EXPECT_EQ(ll.statusBytes().ByteCountInUse(), f == TPacketFormat::protocol_Type1 ? 6 : 8);
        EXPECT_EQ(ll.statusBytes().Byte(6).Value(), f == TPacketFormat::protocol_Type1 ? 0 : 0x80);
        // Type2 queries end each argument with the tab delimiter ("#\t", then "\t"). Type1 sends
        // "#" and then an empty query, matching the delimiter lists checked above.
        if (f == TPacketFormat::protocol_Type2) {
            EXPECT_EQ(log[1].data, QByteArray("#\t"));
            EXPECT_EQ(log[2].data, QByteArray("\t"));
        } else {
            EXPECT_EQ(log[1].data, QByteArray("#"));
            EXPECT_EQ(log[2].data, QByteArray());
        }
    }
}

TEST(Identification, ShortFirstAnswerFailsTheOpenAndClosesThePort)
{
    qnsim::QnSim sim;
    ASSERT_TRUE(sim.start());
    sim.withDevice([](qnsim::TSimDevice &d) { d.identity().shortFields.removeLast(); }); // 10 fields with the code
    Rig rig;
    QString raised;
    EXPECT_FALSE(openWithIdentification(rig, sim.slavePath(), &raised));
    // The open reports -3 and also throws, so raised is filled as well.
    EXPECT_EQ(rig.code(), -3);
    EXPECT_FALSE(raised.isEmpty()) << "raised with the container's message";
    EXPECT_FALSE(rig.device.RS232()->Active());
    const QStringList got = texts(rig.device.dd()->i90());
    // The fields received before the failure stay in slots 0 to 8 and slot 9 stays empty, so a
    // partial answer is not rolled back.
    EXPECT_EQ(got.mid(0, 9), expectedTexts(qnsim::TSimIdentity::defaults()).mid(0, 9));
    EXPECT_TRUE(got.at(9).isEmpty());
    EXPECT_EQ(sim.requestCount(), 2) << "74 and query A; query B is not sent";
}

// Each case uses a fresh simulator with one fault. The connector's own result is always -3, and
// the cause it keeps is compared both as a code and as the error container's message for that
// code.
TEST(Identification, FailureClosesThePortAndKeepsItsOwnCause)
{
    // What the register does on connect, and the cause the connector keeps
    // beside its own -3.
    struct Case {
        const char *fault;
        int cause;
    } const cases[] = {
        {"silent", -6},                          // a register that does not answer at all
        {"cmd=90,nak", -10524},                  // refused on the line every time
        {"cmd=90,skip=1,code=-112000", -112000}, // the second query refused: not identified
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        qnsim::QnSim sim;
        ASSERT_TRUE(sim.start());
        // A no-op log sink keeps the fault output out of the test log.
        sim.setLogSink([](const QString &) {});
        // The fault text must be accepted by the simulator, or the case would run against a
        // healthy register.
        ASSERT_TRUE(sim.addFault(QString::fromLatin1(c.fault)));
        Rig rig;
        EXPECT_FALSE(openWithIdentification(rig, sim.slavePath()));
        EXPECT_EQ(rig.code(), -3);
        EXPECT_FALSE(rig.device.RS232()->Active());
        EXPECT_EQ(rig.device.RS232()->identificationFailureCode(), c.cause);
        EXPECT_EQ(rig.device.RS232()->identificationFailureMessage(), rig.errors.get_ErrorMessageByCode(c.cause));
    }
}

TEST(Identification, NoQueryWithoutGetAfterConnect)
{
    ScriptedRegister reg(okAnswer);
    Rig rig;
    // The 30 ms wait gives any query sent after the open time to reach the scripted register
    // before its request log is read.
    ASSERT_TRUE(rig.open(reg.slavePath(), false));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(reg.requests().isEmpty());
}

TEST(Identification, NeedsTheDeviceAsOwner)
{
    TI90 loose;
    loose.setGetAfterConnect(true);
    // A TI90 with no device as owner cannot query, so getFromDevice returns false even with
    // getAfterConnect set.
    EXPECT_FALSE(loose.getFromDevice());
}

TEST(Identification, WorksOverTcpToo)
{
    qnsim::TSimConfig config;
    config.line = qnsim::TSimConfig::Line::Tcp;
    qnsim::QnSim sim(config);
    ASSERT_TRUE(sim.start());
    Rig rig;
    rig.device.setCommunicationType(TCommunicationType::ct_TCPIP);
    TTCPIPConnector *tcp = rig.device.TCPIP();
    tcp->setAddress(QStringLiteral("127.0.0.1"));
    tcp->setPort(sim.tcpPort());
    // A zero identify delay and a 1000 ms exit time keep the TCP open as quick as the serial
    // cases.
    tcp->setIdentifyDelay(0);
    tcp->setExitByTime(true);
    tcp->setExitByTimeValue(1000);
    rig.device.dd()->i90().setGetAfterConnect(true);
    // FAIL() returns from the test on an exception, so rc is only compared after a normal return.
    // The value -99 only marks it as unset.
    int rc = -99;
    try {
        rc = tcp->openConnection();
    } catch (const EFDException &e) {
        FAIL() << e.message().toStdString();
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(texts(rig.device.dd()->i90()), expectedTexts(qnsim::TSimIdentity::defaults()));
    QString out;
    // A later command 107 shows the line still works after identification: customCommand returns
    // true, and the device's code is the register's answer.
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t5\t"), out));
    EXPECT_EQ(rig.code(), -111004) << "no article 5 in an empty register";
    tcp->closeConnection();
}

TEST(Identification, LineDroppedInTheMiddleOfAnAnswerFailsWithoutSpinning)
{
    qnsim::QnSim sim;
    ASSERT_TRUE(sim.start());
    Rig rig;
    // Shorter timeouts keep the failing command well inside the 5000 ms bound checked below.
    rig.device.RS232()->init_TimeoutValues(100, 0, 300, 100, 1000);
    ASSERT_TRUE(rig.open(sim.slavePath()));
    // The drop fault is added only after a successful open, so only the answer to command 107 is
    // cut.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=107,drop")));
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    const qint64 elapsed = t.elapsed();
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(rig.code(), -16) << "the line's device is gone, and that is the cause";
    EXPECT_LT(elapsed, 5000);
    // Adds user and system CPU time in milliseconds. For example, 1 s 400000 µs of user time plus
    // 0 s 200000 µs of system time gives 1×1000 + 600000/1000 = 1600.
    auto ms = [](const rusage &u) {
        return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
    };
    // The simulator thread shares the process; a spinning reader would use about all of `elapsed`.
    EXPECT_LT(ms(after) - ms(before), elapsed / 2 + 20) << "elapsed " << elapsed << " ms";
}
