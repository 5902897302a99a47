// Framing of the virtual register: reading requests and building answers.
#include "PtyClient.h"
#include "qnsim/SimFraming.h"

#include <gtest/gtest.h>

using namespace qnsim;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The status command 74 with no data and sequence number 0x20, as the service
// tool sends it. Bytes taken from the documented framing examples:
// format 2: LEN 0x002A, CMD 0x004A, checksum 0x01BF; format 1: checksum 0x0093.
const QByteArray kStatusRequest2 = hex("01 30 30 32 3A 20 30 30 34 3A 05 30 31 3B 3F 03");
const QByteArray kStatusRequest1 = hex("01 24 20 4A 05 30 30 39 33 03");

struct Parsed {
    int requests = 0;
    int bad = 0;
    TSimRequest last;
};

Parsed feedAll(TSimRequestParser &parser, const QByteArray &bytes)
{
    Parsed out;
    for (char c : bytes) {
        switch (parser.feed(quint8(c))) {
        case TSimRequestParser::Event::Request:
            ++out.requests;
            out.last = parser.request();
            break;
        case TSimRequestParser::Event::BadPacket:
            ++out.bad;
            break;
        case TSimRequestParser::Event::None:
            break;
        }
    }
    return out;
}

} // namespace

TEST(SimFraming, NibbleCharactersRoundTrip)
{
    struct Case {
        quint16 value;
        const char *text;
    } cases[] = {{0x0000, "0000"}, {0x002A, "002:"}, {0x01BF, "01;?"}, {0xFFFF, "????"}, {0x1234, "1234"}};
    for (const Case &c : cases) {
        QByteArray out;
        appendNibbles(out, c.value);
        EXPECT_EQ(out, QByteArray(c.text)) << c.value;
        quint16 back = 0;
        ASSERT_TRUE(decodeNibbles(c.text, back));
        EXPECT_EQ(back, c.value);
    }
    quint16 v = 0;
    EXPECT_FALSE(decodeNibbles("00@0", v)); // '@' is 0x40, outside 0x30..0x3F
    EXPECT_FALSE(decodeNibbles("/000", v));
}

TEST(SimFraming, ReadsTheDocumentedStatusRequestInBothFormats)
{
    struct Case {
        Protocol protocol;
        QByteArray packet;
    } cases[] = {{Protocol::Type2, kStatusRequest2}, {Protocol::Type1, kStatusRequest1}};
    for (const Case &c : cases) {
        TSimRequestParser parser(c.protocol);
        const Parsed p = feedAll(parser, c.packet);
        EXPECT_EQ(p.requests, 1);
        EXPECT_EQ(p.bad, 0);
        EXPECT_EQ(p.last.seq, 0x20);
        EXPECT_EQ(p.last.command, 74);
        EXPECT_TRUE(p.last.data.isEmpty());
        EXPECT_EQ(buildRequest(c.protocol, 0x20, 74, {}), c.packet);
        EXPECT_TRUE(parser.idle());
    }
}

TEST(SimFraming, ReadsDataAndSkipsNoiseBeforeSoh)
{
    const QByteArray data = "R\t5\t";
    TSimRequestParser parser(Protocol::Type2);
    const Parsed p = feedAll(parser, QByteArray("\x16\xFFxx") + qnsimtest::request(0x7E, 107, data));
    EXPECT_EQ(p.requests, 1);
    EXPECT_EQ(p.last.seq, 0x7E);
    EXPECT_EQ(p.last.command, 107);
    EXPECT_EQ(p.last.data, data);

    // Two packets back to back, the second in format 1 with a 16-bit command cut to 8 bits.
    TSimRequestParser p1(Protocol::Type1);
    const Parsed two = feedAll(p1, qnsimtest::request(0x7F, 90, "", false) + qnsimtest::request(0x20, 74, "x", false));
    EXPECT_EQ(two.requests, 2);
    EXPECT_EQ(two.last.command, 74);
    EXPECT_EQ(two.last.data, QByteArray("x"));
}

