// The emulated line's schedule, driven with made-up clock readings (no real
// time passes, so nothing here depends on the machine's load), and the paced
// register seen from a PC side, where only lower bounds are checked: pacing
// may make an exchange late, never early.
#include "PtyClient.h"
#include "qnsim/QnSim.h"
#include "qnsim/SimLine.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qnsim;

namespace {

constexpr qint64 kSecondNs = 1000000000;

// Nanoseconds n bytes take at baud, ten bit times a byte, rounded up.
qint64 lineNs(qint64 n, int baud)
{
    return (n * 10 * kSecondNs + baud - 1) / baud;
}

// What a sleeping loop sees: it wakes at nextDue(), takes what is due, and so on.
struct Delivery {
    QByteArray bytes;
    qint64 lastTake = -1;    // when the last byte was handed out
    qint64 longestBurst = 0; // the widest span of byte times handed out at one wake-up
    bool early = false;      // a byte was handed out before its time (or reported with the wrong time)
};

Delivery drain(TSimLine &line, qint64 start, int baud)
{
    Delivery d;
    while (!line.isEmpty()) {
        const qint64 now = line.nextDue();
        qint64 lastDue = -1;
        const QByteArray got = line.take(now, &lastDue);
        if (got.isEmpty())
            ADD_FAILURE() << "woke at " << now << " for nothing";
        const qint64 n = d.bytes.size() + got.size();
        if (now < start + lineNs(n, baud) || lastDue != start + lineNs(n, baud))
            d.early = true;
        d.longestBurst = qMax(d.longestBurst, lineNs(got.size(), baud));
        d.bytes += got;
        d.lastTake = now;
        if (d.bytes.size() > 1000000)
            break;
    }
    return d;
}

} // namespace

TEST(SimLineSchedule, BytesComeOneByteTimeApartAndTheLastOnItsOwnTime)
{
    struct Case {
        int baud;
        int bytes;
        qint64 maxBurstNs; // how far the first byte of a burst may wait for the last
    } cases[] = {
        {1200, 20, 8333334},     // one byte at a time (8.3 ms a byte)
        {9600, 96, 1041667},     // one byte at a time
        {115200, 300, 1000000},  // about a millisecond of bytes at a time
        {230400, 1000, 1000000}, //
    };
    const QByteArray pattern("\x01"
                             "0123456789\x03");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baud);
        TSimLine line(c.baud);
        QByteArray bytes;
        while (bytes.size() < c.bytes)
            bytes += pattern;
        bytes.truncate(c.bytes);
        const qint64 start = 5 * kSecondNs;
        line.push(bytes, start);
        EXPECT_EQ(line.freeAt(), start + lineNs(c.bytes, c.baud));
        EXPECT_TRUE(line.take(start).isEmpty()); // nothing before the first byte time
        const Delivery d = drain(line, start, c.baud);
        EXPECT_EQ(d.bytes, bytes);
        EXPECT_FALSE(d.early);
        EXPECT_EQ(d.lastTake, start + lineNs(c.bytes, c.baud));
        EXPECT_LE(d.longestBurst, c.maxBurstNs);
    }
}

TEST(SimLineSchedule, RoundingDoesNotAddUpOverALongBusyLine)
{
    // 115,200 packets of 10 bytes back to back at 115200 baud: exactly 100 s of
    // line, although one packet lasts a fraction of a nanosecond more than 868,055 ns.
    TSimLine line(115200);
    const QByteArray packet(10, 'x');
    for (int i = 0; i < 115200; ++i)
        line.push(packet, 0);
    EXPECT_EQ(line.freeAt(), 100 * kSecondNs);
    EXPECT_EQ(line.take(100 * kSecondNs - 1).size(), 115200 * 10 - 1);
    EXPECT_EQ(line.take(100 * kSecondNs).size(), 1);
}

