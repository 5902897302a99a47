/*
 * Frames the packets exchanged with the PC in two formats: Type1 sends length and command as
 * single bytes, Type2 as four nibble characters each. TSimRequestParser is a state machine fed one
 * byte at a time. It sums the bytes from length through ENQ and checks that sum against the
 * four-character checksum before ETX completes a request. buildAnswer and buildRequest write the
 * same layout, with answers adding EOT and the status bytes after the data.
 */
#include "qnsim/SimFraming.h"

namespace qnsim {

// For example, 0x1A2F becomes the bytes 0x31 0x3A 0x32 0x3F.
void appendNibbles(QByteArray &out, quint16 value)
{
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(char(0x30 + ((value >> shift) & 0x0F)));
}

// Reads exactly four characters; value is left untouched on failure.
bool decodeNibbles(const char *four, quint16 &value)
{
    quint16 v = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(four[i]);
        if (c < 0x30 || c > 0x3F)
            return false;
        v = quint16(v * 16 + (c - 0x30));
    }
    value = v;
    return true;
}

// Bytes count as unsigned, and the sum wraps at 65536.
quint16 byteSum(const QByteArray &bytes, int from, int to)
{
    quint16 sum = 0;
    for (int i = from; i < to; ++i)
        sum = quint16(sum + static_cast<unsigned char>(bytes[i]));
    return sum;
}

// fRequest and fError are kept, so they stay readable after a packet ends or fails.
void TSimRequestParser::reset()
{
    fState = State::WaitSoh;
    fField.clear();
    fSum = 0;
    fDataLeft = 0;
}

// Because of the reset, the parser waits for the next SOH after a BadPacket.
TSimRequestParser::Event TSimRequestParser::fail(const QString &why)
{
    fError = why;
    reset();
    return Event::BadPacket;
}

TSimRequestParser::Event TSimRequestParser::feed(quint8 byte)
{
    const bool wide = fProtocol == Protocol::Type2;
    const char c = char(byte);
    // SOH, the checksum characters and ETX are left out of the sum.
    if (fState != State::WaitSoh && fState != State::Bcc && fState != State::Etx)
        fSum = quint16(fSum + byte);

    switch (fState) {
    case State::WaitSoh:
        // Only in this state does SOH start a packet; inside a packet it is ordinary content.
        if (c == ctl::SOH) {
            reset();
            fRequest = TSimRequest();
            fState = State::Len;
        }
        return Event::None;

    case State::Len: {
        fField.append(c);
        if (wide && fField.size() < 4)
            return Event::None;
        quint16 len = byte;
        if (wide && !decodeNibbles(fField.constData(), len))
            return fail(QStringLiteral("length field is not in nibble characters"));
        // The base is the length value of an empty request, so a Type1 length byte 0x27 announces
        // 3 data bytes.
        const int base = wide ? 0x2A : 0x24;
        if (len < base)
            return fail(QStringLiteral("length 0x%1 is below the empty packet's").arg(len, 0, 16));
        fDataLeft = len - base;
        fField.clear();
        fState = State::Seq;
        return Event::None;
    }

    case State::Seq:
        fRequest.seq = byte;
        fState = State::Cmd;
        return Event::None;

    case State::Cmd: {
        fField.append(c);
        if (wide && fField.size() < 4)
            return Event::None;
        quint16 cmd = byte;
        if (wide && !decodeNibbles(fField.constData(), cmd))
            return fail(QStringLiteral("command field is not in nibble characters"));
        fRequest.command = cmd;
        fField.clear();
        // With no data, the Data state is skipped.
        fState = fDataLeft > 0 ? State::Data : State::Enq;
        return Event::None;
    }

    case State::Data:
        fRequest.data.append(c);
        if (--fDataLeft == 0)
            fState = State::Enq;
        return Event::None;

    case State::Enq:
        if (c != ctl::ENQ)
            return fail(QStringLiteral("ENQ expected after the data, got 0x%1").arg(byte, 2, 16, QChar('0')));
        fState = State::Bcc;
        return Event::None;

    case State::Bcc: {
        fField.append(c);
        if (fField.size() < 4)
            return Event::None;
        quint16 bcc = 0;
        if (!decodeNibbles(fField.constData(), bcc))
            return fail(QStringLiteral("checksum is not in nibble characters"));
        if (bcc != fSum)
            return fail(QStringLiteral("checksum 0x%1 does not match the computed 0x%2")
                            .arg(bcc, 4, 16, QChar('0'))
                            .arg(fSum, 4, 16, QChar('0')));
        fField.clear();
        fState = State::Etx;
        return Event::None;
    }

    case State::Etx:
        if (c != ctl::ETX)
            return fail(QStringLiteral("ETX expected at the end, got 0x%1").arg(byte, 2, 16, QChar('0')));
        reset();
        return Event::Request;
    }
    return Event::None;
}

// Data is cut to maxAnswerData so the length fits. The answer's length base exceeds the request's
// by the EOT and status bytes: 0x2B - 0x24 = 7 = 1 + 6 in Type1, and 0x33 - 0x2A = 9 = 1 + 8 in
// Type2.
QByteArray buildAnswer(Protocol protocol, quint8 seq, quint16 command, const QByteArray &data,
                       const StatusBytes &status, const TAnswerOptions &options)
{
    const bool wide = protocol == Protocol::Type2;
    const QByteArray body = data.left(maxAnswerData(protocol));
    QByteArray out;
    // 25 is the fixed overhead of a Type2 answer, which is larger than Type1's.
    out.reserve(body.size() + 25);
    out.append(ctl::SOH);
    if (wide)
        appendNibbles(out, quint16(0x33 + body.size()));
    else
        out.append(char(0x2B + body.size()));
    out.append(char(seq));
    if (wide)
        appendNibbles(out, command);
    else
        out.append(char(command & 0xFF));
    out.append(body);
    out.append(ctl::EOT);
    for (int i = 0; i < statusByteCount(protocol); ++i)
        out.append(char(status[size_t(i)]));
    out.append(ctl::ENQ);
    // The sum runs from after SOH through ENQ, the same range the parser checks; corruptChecksum
    // makes it off by exactly one.
    quint16 sum = byteSum(out, 1, out.size());
    if (options.corruptChecksum)
        sum = quint16(sum + 1);
    appendNibbles(out, sum);
    out.append(ctl::ETX);
    return out;
}

// Type1 keeps only the low byte of the command.
QByteArray buildRequest(Protocol protocol, quint8 seq, quint16 command, const QByteArray &data)
{
    const bool wide = protocol == Protocol::Type2;
    QByteArray out;
    out.append(ctl::SOH);
    if (wide)
        appendNibbles(out, quint16(0x2A + data.size()));
    else
        out.append(char(0x24 + data.size()));
    out.append(char(seq));
    if (wide)
        appendNibbles(out, command);
    else
        out.append(char(command & 0xFF));
    out.append(data);
    out.append(ctl::ENQ);
    appendNibbles(out, byteSum(out, 1, out.size()));
    out.append(ctl::ETX);
    return out;
}

} // namespace qnsim
