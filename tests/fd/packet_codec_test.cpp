// Packet building and answer decoding, byte for byte.
#include "fd/TPacketCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fdpacket;
using Bytes = std::vector<quint8>;
using R = TAnswerDecoder::Result;

namespace {

// Short names for the two wire formats used in every test below.
constexpr auto T1 = TPacketFormat::protocol_Type1;
constexpr auto T2 = TPacketFormat::protocol_Type2;

// buildRequest writes into a kBufferSize buffer and returns the packet length; the buffer is cut
// to that length, and a refusal (negative length) becomes an empty vector, which any expected
// packet comparison then fails.
Bytes build(TPacketFormat f, quint8 seq, quint16 cmd, const Bytes &data)
{
    std::vector<quint8> out(kBufferSize);
    const int n = buildRequest(f, seq, cmd, data.data(), int(data.size()), out.data());
    if (n < 0)
        return {};
    out.resize(size_t(n));
    return out;
}

// Feeds a whole answer; returns the last result and the index of the byte that produced it.
struct FeedOutcome {
    R result;
    // Index of the byte that gave the final result, or bytes.size() if every byte was taken with
    // More or Syn.
    size_t at;
};
FeedOutcome feedAll(TAnswerDecoder &d, const Bytes &bytes)
{
    // Feeding stops at the first result other than More or Syn, so bytes after a Done or an error
    // are never given to the decoder.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const R r = d.feed(bytes[i]);
        if (r != R::More && r != R::Syn)
            return {r, i};
    }
    return {R::More, bytes.size()};
}

// Answers computed independently with a short Python script (sum of the bytes
// after SOH up to ENQ, four nibble characters) from the answer layouts.
const Bytes kAnswer74Empty = {0x01, 0x30, 0x30, 0x33, 0x33, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x04, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x30, 0x31, 0x3B, 0x3D, 0x03};
// command 107, SEQ 0x21, data "0\t5\t", status 80 00 01 00 00 00 00 80
const Bytes kAnswer107 = {0x01, 0x30, 0x30, 0x33, 0x37, 0x21, 0x30, 0x30, 0x36, 0x3B, 0x30, 0x09, 0x35, 0x09, 0x04,
                          0x80, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x05, 0x30, 0x33, 0x33, 0x3D, 0x03};
// protocol_Type1: command 74, SEQ 0x7F, no data, six status bytes 0x80
const Bytes kAnswerT1Empty = {0x01, 0x2B, 0x7F, 0x4A, 0x04, 0x80, 0x80, 0x80, 0x80,
                              0x80, 0x80, 0x05, 0x30, 0x33, 0x3F, 0x3D, 0x03};
// protocol_Type1: command 0x5A, SEQ 0x20, data "A,B"
const Bytes kAnswerT1Data = {0x01, 0x2E, 0x20, 0x5A, 0x41, 0x2C, 0x42, 0x04, 0x80, 0x80,
                             0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x34, 0x36, 0x30, 0x03};

} // namespace

// Both packets are whole-byte comparisons, so they cover the framing, the length field, SEQ, the
// command field and the checksum at once.
TEST(PacketCodec, RequestsMatchTheDocumentedStatusCommandPackets)
{
    // The empty status command (74) with SEQ 0x20 as the register's protocol
    // description gives it: checksum 0x01BF (Type2) and 0x0093 (Type1).
    EXPECT_EQ(build(T2, 0x20, 74, {}),
              (Bytes{0x01, 0x30, 0x30, 0x32, 0x3A, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x05, 0x30, 0x31, 0x3B, 0x3F, 0x03}));
    EXPECT_EQ(build(T1, 0x20, 74, {}), (Bytes{0x01, 0x24, 0x20, 0x4A, 0x05, 0x30, 0x30, 0x39, 0x33, 0x03}));
}

