// The virtual register on a pseudo-terminal: answers, fault injection, the
// request log, line drops and pacing, seen from a raw PC side.
#include "PtyClient.h"
#include "qnsim/QnSim.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

using namespace qnsim;
using qnsimtest::Answer;
using qnsimtest::PtyClient;

namespace {

// Each test gets a freshly started simulator and a client opened on its pseudo-terminal; seq
// starts at 0x20 and every ask or raw call takes the next number, so a test's first request
// carries 0x20.
struct LineTest : ::testing::Test {
    QnSim sim;
    std::unique_ptr<PtyClient> pc;
    int seq = 0x20;

    void SetUp() override
    {
        QString error;
        // An ASSERT in SetUp ends the test before its body runs, so no test body sees a stopped
        // simulator or a closed client.
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        pc = std::make_unique<PtyClient>(sim.slavePath());
        ASSERT_TRUE(pc->isOpen());
    }
    // ask returns the parsed Answer, while raw returns the bytes as received, so fault cases can
    // inspect a lone NAK, bare SYNs or silence; those cases pass 300 ms so waiting for an answer
    // that never comes ends quickly.
    Answer ask(int cmd, const QByteArray &data) { return pc->exchange(seq++, cmd, data); }
    QByteArray raw(int cmd, const QByteArray &data, int timeoutMs = 2000)
    {
        pc->send(qnsimtest::request(seq++, cmd, data));
        return pc->readAnswer(timeoutMs);
    }
};

} // namespace

TEST_F(LineTest, AnswersTheServiceToolsConversation)
{
    // Status, both identification queries, programming and reading an article.
    Answer a = ask(74, "");
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.seq, 0x20);
    EXPECT_EQ(a.cmd, 74);
    EXPECT_EQ(a.data, QByteArray("0\t"));
    EXPECT_EQ(a.status.size(), 8);
    // Only the tab counts are checked: 11 fields for the "#" query and 9 for the plain one.
    EXPECT_EQ(ask(90, "#\t").data.count('\t'), 11);
    EXPECT_EQ(ask(90, "\t").data.count('\t'), 9);
    // Programs article 12; the name starts with byte 0xDE, which the log and nameText later give
    // back as "Š".
    EXPECT_EQ(ask(107, "P\t12\t\xC0\t1\t0\t3.00\t\t0.000\t0\t\t\t\t\t\xDE"
                       "abac\t")
                  .data,
              QByteArray("0\t"));
    a = ask(107, "R\t12\t");
    EXPECT_TRUE(a.data.endsWith("\t\xDE"
                                "abac\t"));
    // Article 13 was never programmed, so the register answers with the code -111004 in place of
    // data.
    EXPECT_EQ(ask(107, "R\t13\t").data, QByteArray("-111004\t"));

    // Six asks mean six logged requests; the log list counts from 0 while index counts from 1, so
    // log[4] has index 5.
    ASSERT_EQ(sim.requestCount(), 6);
    const auto log = sim.requests();
    EXPECT_EQ(log[4].command, 107);
    EXPECT_EQ(log[4].index, 5);
    // fields() splits the data at tabs without the empty piece after the last one: "R\t12\t" gives
    // {"R","12"}.
    EXPECT_EQ(log[4].fields(), (QStringList{"R", "12"}));
    EXPECT_EQ(log[3].fields().last(), QString::fromUtf16(u"Šabac"));
    EXPECT_EQ(log[5].answer, QByteArray("-111004\t"));
    EXPECT_EQ(sim.article(12)->nameText(), QString::fromUtf16(u"Šabac"));
}

TEST_F(LineTest, ArticlesPutThroughTheApiAreReadOverTheLine)
{
    // The article is put directly, not over the line; price 45000 reads back as "450.00".
    TSimArticle a;
    a.plu = 300;
    a.setNameText(QString::fromUtf16(u"Ćevapi"));
    a.price = 45000;
    sim.putArticle(a);
    EXPECT_EQ(ask(107, "F\t1\t").data, QByteArray("0\t300\t"));
    EXPECT_TRUE(ask(107, "R\t300\t").data.contains("\t450.00\t"));
}

