/*
 * Builds request packets for the two wire formats and decodes answers with a state machine that
 * takes one byte at a time. A caller takes a number from next_SeqNumber and passes it to
 * buildRequest. It then resets a TAnswerDecoder with expectedSeq of the advanced counter and the
 * same command, and feeds it received bytes until a result other than More or Syn comes back. The
 * decoder adds each byte from LEN up to ENQ into its own checksum as the bytes arrive. It stores
 * only the data bytes, in the caller's buffer.
 */
#include "fd/TPacketCodec.h"

#include <cstring>

namespace fdpacket {

using fdwire::ENQ;
using fdwire::EOT;
using fdwire::ETX;
using fdwire::NAK;
using fdwire::SOH;
using fdwire::SYN;

void putNibbles(quint8 *dst, quint16 v)
{
    // Each nibble 0..15 becomes 0x30..0x3F, so 0x1A2F is written as the bytes 0x31, 0x3A, 0x32,
    // 0x3F.
    dst[0] = quint8(0x30 + ((v >> 12) & 0x0F));
    dst[1] = quint8(0x30 + ((v >> 8) & 0x0F));
    dst[2] = quint8(0x30 + ((v >> 4) & 0x0F));
    dst[3] = quint8(0x30 + (v & 0x0F));
}

quint16 getNibbles(const quint8 *src)
{
    quint16 v = 0;
    for (int i = 0; i < 4; ++i)
        v = quint16(v * 16 + quint8(src[i] - 0x30));
    return v;
}

quint8 next_SeqNumber(TPacketFormat f, quint8 &seq)
{
    const quint8 current = seq;
    if (f == TPacketFormat::protocol_Type2) {
        // Testing for 0xFF keeps the quint8 counter from wrapping to 0; after 0xFF it starts again
        // at 0x20.
        seq = current == 0xFF ? 0x20 : quint8(current + 1);
    } else {
        const int next = current + 1;
        // The sum is taken in int so that 0x7F + 1 is seen as 0x80 and starts the range again at
        // 0x20.
        seq = next > 0x7F ? 0x20 : quint8(next);
    }
    return current;
}

quint8 expectedSeq(TPacketFormat f, quint8 seqAfterBuild)
{
    // Undoes one advance of next_SeqNumber. If that advance wrapped, the counter is 0x20, prev is
    // 0x1F, and the request carried the top of the range: for Type1, a request built with 0x7F
    // leaves 0x20 and the answer must carry 0x7F.
    const int prev = int(seqAfterBuild) - 1;
    if (prev < 0x20)
        return f == TPacketFormat::protocol_Type1 ? 0x7F : 0xFF;
    return quint8(prev);
}

int buildRequest(TPacketFormat f, quint8 seq, quint16 command, const quint8 *data, int length, quint8 *out)
{
    // The check comes before anything is written, so out is left untouched when -1 is returned.
    if (length < 0 || length > maxRequestData(f))
        return -1;
    int p = 0;
    out[p++] = SOH;
    if (f == TPacketFormat::protocol_Type1) {
        // LEN counts the fixed part plus the data: three data bytes give 0x27 in Type1.
        out[p++] = quint8(0x24 + length);
        out[p++] = seq;
        out[p++] = quint8(command & 0xFF);
    } else {
        putNibbles(out + p, quint16(0x2A + length));
        p += 4;
        out[p++] = seq;
        putNibbles(out + p, command);
        p += 4;
    }
    // data is read only for a nonzero length, so it may be null for an empty request.
    if (length > 0)
        std::memcpy(out + p, data, size_t(length));
    p += length;
    out[p++] = ENQ;
    quint16 bcc = 0;
    // Starting at 1 skips SOH, and p now points just past ENQ, so the sum covers LEN through ENQ.
    // An empty Type1 request is 10 bytes: 4 of header and 6 of footer.
    for (int i = 1; i < p; ++i)
        bcc = quint16(bcc + out[i]);
    putNibbles(out + p, bcc);
    p += 4;
    out[p++] = ETX;
    return p;
}

void TAnswerDecoder::reset(TPacketFormat f, quint8 expectedSeq, quint16 command, quint8 *answer)
{
    fFormat = f;
    fState = State::Preamble;
    fExpectedSeq = expectedSeq;
    // The Type1 CMD field carries only the low byte, as buildRequest writes it, so feed compares
    // against the low byte.
    fCommand = f == TPacketFormat::protocol_Type1 ? quint16(command & 0xFF) : command;
    fAnswer = answer;
    fBcc = 0;
    fRxBcc = 0;
    fGarbage = 0;
    fFieldPos = 0;
    fFieldValue = 0;
    fDataLength = 0;
    fDataPos = 0;
    // Status bytes that the format does not send stay 0 for every answer.
    std::memset(fStatus, 0, sizeof fStatus);
}

TAnswerDecoder::Section TAnswerDecoder::section() const
{
    switch (fState) {
    case State::Preamble:
    case State::Len:
    case State::Seq:
    case State::Cmd:
        return Section::Header;
    case State::Data:
        return Section::Data;
    default:
        // EOT, status, ENQ, BCC, ETX and the finished state all count as footer.
        return Section::Footer;
    }
}

TAnswerDecoder::Result TAnswerDecoder::fail(Result r)
{
    // Once the state is Finished, feed returns Done for every further byte without changing
    // anything, so a single failure ends the answer.
    fState = State::Finished;
    return r;
}

void TAnswerDecoder::enterData()
{
    fFieldPos = 0;
    // The Data state stores a byte before comparing counts, so a zero length must skip that state
    // or the count would never match.
    fState = fDataLength > 0 ? State::Data : State::Eot;
}

TAnswerDecoder::Result TAnswerDecoder::feed(quint8 b)
{
    const bool wide = fFormat == TPacketFormat::protocol_Type2;
    switch (fState) {
    case State::Preamble:
        if (b == SOH) {
            fState = State::Len;
            fFieldPos = 0;
            fFieldValue = 0;
            return Result::More;
        }
        if (b == SYN)
            return Result::Syn;
        if (b == NAK)
            return fail(Result::Nak);
        // Only bytes other than SOH, SYN and NAK count here; a SYN neither counts nor clears the
        // count.
        if (++fGarbage >= kPreambleGarbageLimit)
            return fail(Result::TooMuchGarbage);
        return Result::More;

    case State::Len:
        fBcc = quint16(fBcc + b);
        if (!wide) {
            // An answer's LEN also covers EOT and the status bytes: 0x2B = 0x24 + 1 + 6. So LEN
            // 0x2E means 3 data bytes. The result is computed in 8 bits.
            fDataLength = quint8(b - 0x2B);
            fState = State::Seq;
            return Result::More;
        }
        fFieldValue = quint16(fFieldValue * 16 + quint8(b - 0x30));
        if (++fFieldPos == 4) {
            // The same rule applies for Type2: 0x33 = 0x2A + 1 + 8 status bytes.
            fDataLength = quint16(fFieldValue - 0x33);
            fState = State::Seq;
        }
        return Result::More;

    case State::Seq:
        fBcc = quint16(fBcc + b);
        if (b != fExpectedSeq)
            return fail(Result::BadSeq);
        fState = State::Cmd;
        fFieldPos = 0;
        fFieldValue = 0;
        return Result::More;

    case State::Cmd:
        fBcc = quint16(fBcc + b);
        if (!wide) {
            if (b != fCommand)
                return fail(Result::BadCmd);
            enterData();
            return Result::More;
        }
        fFieldValue = quint16(fFieldValue * 16 + quint8(b - 0x30));
        if (++fFieldPos == 4) {
            if (fFieldValue != fCommand)
                return fail(Result::BadCmd);
            enterData();
        }
        return Result::More;

    case State::Data:
        fBcc = quint16(fBcc + b);
        // dataReceived reports fDataPos, so a traffic log can see a partly received data block.
        fAnswer[fDataPos++] = b;
        if (fDataPos == fDataLength)
            fState = State::Eot;
        return Result::More;

    case State::Eot:
        fBcc = quint16(fBcc + b);
        if (b != EOT)
            return fail(Result::BadEot);
        fState = State::Status;
        fFieldPos = 0;
        return Result::More;

    case State::Status:
        fBcc = quint16(fBcc + b);
        // fFieldPos was reset on EOT; statusByteCount decides whether 6 or 8 bytes are read.
        fStatus[fFieldPos++] = b;
        if (fFieldPos == statusByteCount(fFormat))
            fState = State::Enq;
        return Result::More;

    case State::Enq:
        fBcc = quint16(fBcc + b);
        if (b != ENQ)
            return fail(Result::BadEnq);
        fState = State::Bcc;
        fFieldPos = 0;
        fRxBcc = 0;
        return Result::More;

    case State::Bcc:
        // The BCC characters are not added to fBcc, and the comparison waits until all four have
        // been read.
        fRxBcc = quint16(fRxBcc * 16 + quint8(b - 0x30));
        if (++fFieldPos == 4) {
            if (fRxBcc != fBcc)
                return fail(Result::BadChecksum);
            fState = State::Etx;
        }
        return Result::More;

    case State::Etx:
        // Any byte here ends the answer; anything other than ETX gives BadEtx.
        fState = State::Finished;
        return b == ETX ? Result::Done : Result::BadEtx;

    case State::Finished:
        break;
    }
    return Result::Done;
}

} // namespace fdpacket
