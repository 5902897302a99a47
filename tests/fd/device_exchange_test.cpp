// The device component against a scripted register on a pseudo-terminal:
// framing on the wire, retries, SYN/NAK, deadlines, status bits and the
// splitting of answers into fields and result codes.
#include "fd_test_helpers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace fdtest;

namespace {

// Builds n SYN bytes (0x16); the storm test writes them in 3000-byte chunks and counts them
// through the wait callback.
QByteArray syns(int n)
{
    return QByteArray(n, char(0x16));
}

} // namespace

// A fresh device has firstCommand() true, so the first command is preceded by status command 74. A
// successful exchange clears the flag, which is why the second 107 goes out alone and the register
// sees 74, 107, 107. SEQ grows by one per packet: 0x20 for the status command, 0x21 for the first
// 107.
TEST(DeviceExchange, FirstCommandIsPrecededByOneStatusCommand)
{
    ScriptedRegister reg(okAnswer);
    ASSERT_TRUE(reg.ok());
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath(), false));

    QString out;
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t"), out));
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t2\t"), out));
    EXPECT_EQ(reg.commands(), (QList<quint16>{74, 107, 107}));
    // A new component starts at SEQ 0x20: the first packet is the documented empty status command.
    EXPECT_EQ(reg.requests().at(0).raw, QByteArray::fromHex("013030323a203030343a0530313b3f03"));
    // Index 0 is the status command, so index 1 is the first 107 and carries the next SEQ.
    EXPECT_EQ(reg.requests().at(1).seq(), 0x21);
    EXPECT_EQ(reg.requests().at(2).data(), QByteArray("R\t2\t"));
    EXPECT_FALSE(rig.device.firstCommand());

    // Setting the flag back to true makes the next command send 74 again. mid(3) skips the three
    // requests already seen.
    rig.device.setFirstCommand(true); // the owner may ask for a new status command
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t3\t"), out));
    EXPECT_EQ(reg.commands().mid(3), (QList<quint16>{74, 107}));
}

TEST(DeviceExchange, FailedStatusCommandKeepsTheRequestedCommandBackWithItsCode)
{
    // How the register treats the status command on both attempts, and the
    // code customCommand must carry for it (never 0 with a false result).
    struct Case {
        const char *what;
        std::function<QByteArray(const Request &)> statusAnswer;
        int code;
    } const cases[] = {
        {"silent", [](const Request &) { return QByteArray(); }, -6},
        {"NAK", [](const Request &) { return QByteArray(1, char(0x15)); }, -10524},
        {"bad checksum", [](const Request &r) { return answer2(r.seq(), r.cmd(), "0\t", QByteArray(8, '\0'), 1); },
         -10524},
    };
    // Each case answers 74 through statusAnswer and every other command with okAnswer. Both
    // attempts at 74 fail, so 107 never reaches the line and firstCommand stays true, and the next
    // call would try the status command again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The script captures c by reference. This holds because reg is destroyed, and its thread
        // joined, at the end of each iteration, before c moves on.
        ScriptedRegister reg(
            [&c](const Request &r, int) { return r.cmd() == 74 ? c.statusAnswer(r) : okAnswer(r, 0); });
        Rig rig;
        ASSERT_TRUE(rig.open(reg.slavePath(), false));
        EXPECT_FALSE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
        EXPECT_EQ(reg.commands(), (QList<quint16>{74, 74})) << "both attempts of 74, never 107";
        // The code comes from the failed status command, not from 107. The bad-checksum case gives
        // the same -10524 as a plain checksum failure on 107.
        EXPECT_EQ(rig.code(), c.code);
        EXPECT_TRUE(rig.device.firstCommand());
    }
}