TEST(SimFraming, RejectsBrokenPacketsAndRecoversForTheNext)
{
    const QByteArray good = qnsimtest::request(0x30, 107, "F\t1\t");
    struct Case {
        const char *what;
        int offset; // byte to change (negative: from the end)
        char flip;  // bits toggled in it
    } cases[] = {
        {"checksum digit", -3, 0x01},
        {"ENQ", -6, 0x40},
        {"ETX", -1, 0x01},
        {"checksum not in nibble characters", -2, 0x40},
        {"length below the empty packet", 3, 0x02}, // LEN "002>" becomes "000>"
        {"command not in nibble characters", 7, 0x40},
    };
    for (const Case &c : cases) {
        QByteArray broken = good;
        broken[c.offset < 0 ? broken.size() + c.offset : c.offset] ^= c.flip;
        TSimRequestParser parser(Protocol::Type2);
        const Parsed bad = feedAll(parser, broken);
        EXPECT_EQ(bad.requests, 0) << c.what;
        EXPECT_EQ(bad.bad, 1) << c.what;
        EXPECT_FALSE(parser.lastError().isEmpty()) << c.what;
        // The parser hunts for the next SOH; the next packet is read normally.
        const Parsed next = feedAll(parser, good);
        EXPECT_EQ(next.requests, 1) << c.what;
    }
}

TEST(SimFraming, AnswerFollowsTheAnswerLayout)
{
    // Status answer "0", TAB to the request above. Worked out by hand from the
    // format-2 answer layout: LEN 0x33 + 2 = "0035", CMD "004:", data 30 09,
    // EOT, eight status bytes, ENQ; the sum of LEN..ENQ is 0x0616.
    const StatusBytes status = {0x80, 0x80, 0x80, 0x80, 0x86, 0x98, 0x80, 0x80};
    const QByteArray expected = hex("01 30 30 33 35 20 30 30 34 3A 30 09 04 80 80 80 80 86 98 80 80 05 30 36 31 36 03");
    EXPECT_EQ(buildAnswer(Protocol::Type2, 0x20, 74, "0\t", status), expected);

    struct Case {
        Protocol protocol;
        bool wide;
        QByteArray data;
    } cases[] = {{Protocol::Type2, true, ""},
                 {Protocol::Type2, true, QByteArray(300, 'x')},
                 {Protocol::Type1, false, ""},
                 {Protocol::Type1, false, "1,2,3"}};
    for (const Case &c : cases) {
        const QByteArray packet = buildAnswer(c.protocol, 0x55, 0x123, c.data, status);
        const auto a = qnsimtest::parseAnswer(packet, c.wide);
        ASSERT_TRUE(a.ok) << a.error.toStdString();
        EXPECT_EQ(a.seq, 0x55);
        EXPECT_EQ(a.cmd, c.wide ? 0x123 : 0x23);
        EXPECT_EQ(a.data, c.data);
        EXPECT_EQ(a.status, QByteArray(reinterpret_cast<const char *>(status.data()), c.wide ? 8 : 6));
    }
}

TEST(SimFraming, CorruptedChecksumIsTheOnlyDifference)
{
    const StatusBytes status{};
    const QByteArray good = buildAnswer(Protocol::Type2, 0x21, 107, "0\t", status);
    TAnswerOptions corrupt;
    corrupt.corruptChecksum = true;
    const QByteArray bad = buildAnswer(Protocol::Type2, 0x21, 107, "0\t", status, corrupt);
    EXPECT_EQ(bad.size(), good.size());
    EXPECT_EQ(bad.left(bad.size() - 5), good.left(good.size() - 5));
    EXPECT_NE(bad, good);
    EXPECT_EQ(qnsimtest::parseAnswer(bad).error, QStringLiteral("checksum"));
}

TEST(SimFraming, FormatOneAnswerDataIsCappedByItsLengthByte)
{
    const QByteArray packet = buildAnswer(Protocol::Type1, 0x20, 90, QByteArray(400, 'a'), StatusBytes{});
    const auto a = qnsimtest::parseAnswer(packet, false);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.data.size(), 0xFF - 0x2B);
}