TEST_F(LineTest, BrokenRequestIsAnsweredWithNak)
{
    QByteArray packet = qnsimtest::request(0x20, 74, "");
    // Toggling the low bit of a checksum character makes the checksum fail; the simulator answers
    // with a single NAK (0x15) and logs nothing.
    packet[packet.size() - 2] = char(packet[packet.size() - 2] ^ 1);
    pc->send(packet);
    EXPECT_EQ(pc->readAnswer(), QByteArray("\x15"));
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_TRUE(ask(74, "").ok); // and the line goes on
}

TEST_F(LineTest, FaultsDoWhatTheySay)
{
    // Each case names a rule for addFault, the request to send, and a check on the raw reply and
    // the sequence number that was sent.
    struct Case {
        const char *rule;
        int cmd;
        QByteArray data;
        std::function<void(const QByteArray &raw, int sentSeq)> check;
    } cases[] = {
        {"cmd=74,nak", 74, "", [](const QByteArray &raw, int) { EXPECT_EQ(raw, QByteArray("\x15")); }},
        {"cmd=74,syn=3", 74, "",
         [](const QByteArray &raw, int) {
             const Answer a = qnsimtest::parseAnswer(raw);
             EXPECT_TRUE(a.ok);
             EXPECT_EQ(a.leadingSyn, 3);
         }},
        {"cmd=74,badsum", 74, "",
         [](const QByteArray &raw, int) { EXPECT_EQ(qnsimtest::parseAnswer(raw).error, QStringLiteral("checksum")); }},
        {"cmd=74,badseq", 74, "",
         [](const QByteArray &raw, int sent) {
             const Answer a = qnsimtest::parseAnswer(raw);
             EXPECT_TRUE(a.ok);
             EXPECT_NE(a.seq, sent);
         }},
        {"cmd=74,status=2.0,status=4:0x10", 74, "",
         [](const QByteArray &raw, int) {
             // status=2.0 sets bit 0 of status byte 2, while status=4:0x10 ORs the mask 0x10 into
             // byte 4.
             const Answer a = qnsimtest::parseAnswer(raw);
             ASSERT_TRUE(a.ok);
             EXPECT_EQ(a.status[2] & 0x01, 0x01);
             EXPECT_EQ(a.status[4] & 0x10, 0x10);
         }},
        {"cmd=107,code=-111003", 107, "D\tA\t\t",
         [](const QByteArray &raw, int) { EXPECT_EQ(qnsimtest::parseAnswer(raw).data, QByteArray("-111003\t")); }},
        {"cmd=74,silent", 74, "", [](const QByteArray &raw, int) { EXPECT_TRUE(raw.isEmpty()); }},
        // Without end, in place of an answer: only SYN, or only stray bytes, for as long as one listens.
        {"cmd=74,busy=20", 74, "",
         [](const QByteArray &raw, int) {
             // With busy, only SYN bytes (0x16) arrive, at least five of them within the 300 ms
             // read.
             EXPECT_GE(raw.size(), 5);
             EXPECT_EQ(raw.count('\x16'), raw.size()) << raw.toHex().toStdString();
         }},
        {"cmd=74,trickle=40", 74, "",
         [](const QByteArray &raw, int) {
             EXPECT_GE(raw.size(), 3);
             EXPECT_EQ(raw.count('?'), raw.size()) << raw.toHex().toStdString();
         }},
        {"cmd=90,mangle", 90, "\t",
         [](const QByteArray &raw, int) {
             // The frame and checksum are valid; each of the nine fields is replaced by "?\x7Fx".
             const Answer a = qnsimtest::parseAnswer(raw);
             ASSERT_TRUE(a.ok) << "the frame itself is sound";
             EXPECT_EQ(a.data, QByteArray("?\x7Fx\t").repeated(9)) << "all nine fields";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        QString error;
        ASSERT_TRUE(sim.addFault(QString::fromLatin1(c.rule), &error)) << error.toStdString();
        // Taken before raw() advances seq, so it is the number the faulted request carried.
        const int sent = seq;
        c.check(raw(c.cmd, c.data, 300), sent);
        sim.clearFaults();
        // The faulted request is still the last one logged, because the recovery ask below comes
        // after this check.
        EXPECT_FALSE(sim.requests().last().faults.isEmpty());
        EXPECT_TRUE(ask(74, "").ok); // without the rule all is normal again
    }
}

TEST_F(LineTest, FaultsPickTheirRequests)
{
    TSimArticle a;
    a.plu = 1;
    sim.putArticle(a);
    struct Case {
        const char *rule;
        QList<QByteArray> subs; // sub-commands sent in order (107)
        QList<bool> nak;        // expected NAK per request
    } cases[] = {
        {"req=2,nak", {"F", "F", "F"}, {false, true, false}},
        {"cmd=107,skip=1,times=1,nak", {"F", "F", "F"}, {false, true, false}},
        {"cmd=107,times=2,nak", {"F", "F", "F"}, {true, true, false}},
        {"cmd=107,sub=R,nak", {"F", "R", "L"}, {false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        sim.clearFaults();
        // req= counts every request since start, so it is shifted by the requests of earlier
        // cases: with base 0 it stays req=2, which hits the second of this case's three requests.
        const int base = sim.requestCount();
        QString rule = QString::fromLatin1(c.rule);
        // req= counts from the start: shift it to this case's requests.
        if (rule.startsWith(QLatin1String("req=")))
            rule = QStringLiteral("req=%1,nak").arg(base + 2);
        ASSERT_TRUE(sim.addFault(rule));
        for (int i = 0; i < c.subs.size(); ++i) {
            // Expected results: skip=1,times=1 lets the first request through and NAKs only the
            // second; times=2 NAKs the first two; sub=R NAKs only the request whose subcommand is
            // R.
            const QByteArray r = raw(107, c.subs[i] + "\t1\t");
            EXPECT_EQ(r == QByteArray("\x15"), c.nak[i]) << i;
        }
    }
}

TEST_F(LineTest, RepeatedPacketGetsTheSameAnswerWithoutRunningTwice)
{
    ASSERT_EQ(ask(202, "START\t").data, QByteArray("0\t"));
    // The PC resends a chunk after a corrupted answer: the running sum must not double.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=202,times=1,badsum")));
    // The data decodes as base64 to "ABC": 0x41+0x42+0x43 = 0xC6. The new packet at 0x51 adds the
    // same again, giving 0x18C.
    const QByteArray chunk = qnsimtest::request(0x50, 202, "QUJD\t"); // "ABC": sum 0xC6
    pc->send(chunk);
    // The first answer has a broken checksum. The identical resend must be answered from the
    // stored answer (replay), or the sum would already read 0x18C.
    EXPECT_EQ(qnsimtest::parseAnswer(pc->readAnswer()).error, QStringLiteral("checksum"));
    pc->send(chunk);
    const Answer again = qnsimtest::parseAnswer(pc->readAnswer());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.data, QByteArray("0\tC6\t"));
    EXPECT_TRUE(sim.requests().last().replay);
    // A new packet (next sequence number) with the same data does run.
    EXPECT_EQ(pc->exchange(0x51, 202, "QUJD\t").data, QByteArray("0\t18C\t"));
}

TEST_F(LineTest, NakedRequestRunsWhenSentAgain)
{
    // A NAKed request is not carried out: article 5 is still absent after the NAK and appears only
    // once the same packet is sent again.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=107,times=1,nak")));
    const QByteArray packet = qnsimtest::request(0x40, 107, "P\t5\t\xC0\t1\t0\t1.00\t\t0.000\t0\t\t\t\t\tx\t");
    pc->send(packet);
    EXPECT_EQ(pc->readAnswer(), QByteArray("\x15"));
    EXPECT_FALSE(sim.article(5).has_value());
    pc->send(packet);
    EXPECT_EQ(qnsimtest::parseAnswer(pc->readAnswer()).data, QByteArray("0\t"));
    EXPECT_TRUE(sim.article(5).has_value());
}

TEST_F(LineTest, DelayedAnswerSendsSynWhileWaiting)
{
    // The answer is held back 300 ms and two SYNs lead it. The first byte seen is one SYN, and the
    // 250 ms bound leaves timing slack below 300.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=74,delay=300,syn=2")));
    QElapsedTimer t;
    t.start();
    pc->send(qnsimtest::request(seq++, 74, ""));
    // Reads only until the first bytes arrive, so the SYN sent while waiting is seen apart from
    // the answer.
    const QByteArray first = pc->readUntil([](const QByteArray &b) { return !b.isEmpty(); }, 2000);
    EXPECT_EQ(first, QByteArray("\x16")); // a SYN comes before the answer is ready
    const QByteArray rest = pc->readAnswer();
    EXPECT_GE(t.elapsed(), 250);
    const Answer a = qnsimtest::parseAnswer(first + rest);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.leadingSyn, 2);
}

TEST_F(LineTest, DropClosesTheLineMidAnswerAndListensAgain)
{
    const QString before = sim.slavePath();
    // drop cuts the answer short and closes the line; the simulator then listens on a new
    // pseudo-terminal with a different slave path.
    ASSERT_TRUE(sim.addFault(QStringLiteral("cmd=90,drop")));
    pc->send(qnsimtest::request(seq++, 90, "#\t"));
    bool failed = false;
    const QByteArray half = pc->readAnswer(3000, &failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(half.endsWith('\x03'));
    EXPECT_FALSE(half.isEmpty());
    EXPECT_NE(sim.slavePath(), before);

    // The old client stays broken; a new client on the new path is answered normally.
    PtyClient again(sim.slavePath());
    ASSERT_TRUE(again.isOpen());
    EXPECT_TRUE(again.exchange(0x30, 74, "").ok);
}

TEST_F(LineTest, VerboseLogShowsDecodedRequests)
{
    QStringList lines;
    // A separate simulator so the sink sees only this request. Verbose gives one line per request,
    // with tabs escaped, 0xDE shown as "Š" and the answer code -112102.
    QnSim logged;
    logged.setLogSink([&](const QString &l) { lines << l; });
    logged.setVerbose(true);
    ASSERT_TRUE(logged.start());
    PtyClient c(logged.slavePath());
    EXPECT_TRUE(c.exchange(0x21, 107, "R\t\xDE\t").ok);
    logged.stop();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QString::fromUtf16(u"cmd 107 \"R\\tŠ\\t\""))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("-112102"))) << lines[0].toStdString();
}

