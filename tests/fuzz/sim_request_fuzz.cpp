// The virtual register's request reader on any byte stream, in both packet
// formats, and its answers to what it reads.
//
// Input: byte 0 picks the format (bit 0) and the mode (bit 1); the rest is the
// line in stream mode, or seq, two command bytes and data in packet mode.
//   stream mode: every request read must be exactly the packet the engine and
//     the register's framing build for it (the reader neither loses nor
//     invents bytes), a bad packet leaves the reader waiting for the next SOH,
//     and the register's answer to the request is one the engine decodes;
//   packet mode: the engine builds a request, the register must read it back.
#include "FuzzCheck.h"

#include "fd/TPacketCodec.h"
#include "qnsim/SimDevice.h"
#include "qnsim/SimFraming.h"

#include <vector>

using qnsim::Protocol;
using qnsim::TSimRequestParser;

namespace {

QByteArray engineRequest(TPacketFormat f, quint8 seq, quint16 cmd, const QByteArray &data)
{
    std::vector<quint8> out(fdpacket::kBufferSize);
    const int n = fdpacket::buildRequest(f, seq, cmd, reinterpret_cast<const quint8 *>(data.constData()),
                                         int(data.size()), out.data());
    FUZZ_CHECK(n > 0);
    return QByteArray(reinterpret_cast<const char *>(out.data()), n);
}

// The engine reads the register's answer to request r.
void checkAnswer(Protocol p, TPacketFormat f, const qnsim::TSimRequest &r)
{
    qnsim::TSimDevice device(p);
    const qnsim::TSimAnswer answer = device.execute(r.command, r.data);
    const QByteArray packet = qnsim::buildAnswer(p, r.seq, r.command, answer.data, answer.status);
    std::vector<quint8> buffer(fdpacket::kBufferSize);
    fdpacket::TAnswerDecoder d;
    d.reset(f, r.seq, r.command, buffer.data());
    fdpacket::TAnswerDecoder::Result res = fdpacket::TAnswerDecoder::Result::More;
    for (char c : packet)
        res = d.feed(quint8(c));
    FUZZ_CHECK_MSG(res == fdpacket::TAnswerDecoder::Result::Done, qnfuzz::show(packet));
    const QByteArray got(reinterpret_cast<const char *>(buffer.data()), d.dataReceived());
    FUZZ_CHECK(got == answer.data.left(qnsim::maxAnswerData(p)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const Protocol p = (bytes[0] & 1) ? Protocol::Type1 : Protocol::Type2;
    const TPacketFormat f = p == Protocol::Type1 ? TPacketFormat::protocol_Type1 : TPacketFormat::protocol_Type2;
    const QByteArray rest(reinterpret_cast<const char *>(bytes + 1), qsizetype(size - 1));
    TSimRequestParser parser(p);

    if (bytes[0] & 2) {
        if (rest.size() < 3)
            return 0;
        const quint8 seq = quint8(rest[0]);
        const quint16 cmd = p == Protocol::Type1 ? quint8(rest[2]) : quint16(quint8(rest[1]) << 8 | quint8(rest[2]));
        const QByteArray data = rest.mid(3).left(fdpacket::maxRequestData(f));
        const QByteArray packet = engineRequest(f, seq, cmd, data);
        for (qsizetype i = 0; i < packet.size(); ++i) {
            const auto e = parser.feed(quint8(packet[i]));
            const bool last = i == packet.size() - 1;
            FUZZ_CHECK_MSG(e == (last ? TSimRequestParser::Event::Request : TSimRequestParser::Event::None),
                           parser.lastError());
        }
        FUZZ_CHECK(parser.request().seq == seq && parser.request().command == cmd && parser.request().data == data);
        return 0;
    }

    int requests = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const quint8 b = quint8(rest[i]);
        if (parser.idle() && b == 0x01)
            start = i;
        const auto e = parser.feed(b);
        if (e == TSimRequestParser::Event::BadPacket) {
            FUZZ_CHECK(parser.idle());
            FUZZ_CHECK(!parser.lastError().isEmpty());
        }
        if (e != TSimRequestParser::Event::Request)
            continue;
        FUZZ_CHECK(parser.idle());
        const qnsim::TSimRequest &r = parser.request();
        const QByteArray read = rest.mid(start, i + 1 - start);
        FUZZ_CHECK_MSG(qnsim::buildRequest(p, r.seq, r.command, r.data) == read, qnfuzz::show(read));
        FUZZ_CHECK_MSG(engineRequest(f, r.seq, r.command, r.data) == read, qnfuzz::show(read));
        // The register answers the first few; the rest only need reading.
        if (++requests <= 4)
            checkAnswer(p, f, r);
    }
    return 0;
}