// Type2 is SOH, four length characters, SEQ, four command characters, the data, ENQ, four checksum
// characters and ETX: 16 bytes plus the data; the checksum sums the bytes after SOH through ENQ.
TEST(PacketCodec, RequestCarriesDataAndOnlyTheLowCommandByteInType1)
{
    const Bytes data = {'R', 0x09, '1', 0x09};
    const Bytes t2 = build(T2, 0x55, 0x1234, data);
    ASSERT_EQ(t2.size(), 16u + data.size());
    // Each character is 0x30 plus one nibble, so the length 0x2E is written as 0x30 0x30 0x32
    // 0x3E.
    EXPECT_EQ(Bytes(t2.begin() + 1, t2.begin() + 5), (Bytes{'0', '0', '2', '>'})); // 0x2A + 4 = 0x2E
    EXPECT_EQ(t2[5], 0x55);
    EXPECT_EQ(Bytes(t2.begin() + 6, t2.begin() + 10), (Bytes{'1', '2', '3', '4'}));
    EXPECT_EQ(Bytes(t2.begin() + 10, t2.begin() + 14), data);
    EXPECT_EQ(getNibbles(t2.data() + 15),
              '0' + '0' + '2' + '>' + 0x55 + '1' + '2' + '3' + '4' + 'R' + 9 + '1' + 9 + 0x05);

    const Bytes t1 = build(T1, 0x20, 0x1234, data);
    ASSERT_EQ(t1.size(), 10u + data.size());
    // An empty Type1 request carries 0x24 here, and four data bytes add 4; the command byte keeps
    // only 0x34 of 0x1234.
    EXPECT_EQ(t1[1], 0x24 + 4);
    EXPECT_EQ(t1[3], 0x34);
}

// The length field limits the data: Type1 0x24 + 219 = 255 still fits one byte, 220 does not;
// Type2 0x2A + 65493 = 65535 fits four nibbles, 65494 does not; a negative count is refused as
// well.
TEST(PacketCodec, RequestLongerThanTheLengthFieldIsRefused)
{
    struct Case {
        TPacketFormat f;
        int n;
        bool fits;
    } cases[] = {{T1, 219, true}, {T1, 220, false}, {T2, 65493, true}, {T2, 65494, false}, {T2, -1, false}};
    // Refilling out with 0xEE before each case lets an untouched first byte show that a refused
    // request wrote nothing.
    std::vector<quint8> out(kBufferSize, 0xEE), data(65535, 'x');
    for (const Case &c : cases) {
        std::fill(out.begin(), out.end(), 0xEE);
        const int n = buildRequest(c.f, 0x20, 1, data.data(), c.n, out.data());
        if (c.fits) {
            // A packet that fits is exactly data plus header plus footer, no larger than
            // kBufferSize, and ends with ETX.
            EXPECT_EQ(n, c.n + headerSize(c.f) + footerSize()) << c.n;
            EXPECT_LE(n, kBufferSize);
            EXPECT_EQ(out[size_t(n - 1)], fdwire::ETX);
        } else {
            EXPECT_EQ(n, -1) << c.n;
            EXPECT_EQ(out[0], 0xEE) << "nothing written for " << c.n;
        }
    }
}

// putNibbles writes high nibble first, each as 0x30 plus the nibble, so every character falls in
// 0x30-0x3F; 0x01BF gives 0x30 0x31 0x3B 0x3F, the checksum characters of the status packet above.
TEST(PacketCodec, NibbleCharactersRoundTripAndDecodeWithoutRangeCheck)
{
    quint8 buf[4];
    for (quint16 v : {quint16(0), quint16(0x01BF), quint16(0xFFFF), quint16(0x4A), quint16(0xA5C3)}) {
        putNibbles(buf, v);
        for (quint8 b : buf)
            EXPECT_TRUE(b >= 0x30 && b <= 0x3F);
        EXPECT_EQ(getNibbles(buf), v);
    }
    // getNibbles subtracts 0x30 and shifts without checking the range, so '0','0','1','A' give
    // 0x10 + 0x11 = 0x21.
    const quint8 odd[4] = {'0', '0', '1', 'A'}; // 'A' - 0x30 = 0x11 carries into the next nibble
    EXPECT_EQ(getNibbles(odd), 0x10 + 0x11);
}