TEST(SimLine, LinkFollowsThePseudoTerminal)
{
    QTemporaryDir dir;
    TSimConfig cfg;
    // The link lives in a temporary directory. It must point at the current slave path at start
    // and again after a drop, and it is gone once the simulator is destroyed at the end of the
    // block.
    cfg.linkPath = dir.filePath(QStringLiteral("ecr"));
    {
        QnSim sim(cfg);
        ASSERT_TRUE(sim.start());
        EXPECT_EQ(QFile::symLinkTarget(cfg.linkPath), sim.slavePath());
        PtyClient pc(cfg.linkPath);
        EXPECT_TRUE(pc.exchange(0x20, 74, "").ok);
        sim.addFault(QStringLiteral("cmd=74,drop"));
        pc.send(qnsimtest::request(0x21, 74, ""));
        bool failed = false;
        pc.readAnswer(3000, &failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(QFile::symLinkTarget(cfg.linkPath), sim.slavePath());
    }
    EXPECT_FALSE(QFile::exists(cfg.linkPath)); // removed on stop
}

TEST(SimLine, FormatOneOverTheLine)
{
    TSimConfig cfg;
    // In format 1, false selects format-1 framing in the client; the answer carries six status
    // bytes and the 0x7F sequence number comes back unchanged.
    cfg.protocol = Protocol::Type1;
    QnSim sim(cfg);
    ASSERT_TRUE(sim.start());
    PtyClient pc(sim.slavePath());
    // Sequence number 0x7F is answered as 0x7F.
    const Answer a = pc.exchange(0x7F, 90, "", false);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.seq, 0x7F);
    EXPECT_EQ(a.status.size(), 6);
    EXPECT_TRUE(a.data.startsWith("VR-71QN,"));
}

