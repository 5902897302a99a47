// The engine's answer decoder on any byte stream, in both packet formats.
//
// Input: byte 0 picks the format (bit 0) and the mode (bit 1), bytes 1-3 are
// the expected SEQ and the command, the rest is the line.
//   stream mode: the rest is fed to the decoder a byte at a time, as the
//     engine does, and the outcome must equal that of a whole-packet reading
//     of the same bytes written from the framing rules (one piece);
//   packet mode: the rest is the data of an answer that the virtual register's
//     own framing builds; the decoder must give back that data and status.
#include "FuzzCheck.h"

#include "fd/TPacketCodec.h"
#include "qnsim/SimFraming.h"

#include <QByteArray>

#include <array>
#include <vector>

using fdpacket::TAnswerDecoder;
using R = TAnswerDecoder::Result;

namespace {

struct Outcome {
    R result = R::More; // More: the stream ended before the answer did
    int consumed = 0;   // bytes read up to and including the deciding one
    int syn = 0;
    int sohAt = -1;
    QByteArray data;
    std::array<quint8, 8> status{};

    bool operator==(const Outcome &) const = default;
};

QString describe(const Outcome &o)
{
    return QStringLiteral("result %1 consumed %2 syn %3 soh %4 data %5 status %6")
        .arg(int(o.result))
        .arg(o.consumed)
        .arg(o.syn)
        .arg(o.sohAt)
        .arg(qnfuzz::show(o.data))
        .arg(qnfuzz::show(QByteArray(reinterpret_cast<const char *>(o.status.data()), 8)));
}

// The engine's way: one byte after the other until the decoder decides.
Outcome incremental(TPacketFormat f, quint8 seq, quint16 cmd, const QByteArray &line)
{
    std::vector<quint8> buffer(fdpacket::kBufferSize, 0xEE);
    TAnswerDecoder d;
    d.reset(f, seq, cmd, buffer.data());
    Outcome o;
    for (int i = 0; i < line.size(); ++i) {
        if (d.waitingForPreamble() && quint8(line[i]) == 0x01)
            o.sohAt = i;
        const R r = d.feed(quint8(line[i]));
        o.consumed = i + 1;
        if (r == R::Syn) {
            ++o.syn;
            continue;
        }
        if (r == R::More)
            continue;
        o.result = r;
        break;
    }
    FUZZ_CHECK(d.dataReceived() >= 0 && d.dataReceived() <= fdpacket::kBufferSize);
    o.data = QByteArray(reinterpret_cast<const char *>(buffer.data()), d.dataReceived());
    for (int i = 0; i < 8; ++i)
        o.status[size_t(i)] = d.status(i);
    if (o.result == R::More)
        o.consumed = int(line.size());
    return o;
}

// Reads a field of four nibble characters the lenient way the register's
// answers are read: each character minus 0x30 in 8 bits, summed in 16 bits.
quint16 nibbles(const QByteArray &b, int at)
{
    quint16 v = 0;
    for (int i = 0; i < 4; ++i)
        v = quint16(v * 16 + quint8(quint8(b[at + i]) - 0x30));
    return v;
}

// The same answer read with the whole packet in hand.
Outcome whole(TPacketFormat f, quint8 seq, quint16 cmd, const QByteArray &line)
{
    const bool wide = f == TPacketFormat::protocol_Type2;
    Outcome o;
    int garbage = 0;
    int p = 0;
    for (; p < line.size(); ++p) {
        const quint8 b = quint8(line[p]);
        if (b == 0x01)
            break;
        if (b == 0x16) {
            ++o.syn;
            continue;
        }
        if (b == 0x15) {
            o.result = R::Nak;
            o.consumed = p + 1;
            return o;
        }
        if (++garbage >= TAnswerDecoder::kPreambleGarbageLimit) {
            o.result = R::TooMuchGarbage;
            o.consumed = p + 1;
            return o;
        }
    }
    o.consumed = int(line.size());
    if (p == line.size())
        return o;
    o.sohAt = p;
    const int lenField = wide ? 4 : 1;
    const int cmdField = wide ? 4 : 1;
    const int statusCount = fdpacket::statusByteCount(f);
    auto have = [&](int n) { return p + n <= line.size(); };
    auto stop = [&](R r, int at, int dataBytes) {
        o.result = r;
        o.consumed = at + 1;
        o.data = line.mid(p + 1 + lenField + 1 + cmdField, dataBytes);
        return o;
    };
    // Whatever arrived of the data and status when the stream ends early.
    auto partial = [&]() {
        o.consumed = int(line.size());
        return o;
    };

    const int lenAt = p + 1;
    if (!have(1 + lenField))
        return partial();
    const int n = wide ? quint16(nibbles(line, lenAt) - 0x33) : quint8(quint8(line[lenAt]) - 0x2B);
    const int seqAt = lenAt + lenField;
    if (!have(1 + lenField + 1))
        return partial();
    if (quint8(line[seqAt]) != seq)
        return stop(R::BadSeq, seqAt, 0);
    const int cmdAt = seqAt + 1;
    if (!have(1 + lenField + 1 + cmdField))
        return partial();
    const quint16 gotCmd = wide ? nibbles(line, cmdAt) : quint8(line[cmdAt]);
    const quint16 wantCmd = wide ? cmd : quint16(cmd & 0xFF);
    if (gotCmd != wantCmd)
        return stop(R::BadCmd, cmdAt + cmdField - 1, 0);
    const int dataAt = cmdAt + cmdField;
    const int available = int(qMin<qsizetype>(n, line.size() - dataAt));
    o.data = line.mid(dataAt, available);
    if (available < n)
        return partial();
    const int eotAt = dataAt + n;
    if (eotAt >= line.size())
        return partial();
    if (quint8(line[eotAt]) != 0x04)
        return stop(R::BadEot, eotAt, n);
    for (int i = 0; i < statusCount && eotAt + 1 + i < line.size(); ++i)
        o.status[size_t(i)] = quint8(line[eotAt + 1 + i]);
    const int enqAt = eotAt + 1 + statusCount;
    if (enqAt >= line.size())
        return partial();
    if (quint8(line[enqAt]) != 0x05)
        return stop(R::BadEnq, enqAt, n);
    const int bccAt = enqAt + 1;
    if (bccAt + 4 > line.size())
        return partial();
    quint16 sum = 0;
    for (int i = p + 1; i <= enqAt; ++i)
        sum = quint16(sum + quint8(line[i]));
    if (nibbles(line, bccAt) != sum)
        return stop(R::BadChecksum, bccAt + 3, n);
    const int etxAt = bccAt + 4;
    if (etxAt >= line.size())
        return partial();
    return stop(quint8(line[etxAt]) == 0x03 ? R::Done : R::BadEtx, etxAt, n);
}

bool canonicalNibbles(const QByteArray &b, int at)
{
    for (int i = 0; i < 4; ++i)
        if (quint8(b[at + i]) < 0x30 || quint8(b[at + i]) > 0x3F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    if (size < 4)
        return 0;
    const TPacketFormat f = (bytes[0] & 1) ? TPacketFormat::protocol_Type1 : TPacketFormat::protocol_Type2;
    const qnsim::Protocol p = f == TPacketFormat::protocol_Type1 ? qnsim::Protocol::Type1 : qnsim::Protocol::Type2;
    const bool packetMode = bytes[0] & 2;
    const quint8 seq = bytes[1];
    const quint16 cmd = quint16(bytes[2] << 8 | bytes[3]);
    const QByteArray rest(reinterpret_cast<const char *>(bytes + 4), qsizetype(size - 4));
    const bool wide = f == TPacketFormat::protocol_Type2;

    if (!packetMode) {
        const Outcome a = incremental(f, seq, cmd, rest);
        const Outcome b = whole(f, seq, cmd, rest);
        FUZZ_CHECK_MSG(a == b, QStringLiteral("byte at a time: %1\none piece: %2").arg(describe(a), describe(b)));
        if (a.result == R::Done) {
            // A well-formed answer is exactly what the register's framing builds.
            const int lenField = wide ? 4 : 1;
            const QByteArray packet = rest.mid(a.sohAt, a.consumed - a.sohAt);
            const bool canonical = (!wide || (canonicalNibbles(packet, 1) && canonicalNibbles(packet, 2 + lenField)));
            if (canonical && a.data.size() <= qnsim::maxAnswerData(p) &&
                canonicalNibbles(packet, int(packet.size()) - 5)) {
                qnsim::StatusBytes st{};
                std::copy(a.status.begin(), a.status.end(), st.begin());
                const QByteArray rebuilt = qnsim::buildAnswer(p, seq, cmd, a.data, st);
                FUZZ_CHECK_MSG(rebuilt == packet,
                               QStringLiteral("read %1\nbuilt %2").arg(qnfuzz::show(packet), qnfuzz::show(rebuilt)));
            }
        }
        return 0;
    }

    qnsim::StatusBytes status{};
    const int statusCount = fdpacket::statusByteCount(f);
    for (int i = 0; i < statusCount && i < rest.size(); ++i)
        status[size_t(i)] = quint8(rest[i]);
    const QByteArray data = rest.mid(statusCount).left(qnsim::maxAnswerData(p));
    // A few SYN bytes first, as a busy register sends them.
    const QByteArray line = QByteArray(seq & 7, char(0x16)) + qnsim::buildAnswer(p, seq, cmd, data, status);
    const Outcome a = incremental(f, seq, cmd, line);
    FUZZ_CHECK_MSG(a.result == R::Done && a.consumed == line.size(), describe(a));
    FUZZ_CHECK(a.syn == (seq & 7));
    FUZZ_CHECK_MSG(a.data == data, describe(a));
    for (int i = 0; i < 8; ++i)
        FUZZ_CHECK(a.status[size_t(i)] == (i < statusCount ? status[size_t(i)] : 0));
    return 0;
}