// next_SeqNumber returns the current number and advances it; Type1 wraps after 0x7F and Type2
// after 0xFF, both back to 0x20, and expectedSeq on the advanced value gives back the number just
// taken, across the wrap too.
TEST(PacketCodec, SequenceNumbersWrapPerFormat)
{
    struct Case {
        TPacketFormat f;
        quint8 start;
        quint8 taken, next, expected;
    } cases[] = {
        {T1, 0x20, 0x20, 0x21, 0x20}, {T1, 0x7E, 0x7E, 0x7F, 0x7E}, {T1, 0x7F, 0x7F, 0x20, 0x7F},
        {T2, 0x7F, 0x7F, 0x80, 0x7F}, {T2, 0xFE, 0xFE, 0xFF, 0xFE}, {T2, 0xFF, 0xFF, 0x20, 0xFF},
    };
    for (const Case &c : cases) {
        quint8 seq = c.start;
        EXPECT_EQ(next_SeqNumber(c.f, seq), c.taken);
        EXPECT_EQ(seq, c.next);
        EXPECT_EQ(expectedSeq(c.f, seq), c.expected) << int(c.start);
    }
}

// One decoder is reset for each answer and writes answer data into the buffer given to reset; the
// 0xEE fill shows which bytes it wrote.
TEST(PacketCodec, DecodesAnswersOfBothFormats)
{
    std::vector<quint8> answer(kBufferSize, 0xEE);
    TAnswerDecoder d;

    d.reset(T2, 0x20, 74, answer.data());
    EXPECT_EQ(feedAll(d, kAnswer74Empty).result, R::Done);
    EXPECT_EQ(d.dataLength(), 0);
    EXPECT_EQ(answer[0], 0xEE) << "an empty answer stores nothing";

    d.reset(T2, 0x21, 107, answer.data());
    const FeedOutcome o = feedAll(d, kAnswer107);
    EXPECT_EQ(o.result, R::Done);
    EXPECT_EQ(o.at, kAnswer107.size() - 1);
    ASSERT_EQ(d.dataLength(), 4);
    EXPECT_EQ(std::string(answer.begin(), answer.begin() + 4), "0\t5\t");
    const quint8 st[8] = {0x80, 0, 0x01, 0, 0, 0, 0, 0x80};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.status(i), st[i]) << i;

    // A Type1 answer has six status bytes, so status(6) reads 0, while status(5) holds the
    // answer's 0x80.
    d.reset(T1, 0x7F, 0x4A, answer.data());
    EXPECT_EQ(feedAll(d, kAnswerT1Empty).result, R::Done);
    EXPECT_EQ(d.dataLength(), 0);
    EXPECT_EQ(d.status(5), 0x80);
    EXPECT_EQ(d.status(6), 0) << "Type1 answers carry six status bytes";

    // 0x015A is accepted against the 0x5A in the answer.
    d.reset(T1, 0x20, 0x015A, answer.data()); // only the low byte is compared in Type1
    EXPECT_EQ(feedAll(d, kAnswerT1Data).result, R::Done);
    EXPECT_EQ(std::string(answer.begin(), answer.begin() + d.dataLength()), "A,B");
}

// Each case changes one byte of kAnswer107; the decoder stops at the first mismatch and reports
// itself finished.
TEST(PacketCodec, DecoderStopsAtTheFirstWrongByte)
{
    struct Case {
        const char *what;
        size_t index; // byte of kAnswer107 to change
        quint8 value;
        R result;
    } cases[] = {
        {"SEQ", 5, 0x22, R::BadSeq},
        {"CMD", 9, 0x3C, R::BadCmd},
        {"EOT", 14, 0x05, R::BadEot},
        {"ENQ", 23, 0x04, R::BadEnq},
        {"checksum", 27, 0x3E, R::BadChecksum},
        {"ETX", 28, 0x04, R::BadEtx},
        // a changed data byte shows up only in the checksum
        {"data", 11, 0x08, R::BadChecksum},
    };
    std::vector<quint8> answer(kBufferSize);
    for (const Case &c : cases) {
        Bytes bytes = kAnswer107;
        bytes[c.index] = c.value;
        TAnswerDecoder d;
        d.reset(T2, 0x21, 107, answer.data());
        const FeedOutcome o = feedAll(d, bytes);
        EXPECT_EQ(o.result, c.result) << c.what;
        // The checksum is judged once its fourth character, index 27, arrives, so a changed data
        // byte is reported there too.
        const size_t expectedAt = c.result == R::BadChecksum ? 27 : c.index;
        EXPECT_EQ(o.at, expectedAt) << c.what;
        EXPECT_TRUE(d.finished()) << c.what;
    }
}