TEST(SimLine, PacedAnswersTakeTheirLineTime)
{
    TSimConfig cfg;
    cfg.baudEmulation = 9600;
    QnSim sim(cfg);
    ASSERT_TRUE(sim.start());
    PtyClient pc(sim.slavePath());
    QElapsedTimer t;
    t.start();
    const Answer a = pc.exchange(0x20, 90, "\t");
    ASSERT_TRUE(a.ok);
    // Ten bit times a byte at 9600 baud: about 1.04 ms per byte.
    const int bytes = a.data.size() + 25;
    EXPECT_GE(t.elapsed(), bytes * 10 * 1000 / 9600 - 5);
}

TEST(SimLine, TcpLine)
{
    TSimConfig cfg;
    cfg.line = TSimConfig::Line::Tcp;
    QnSim sim(cfg);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    ASSERT_NE(sim.tcpPort(), 0);
    // Over TCP, slavePath reports the loopback address and port in place of a device path.
    EXPECT_TRUE(sim.slavePath().startsWith(QLatin1String("127.0.0.1:")));

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(sim.tcpPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    const QByteArray req = qnsimtest::request(0x20, 74, "");
    ASSERT_EQ(::write(fd, req.constData(), req.size()), req.size());
    QByteArray got;
    char buf[256];
    // Reads until ETX ends the frame, or until a read returns 0 or fails.
    while (!got.endsWith('\x03')) {
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
    }
    ::close(fd);
    const Answer a = qnsimtest::parseAnswer(got);
    EXPECT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.data, QByteArray("0\t"));
}