// A true result only means an answer packet arrived. The code is taken from the first field, read
// as an integer: "-111004" gives that code with a true result. An empty first field ("\t5") or a
// non-integer ("abc", "12x") gives -10521, and an empty answer gives -10524 with no fields.
// Splitting on tab keeps empty fields in the middle and at the start, but a trailing tab adds no
// final empty field.
TEST(DeviceExchange, AnswerFieldsAndResultCode)
{
    struct Case {
        QByteArray answer;
        bool result;
        int code;
        QStringList fields;
    } cases[] = {
        {"0\t", true, 0, {"0"}},
        {"-111004\t", true, -111004, {"-111004"}},
        {"0\t5\t\tab\t", true, 0, {"0", "5", "", "ab"}},
        {"\t5", true, -10521, {"", "5"}},
        {"abc\t", true, -10521, {"abc"}},
        {"12x\t", true, -10521, {"12x"}},
        {"", true, -10524, {}}, // an answer with n = 0
    };
    for (const Case &c : cases) {
        // The script captures c by reference; reg and its thread end with each iteration.
        ScriptedRegister reg([&](const Request &r, int) { return answer2(r.seq(), r.cmd(), c.answer); });
        Rig rig;
        ASSERT_TRUE(rig.open(reg.slavePath()));
        QString out;
        EXPECT_EQ(rig.device.customCommand(107, QStringLiteral("R\t1\t"), out), c.result) << c.answer.constData();
        EXPECT_EQ(rig.code(), c.code) << c.answer.constData();
        EXPECT_EQ(rig.device.answerFieldsList(), c.fields) << c.answer.constData();
        // out always receives the whole answer data as text, tabs included, whatever the code.
        EXPECT_EQ(out, QString::fromLatin1(c.answer));
    }
}