// SYN bytes are answered with Syn and never counted; other bytes before the answer count toward
// kPreambleGarbageLimit, and the byte that reaches it gives TooMuchGarbage.
TEST(PacketCodec, PreambleSkipsSynAndGarbageUpToTheLimit)
{
    std::vector<quint8> answer(kBufferSize);
    TAnswerDecoder d;

    // Any number of SYN bytes are reported and not counted.
    d.reset(T2, 0x20, 74, answer.data());
    for (int i = 0; i < 40000; ++i)
        ASSERT_EQ(d.feed(fdwire::SYN), R::Syn);
    for (int i = 0; i < TAnswerDecoder::kPreambleGarbageLimit - 1; ++i)
        ASSERT_EQ(d.feed(0x7E), R::More);
    EXPECT_EQ(feedAll(d, kAnswer74Empty).result, R::Done) << "27999 stray bytes are still tolerated";

    d.reset(T2, 0x20, 74, answer.data());
    R r = R::More;
    int fed = 0;
    // The cap keeps the loop finite even if the decoder never gave up.
    while (r == R::More && fed < 100000) {
        r = d.feed(0x00);
        ++fed;
    }
    EXPECT_EQ(r, R::TooMuchGarbage);
    EXPECT_EQ(fed, TAnswerDecoder::kPreambleGarbageLimit);

    d.reset(T2, 0x20, 74, answer.data());
    EXPECT_EQ(d.feed(fdwire::SYN), R::Syn);
    // NAK in the preamble ends the exchange with Nak, right after a SYN.
    EXPECT_EQ(d.feed(fdwire::NAK), R::Nak);
    EXPECT_TRUE(d.finished());
}

// section() is read before each byte, so it names the part that byte belongs to: 10 header bytes,
// 4 data bytes and 15 footer bytes (EOT, 8 status bytes, ENQ, 4 checksum characters, ETX), 29 in
// all.
TEST(PacketCodec, SectionsFollowTheAnswerLayout)
{
    std::vector<quint8> answer(kBufferSize);
    TAnswerDecoder d;
    d.reset(T2, 0x21, 107, answer.data());
    std::string sections;
    for (quint8 b : kAnswer107) {
        const auto s = d.section();
        sections += s == TAnswerDecoder::Section::Header ? 'H' : s == TAnswerDecoder::Section::Data ? 'D' : 'F';
        d.feed(b);
    }
    EXPECT_EQ(sections, std::string(10, 'H') + std::string(4, 'D') + std::string(15, 'F'));
}

// Both LEN values are one below what an empty answer carries, so the data length, LEN minus that
// offset, is -1 and wraps to 255 in Type1's 8-bit field and to 65535 in Type2's 16-bit field.
TEST(PacketCodec, LengthBelowTheOffsetWrapsInItsFieldWidth)
{
    // A LEN smaller than the answer offset gives a huge n (8 or 16 bits), which
    // still fits the answer buffer.
    std::vector<quint8> answer(kBufferSize);
    TAnswerDecoder d;
    d.reset(T1, 0x20, 1, answer.data());
    d.feed(fdwire::SOH);
    d.feed(0x2A);
    EXPECT_EQ(d.dataLength(), 255);
    d.reset(T2, 0x20, 1, answer.data());
    for (quint8 b : {quint8(fdwire::SOH), quint8('0'), quint8('0'), quint8('3'), quint8('2')})
        d.feed(b);
    EXPECT_EQ(d.dataLength(), 65535);
}