TEST(SimLine, FaultRulesThatDoNotRead)
{
    // Each of these must be rejected with a non-empty error text.
    const char *bad[] = {"",           "cmd=107", "nak,cmd=x", "cmd=0x6B,nak", "status=8.0",
                         "status=1.8", "syn=0",   "bogus",     "code=abc",     "req=0,nak",
                         "nak=1",      "busy=0",  "trickle=x", "deaf=1",       "mangle=2"};
    for (const char *rule : bad) {
        QString error;
        EXPECT_FALSE(TSimFault::parse(QString::fromLatin1(rule), &error)) << rule;
        EXPECT_FALSE(error.isEmpty()) << rule;
    }
    const auto f = TSimFault::parse(QStringLiteral("cmd=107,sub=R,skip=1,times=2,status=0:0x21,status=1.7,code=-5"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->command, 107);
    EXPECT_EQ(f->sub, QByteArray("R"));
    EXPECT_EQ(f->skip, 1);
    EXPECT_EQ(f->times, 2);
    // statusOr holds the mask to OR into each status byte: "0:0x21" is a mask, "1.7" is bit 7, so
    // byte 1 gets 0x80.
    EXPECT_EQ(f->actions.statusOr[0], 0x21);
    EXPECT_EQ(f->actions.statusOr[1], 0x80);
    EXPECT_EQ(f->actions.code, -5);
    EXPECT_FALSE(f->actions.nak);
}

TEST(SimLine, ItemsFileIsLoadedAtStart)
{
    TSimConfig cfg;
    cfg.itemsFile = QStringLiteral(QN_TEST_DATA "/qnsim/items.csv");
    QnSim sim(cfg);
    ASSERT_TRUE(sim.start());
    // The file gives three articles, and an L query over the line finds article 12 from it.
    EXPECT_EQ(sim.articles().size(), 3);
    PtyClient pc(sim.slavePath());
    EXPECT_EQ(pc.exchange(0x20, 107, "L\t24000\t").data, QByteArray("0\t12\t"));

    cfg.itemsFile = QStringLiteral(QN_TEST_DATA "/qnsim/none.csv");
    // A missing items file makes start fail, with the file's name in the error.
    QnSim missing(cfg);
    QString error;
    EXPECT_FALSE(missing.start(&error));
    EXPECT_TRUE(error.contains(QLatin1String("none.csv"))) << error.toStdString();
}

TEST_F(LineTest, OwnAnswerEchoedBackIsIgnored)
{
    pc->send(qnsimtest::request(0x20, 74, ""));
    const QByteArray answer = pc->readAnswer();
    ASSERT_TRUE(qnsimtest::parseAnswer(answer).ok);
    // The simulator's own answer, fed back as an echoing port would, gets no reply within 300 ms
    // and is not logged; the next normal request is answered.
    pc->send(answer); // as a port with echo on would
    EXPECT_TRUE(pc->readAnswer(300).isEmpty());
    EXPECT_EQ(sim.requestCount(), 1);
    EXPECT_TRUE(ask(74, "").ok);
}