TEST(SimLineSchedule, LateWakeUpsCatchUpWithoutShiftingLaterBytes)
{
    // The loop oversleeps by 30 ms into a 100 ms run at 9600 baud: the overdue
    // bytes go at once, the rest keep their times.
    TSimLine line(9600);
    line.push(QByteArray(96, 'a'), 0);
    EXPECT_EQ(line.take(30 * 1000000).size(), 28); // 28 bytes take 29.17 ms
    EXPECT_EQ(line.nextDue(), 30208334);           // byte 29
    EXPECT_EQ(line.take(100 * 1000000 - 1).size(), 67);
    EXPECT_EQ(line.take(100 * 1000000).size(), 1);
    EXPECT_EQ(line.lateness().runs, 1);
    EXPECT_EQ(line.lateness().totalNs, 0); // the run's last byte went on time

    // What late wake-ups add to the line is counted at the last byte of each run.
    line.push("xy", 200 * 1000000);
    line.push("z", 400 * 1000000);
    line.take(203 * 1000000); // 0.92 ms late
    line.take(410 * 1000000); // 8.96 ms late
    EXPECT_EQ(line.lateness().runs, 3);
    EXPECT_EQ(line.lateness().totalNs, 3 * 1000000 - 2083334 + 10 * 1000000 - 1041667);
    EXPECT_EQ(line.lateness().worstNs, 10 * 1000000 - 1041667);
}

TEST(SimLineSchedule, RunsQueueBehindEachOtherOrStartWhenTheLineIsIdle)
{
    TSimLine line(10000); // 1 ms a byte
    const qint64 ms = 1000000;
    line.push("ab", 0);      // bytes at 1 and 2 ms
    line.push("cd", 1 * ms); // line busy until 2 ms: bytes at 3 and 4 ms
    line.push("e", 10 * ms); // line idle by then: byte at 11 ms
    line.push("f", 10 * ms); // behind it: 12 ms
    EXPECT_EQ(line.freeAt(), 12 * ms);
    struct Step {
        qint64 now;
        const char *expected;
    } steps[] = {{1 * ms - 1, ""}, {1 * ms, "a"}, {4 * ms, "bcd"}, {10 * ms, ""}, {11 * ms, "e"}, {20 * ms, "f"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(line.take(s.now), QByteArray(s.expected));
    }
    EXPECT_EQ(line.nextDue(), -1);

    // Without pacing a run is due as a whole at its start, still in order.
    TSimLine fast(0);
    fast.push("late", 5 * ms);
    fast.push("early", 1 * ms);
    EXPECT_EQ(fast.nextDue(), 5 * ms);
    EXPECT_TRUE(fast.take(4 * ms).isEmpty());
    EXPECT_EQ(fast.take(5 * ms), QByteArray("lateearly"));
}

TEST(SimLineSchedule, TakeStopsAfterAMarkedRun)
{
    // The half answer before a dropped line: nothing queued after it goes out with it.
    TSimLine line(0);
    line.push("\x16", 0);
    line.push("half", 0, true);
    line.push("more", 0);
    bool marked = false;
    EXPECT_EQ(line.take(1, nullptr, &marked), QByteArray("\x16half"));
    EXPECT_TRUE(marked);
    EXPECT_EQ(line.take(1, nullptr, &marked), QByteArray("more"));
    EXPECT_FALSE(marked);
    line.push("x", 100);
    line.clear();
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(line.nextDue(), -1);
}

TEST(SimLinePaced, BothDirectionsTakeTheirLineTime)
{
    // 1200 baud, 8.33 ms a byte. The request is only received once all its
    // bytes would have arrived, and the answer's bytes follow at line pace.
    TSimConfig cfg;
    cfg.baudEmulation = 1200;
    QnSim sim(cfg);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    qnsimtest::PtyClient pc(sim.slavePath());
    ASSERT_TRUE(pc.isOpen());
    const QByteArray request = qnsimtest::request(0x20, 107, "R\t7\t");
    const double byteMs = 10 * 1000.0 / 1200;

    QElapsedTimer t;
    t.start();
    pc.send(request);
    ASSERT_TRUE(sim.waitForRequests(1, 10000));
    const qint64 received = t.elapsed();
    const QByteArray raw = pc.readAnswer(10000);
    const qint64 answered = t.elapsed();
    const qnsimtest::Answer a = qnsimtest::parseAnswer(raw);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.data, QByteArray("-111004\t"));

    EXPECT_GE(received, qint64(request.size() * byteMs) - 1);
    EXPECT_GE(answered, qint64((request.size() + raw.size()) * byteMs) - 1);
}