// delimitersList() returns a reference, so clearing it removes every delimiter. The answer
// "0\t5\t" then stays one field, which is not an integer, so the code is -10521 although the
// register answered 0.
TEST(DeviceExchange, WithoutDelimitersTheWholeAnswerIsOneField)
{
    ScriptedRegister reg([](const Request &r, int) { return answer2(r.seq(), r.cmd(), "0\t5\t"); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    rig.device.delimitersList().clear();
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t5\t")));
    EXPECT_EQ(rig.device.answerFieldsList(), QStringList{"0\t5\t"});
    EXPECT_EQ(rig.code(), -10521);
}

// Rig sets code page 1251, so request text is converted to single bytes before framing, and answer
// data is converted back when split into fields.
TEST(DeviceExchange, TextsTravelInTheDeviceCodePage)
{
    QByteArray seen;
    ScriptedRegister reg([&](const Request &r, int) {
        seen = r.data();
        return answer2(r.seq(), r.cmd(), QByteArray("0\t\xC6\xE0\xE1\xE0\t")); // "Жаба" in 1251
    });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    QString out;
    ASSERT_TRUE(rig.device.customCommand(107, QString::fromUtf8("P\tЧај\t"), out));
    // Each letter of the sent text becomes one byte on the line, and tabs pass unchanged.
    EXPECT_EQ(seen, QByteArray("P\t\xD7\xE0\xBC\t"));
    EXPECT_EQ(rig.device.answerFieldsList().value(1), QString::fromUtf8("Жаба"));
}

TEST(DeviceExchange, NakLeadsToTheIdenticalPacketAgain)
{
    // The script index i is 0 for the first request, which gets a bare NAK (0x15); the retry gets
    // a normal answer.
    ScriptedRegister reg([](const Request &r, int i) { return i == 0 ? QByteArray(1, char(0x15)) : okAnswer(r, i); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    QList<quint8> waits;
    rig.device.setOnWait([&](TFiscalDevice *, quint8 m) { waits << m; });
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t9\t")));
    // 140 ms is under the 150 ms engine deadline, so passing here shows the NAK ended the attempt
    // rather than a timeout.
    EXPECT_LT(t.elapsed(), 140) << "a NAK ends the attempt at once, without waiting for the deadline";
    EXPECT_EQ(rig.code(), 0);
    ASSERT_EQ(reg.requests().size(), 2);
    // The retry is byte-identical, SEQ included, so a NAK does not advance the sequence number.
    EXPECT_EQ(reg.requests().at(0).raw, reg.requests().at(1).raw);
    // The NAK is reported once to the wait callback, and no other wait byte occurs.
    EXPECT_EQ(waits, (QList<quint8>{0x15}));
}

TEST(DeviceExchange, SynStormNeitherTimesOutNorCounts)
{
    // 30000 SYN bytes spread over about 0.5 s: longer than the 150 ms byte
    // deadline and more than the 28000 stray bytes allowed before SOH.
    ScriptedRegister *self = nullptr;
    ScriptedRegister reg([&](const Request &r, int i) {
        // Ten batches of 3000 SYN bytes with 50 ms gaps, each gap below the 150 ms deadline.
        // Together they pass both limits if SYNs were counted as time-out or stray bytes.
        for (int k = 0; k < 10; ++k) {
            self->write(syns(3000));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return okAnswer(r, i);
    });
    self = &reg;
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    int synCount = 0;
    rig.device.setOnWait([&](TFiscalDevice *, quint8 m) { synCount += m == 0x16; });
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_EQ(rig.code(), 0);
    // Every SYN reaches the wait callback, 10 × 3000 = 30000. No retry was made, since there is
    // one request.
    EXPECT_EQ(synCount, 30000);
    EXPECT_EQ(reg.requests().size(), 1);
}

TEST(DeviceExchange, StrayBytesBeforeTheAnswer)
{
    struct Case {
        int garbage;
        bool result;
        int codeSeenByStatusListener;
        int requests;
    } cases[] = {{27999, true, 0, 1}, {28000, false, -33002, 1}};
    for (const Case &c : cases) {
        ScriptedRegister reg([&](const Request &r, int i) { return QByteArray(c.garbage, 'x') + okAnswer(r, i); });
        Rig rig;
        ASSERT_TRUE(rig.open(reg.slavePath()));
        // One attempt only, so the failing case ends after a single request instead of retrying.
        rig.device.setRepeatCount(1);
        int seen = 1;
        // The listener samples the error code when the status event fires. Starting seen at 1
        // distinguishes "never fired" from a recorded 0, and in the failing case it shows the
        // event fires with -33002 already set.
        rig.device.setOnStatusChange([&](TFiscalDevice *) { seen = rig.code(); });
        EXPECT_EQ(rig.device.customCommand(107, QStringLiteral("R\t1\t")), c.result) << c.garbage;
        EXPECT_EQ(seen, c.codeSeenByStatusListener) << c.garbage;
        EXPECT_EQ(rig.code(), c.result ? 0 : -33002) << c.garbage;
    }
}

TEST(DeviceExchange, ChecksumMismatchOnEveryAttempt)
{
    // checksumDelta 1 makes every answer's checksum off by one, so both attempts fail.
    ScriptedRegister reg(
        [](const Request &r, int) { return answer2(r.seq(), r.cmd(), "0\t1\t", QByteArray(8, '\0'), 1); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    QString out = QStringLiteral("old");
    EXPECT_FALSE(rig.device.customCommand(107, QStringLiteral("R\t1\t"), out));
    EXPECT_EQ(rig.code(), -10524);
    // out is cleared on failure even though it held "old" before the call.
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(reg.requests().size(), 2);
    EXPECT_EQ(reg.requests().at(0).raw, reg.requests().at(1).raw);
}

TEST(DeviceExchange, SilenceEndsWithTimeoutAndKeepsThePreviousFields)
{
    // Only the first request is answered; both attempts of the second command meet silence.
    ScriptedRegister reg(
        [](const Request &r, int i) { return i == 0 ? answer2(r.seq(), r.cmd(), "0\t7\t") : QByteArray(); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    ASSERT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t7\t")));
    QElapsedTimer t;
    t.start();
    QString out;
    EXPECT_FALSE(rig.device.customCommand(107, QStringLiteral("R\t8\t"), out));
    const qint64 elapsed = t.elapsed();
    EXPECT_EQ(rig.code(), -6);
    // A failed exchange leaves the fields of the last successful answer in place.
    EXPECT_EQ(rig.device.answerFieldsList(), (QStringList{"0", "7"}));
    // One request for the successful command plus two attempts for the silent one.
    EXPECT_EQ(reg.requests().size(), 3);
    // Two attempts, each bounded by the byte deadline (150 ms) plus one port read (100 ms).
    EXPECT_GE(elapsed, 300);
    // Two attempts of at least 150 ms each give the lower bound of 300 ms; 2000 ms leaves room for
    // a slow machine.
    EXPECT_LT(elapsed, 2000);
}

TEST(DeviceExchange, ByteReadWithoutDeadlineStillEnds)
{
    // exitByTime off: the engine keeps asking the connector for a byte, but only up
    // to its own bound (60 s by default, shortened here).
    ScriptedRegister reg([](const Request &, int) { return QByteArray(); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    // The default bound is 60000 ms; 700 ms keeps the test short.
    EXPECT_EQ(rig.device.readLimitWithoutDeadline(), 60000);
    rig.device.RS232()->setExitByTime(false);
    // With exitByTime off, this 1 ms value must not end the read early; the 700 ms bound does.
    rig.device.RS232()->setExitByTimeValue(1); // not in force
    rig.device.setReadLimitWithoutDeadline(700);
    rig.device.setRepeatCount(1);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_EQ(rig.code(), -6);
    // One attempt (repeat count 1) waits out the 700 ms bound before failing with -6.
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(DeviceExchange, StatusErrorBitsResendAndFail)
{
    QByteArray status(8, '\0');
    // Every answer carries bit 0 of status byte 2. set_sBytesChecking makes that bit an error at
    // the end-user checking level.
    status[2] = 0x01; // byte 2 bit 0
    ScriptedRegister reg([&](const Request &r, int) { return answer2(r.seq(), r.cmd(), "0\t", status); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath(), false));
    rig.device.dd()->LowLevel().set_sBytesChecking(2, 0, TErrorChecking::ccEndUser, true);
    int statusChanges = 0;
    rig.device.setOnStatusChange([&](TFiscalDevice *) { ++statusChanges; });

    EXPECT_FALSE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    // 74 is accepted whatever its status bits; 107 is sent twice and refused.
    EXPECT_EQ(reg.commands(), (QList<quint16>{74, 107, 107}));
    EXPECT_EQ(reg.requests().at(1).raw, reg.requests().at(2).raw);
    EXPECT_FALSE(rig.device.firstCommand());
    EXPECT_EQ(rig.code(), -23) << "the answer's own 0 does not hide the status error";
    EXPECT_TRUE(rig.device.errorInStatuses());
    // Three answers arrived (74 and two 107s), so the listener fires three times.
    EXPECT_EQ(statusChanges, 3) << "once per received answer";
    EXPECT_TRUE(rig.device.dd()->LowLevel().get_sBytesState(2, 0));
    EXPECT_EQ(rig.device.dd()->LowLevel().statusBytes().Byte(2).Value(), 0x01);

    // At another checking level the same bit is no error.
    rig.device.dd()->LowLevel().setErrorCheckType(TErrorChecking::ccService);
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_FALSE(rig.device.errorInStatuses());
}

TEST(DeviceExchange, StatusBitsOfTheLastAnswerOnly)
{
    ScriptedRegister reg([](const Request &r, int i) {
        QByteArray st(8, '\0');
        // The first answer sets byte 0 bits 7, 6 and 0 (0xC1); later answers set only bit 7
        // (0x80). Byte 7 bit 7 is set in every answer.
        st[0] = char(i == 0 ? 0xC1 : 0x80);
        st[7] = char(0x80);
        return answer2(r.seq(), r.cmd(), "0\t", st);
    });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    TLowLevel &ll = rig.device.dd()->LowLevel();
    ASSERT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_TRUE(ll.get_sBytesState(0, 7) && ll.get_sBytesState(0, 6) && ll.get_sBytesState(0, 0));
    EXPECT_TRUE(ll.get_sBytesState(7, 7));
    EXPECT_TRUE(ll.statusBytes().Byte_0().Bit_6().CurrentState());
    ASSERT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_TRUE(ll.get_sBytesState(0, 7));
    // Bit 6 set by the first answer is gone after the second. The bit states are reset before each
    // attempt, not merged across answers.
    EXPECT_FALSE(ll.get_sBytesState(0, 6)) << "cleared before every attempt";
    EXPECT_FALSE(ll.statusBytes().Byte_0().Bit_6().CurrentState());
    EXPECT_EQ(rig.device.statusByte(0), 0x80);
}

TEST(DeviceExchange, NothingIsSentWhenNoAttemptCanBeMade)
{
    struct Case {
        const char *what;
        std::function<void(Rig &)> setUp;
        int code;
    } cases[] = {
        {"repeatCount 0", [](Rig &r) { r.device.setRepeatCount(0); }, -1},
        {"port closed", [](Rig &r) { r.device.RS232()->closeConnection(); }, -3},
        {"request too long", [](Rig &) {}, -10502},
        {"unserved communication type", [](Rig &r) { r.device.setCommunicationType(TCommunicationType::ct_Bluetooth); },
         -33019},
    };
    for (const Case &c : cases) {
        ScriptedRegister reg(okAnswer);
        Rig rig;
        ASSERT_TRUE(rig.open(reg.slavePath()));
        c.setUp(rig);
        // 65494 characters is one more than the 65493 that LongestRequestFits sends successfully.
        // The "request too long" case therefore needs no set-up beyond the text.
        const QString text = c.code == -10502 ? QString(65494, QLatin1Char('x')) : QStringLiteral("R\t1\t");
        QString out = QStringLiteral("old");
        EXPECT_FALSE(rig.device.customCommand(107, text, out)) << c.what;
        EXPECT_EQ(rig.code(), c.code) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
        // The pause gives the register thread time to receive any stray bytes. Empty requests and
        // an empty pending buffer show that nothing, not even a partial packet, was written.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_TRUE(reg.requests().isEmpty()) << c.what;
        EXPECT_TRUE(reg.pending().isEmpty()) << c.what;
    }
}

TEST(DeviceExchange, LongestRequestFits)
{
    ScriptedRegister reg(okAnswer);
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    // Rig's 100 ms/150 ms timeouts are too short for a packet of about 65 kB. Longer values are
    // set and the line is opened again with them.
    rig.device.RS232()->init_TimeoutValues(100, 0, 1000, 100, 5000);
    rig.device.RS232()->setExitByTimeValue(3000);
    rig.device.RS232()->closeConnection();
    ASSERT_TRUE(rig.open(reg.slavePath()));
    EXPECT_TRUE(rig.device.customCommand(107, QString(65493, QLatin1Char('y'))));
    ASSERT_EQ(reg.requests().size(), 1);
    // 16 framing bytes around the data: SOH, 4 LEN, SEQ and 4 CMD before it (as Request::data()
    // assumes), and 6 after it.
    EXPECT_EQ(reg.requests().at(0).raw.size(), 65493 + 16);
}

TEST(DeviceExchange, OpenOnEachCommand)
{
    ScriptedRegister reg(okAnswer);
    Rig rig;
    // The test never opens the port. In this mode the device opens it for the command and closes
    // it afterwards. firstCommand is false, so only 107 is sent.
    rig.device.RS232()->setPortPath(reg.slavePath());
    rig.device.setFirstCommand(false);
    rig.device.setOcoecModeOn(true);
    EXPECT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_FALSE(rig.device.RS232()->Active()) << "closed again after the command";
    EXPECT_EQ(reg.commands(), (QList<quint16>{107}));
}

TEST(DeviceExchange, Command90DelimitersDependOnTheTab)
{
    ScriptedRegister reg([](const Request &r, int) {
        // A request containing a tab gets a tab-delimited answer; a bare query gets a text with
        // commas, spaces and a tab.
        return answer2(r.seq(), r.cmd(), r.data().contains('\t') ? "0\tA,B C\t" : "VR-71QN,1.0 01.02.2024\tX");
    });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    TErrContainer &ec = rig.errors;

    // The code is preset to 0, so the check below shows that the bare query sets no result code
    // from its non-numeric first field.
    ec.setLastErrorCode(0);
    EXPECT_TRUE(rig.device.customCommand(90, QString()));
    // For the bare query the answer is split on comma, space and tab, giving four fields.
    // Afterwards delimitersList is back to the tab alone.
    EXPECT_EQ(rig.device.answerFieldsList(), (QStringList{"VR-71QN", "1.0", "01.02.2024", "X"}));
    EXPECT_EQ(rig.code(), 0) << "no result code is taken from the bare query";
    EXPECT_EQ(rig.device.delimitersList(), QStringList{"\t"});

    EXPECT_TRUE(rig.device.customCommand(90, QStringLiteral("1\t")));
    // With the tab alone, "A,B C" stays a single field and "0" becomes the result code.
    EXPECT_EQ(rig.device.answerFieldsList(), (QStringList{"0", "A,B C"}));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_EQ(rig.device.delimitersList(), QStringList{"\t"});
}

TEST(DeviceExchange, EventsFollowTheSniffer)
{
    ScriptedRegister reg([](const Request &r, int i) { return i == 0 ? QByteArray(1, char(0x15)) : okAnswer(r, i); });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    struct Fired {
        bool toDevice;
        bool success;
        qint64 id;
        QString repeat, header, data, footer, text, command;
    };
    QList<Fired> fired;
    // The recorder builds one callback per direction, and each call appends a Fired entry with the
    // fields the test checks.
    auto recorder = [&](bool toDevice) {
        return [&fired, toDevice](TFiscalDevice *, bool success, qint64 id, const QString &repeat, const QString &h,
                                  const QString &d, const QString &f, const QString &text, const QString &,
                                  const QString &command) {
            fired << Fired{toDevice, success, id, repeat, h, d, f, text, command};
        };
    };
    rig.device.setOnSendCommand(recorder(true));
    rig.device.setOnReceiveAnswer(recorder(false));
    int statusChanges = 0;
    rig.device.setOnStatusChange([&](TFiscalDevice *) { ++statusChanges; });

    // Sniffer inactive: no communication events, the status event still fires.
    ASSERT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t1\t")));
    EXPECT_TRUE(fired.isEmpty());
    // The status event fires per received reply, the NAK included, even without the sniffer.
    EXPECT_EQ(statusChanges, 2) << "after the NAK attempt and after the answer";

    rig.device.RS232()->Sniffer()->setActive(true);
    // Only request index 0 got a NAK. This command is answered at once, giving exactly one send
    // and one receive event.
    ASSERT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t2\t")));
    ASSERT_EQ(fired.size(), 2);
    EXPECT_TRUE(fired[0].toDevice && fired[0].success);
    // repeat is "1" for the first attempt of the command.
    EXPECT_EQ(fired[0].repeat, "1");
    EXPECT_EQ(fired[0].command, "107");
    EXPECT_EQ(fired[0].text, "R\t2\t");
    EXPECT_EQ(fired[0].header, "01 30 30 32 3E 21 30 30 36 3B ");
    // Data is shown as two-digit hex bytes, each followed by a space.
    EXPECT_EQ(fired[0].data, "52 09 32 09 ");
    EXPECT_TRUE(fired[0].footer.startsWith("05 ") && fired[0].footer.endsWith("03 "));
    EXPECT_FALSE(fired[1].toDevice);
    EXPECT_TRUE(fired[1].success);
    // A send event and its answer share one identifier, and the next command takes the following
    // one.
    EXPECT_EQ(fired[1].id, fired[0].id);
    EXPECT_EQ(fired[1].text, "0\tR\t");
    EXPECT_EQ(fired[1].data, "30 09 52 09 ");
    EXPECT_TRUE(fired[1].header.startsWith("01 30 30 33 37 21 "));

    ASSERT_TRUE(rig.device.customCommand(107, QStringLiteral("R\t3\t")));
    ASSERT_EQ(fired.size(), 4);
    EXPECT_EQ(fired[2].id, fired[0].id + 1) << "one identifier per command";
}

TEST(DeviceExchange, CustomCodePage16TransliteratesBothWays)
{
    QByteArray seen;
    ScriptedRegister reg([&](const Request &r, int) {
        seen = r.data();
        return answer2(r.seq(), r.cmd(), QByteArray("0\t\xE0\xE1\xB8\t")); // а б ё in 1251
    });
    Rig rig;
    ASSERT_TRUE(rig.open(reg.slavePath()));
    // Georgia selects code page 1251 with custom code page 16.
    rig.device.dd()->setCountry(TSCountries::Georgia); // 1251 with custom code page 16
    QString out;
    // Georgian letters map onto the Cyrillic small letters; bracketed symbols are expanded.
    ASSERT_TRUE(rig.device.customCommand(107, QString::fromUtf8("\u10D0\u10D1\u10F0[TAB]x\u10EF\t"), out));
    EXPECT_EQ(seen, QByteArray("\xE0\xE1\xB8\tx\xFF\t"));
    EXPECT_EQ(rig.device.answerFieldsList().value(1), QString::fromUtf8("\u10D0\u10D1\u10F0"));

    // Under another custom code the text goes through plain 1251 conversion. [TAB] stays literal,
    // and the answer decodes as Cyrillic letters, not Georgian.
    rig.device.dd()->setCustomCodePageCode(26); // another custom code: plain code page conversion
    ASSERT_TRUE(rig.device.customCommand(107, QString::fromUtf8("\u0430[TAB]"), out));
    EXPECT_EQ(seen, QByteArray("\xE0[TAB]"));
    EXPECT_EQ(rig.device.answerFieldsList().value(1), QString::fromUtf8("абё"));
}
