// Wire packets of the register: building requests and decoding answers.
//
// Both formats frame a command as SOH, LEN, SEQ, CMD, DATA, ENQ, BCC, ETX.
// protocol_Type1 uses one-byte LEN and CMD fields, protocol_Type2 writes both
// as four "nibble characters" (0x30 + nibble, most significant first).
// The checksum is the 16-bit sum of every byte after SOH up to ENQ inclusive.
#pragma once

#include "fd/FDCommon.h"

#include <QtGlobal>

namespace fdpacket {

// Size of the request and answer buffers of the device component.
constexpr int kBufferSize = 65536;

// Largest data block a request can carry: LEN (0x24 + n, resp. 0x2A + n) must fit its field.
constexpr int maxRequestData(TPacketFormat f)
{
    return f == TPacketFormat::protocol_Type1 ? 0xFF - 0x24 : 0xFFFF - 0x2A;
}

// Bytes a request adds around its data (header and footer).
constexpr int headerSize(TPacketFormat f)
{
    return f == TPacketFormat::protocol_Type1 ? 4 : 10;
}
constexpr int footerSize()
{
    return 6;
} // ENQ, four BCC characters, ETX

// Number of status bytes an answer carries.
constexpr int statusByteCount(TPacketFormat f)
{
    return f == TPacketFormat::protocol_Type1 ? 6 : 8;
}

// Writes v as four nibble characters into dst.
void putNibbles(quint8 *dst, quint16 v);
// Reads four nibble characters; each byte minus 0x30 in 8 bits, no range check.
quint16 getNibbles(const quint8 *src);

// Returns the sequence number for the packet being built and advances seq:
// protocol_Type2 runs 0x20..0xFF, protocol_Type1 0x20..0x7F.
quint8 next_SeqNumber(TPacketFormat f, quint8 &seq);
// The sequence number an answer must carry, given the counter after building the request.
quint8 expectedSeq(TPacketFormat f, quint8 seqAfterBuild);

// Builds a request into out (kBufferSize bytes). Returns the packet length, or -1 when
// the data does not fit the length field (nothing is written then).
int buildRequest(TPacketFormat f, quint8 seq, quint16 command, const quint8 *data, int length, quint8 *out);

// Decodes one answer, fed one byte at a time. It also does the wait for the
// preamble: SYN bytes are reported and skipped, a NAK ends the attempt, and
// 28000 other bytes before SOH end it as well.
class TAnswerDecoder {
public:
    enum class Section : quint8 { Header, Data, Footer };
    enum class Result : quint8 {
        More,           // byte consumed, the answer goes on
        Syn,            // SYN while waiting for SOH: keep waiting
        Done,           // ETX read, the answer is complete and checked
        Nak,            // NAK instead of SOH
        TooMuchGarbage, // 28000 bytes other than SOH, SYN and NAK before SOH
        BadSeq,
        BadCmd,
        BadEot,
        BadEnq,
        BadChecksum,
        BadEtx
    };
    static constexpr int kPreambleGarbageLimit = 28000;

    // Starts a new answer; the data bytes go to answer (kBufferSize bytes).
    void reset(TPacketFormat f, quint8 expectedSeq, quint16 command, quint8 *answer);
    Result feed(quint8 b);

    // Section of the packet the next byte belongs to (for the traffic log).
    Section section() const;
    bool waitingForPreamble() const { return fState == State::Preamble; }
    bool finished() const { return fState == State::Finished; }

    int dataLength() const { return fDataLength; }    // n of the answer's LEN
    int dataReceived() const { return fDataPos; }     // data bytes stored so far
    quint8 status(int i) const { return fStatus[i]; } // 0..7; bytes not sent stay 0
    quint16 calculatedBcc() const { return fBcc; }
    quint16 receivedBcc() const { return fRxBcc; }

private:
    enum class State : quint8 { Preamble, Len, Seq, Cmd, Data, Eot, Status, Enq, Bcc, Etx, Finished };
    Result fail(Result r);
    void enterData();

    TPacketFormat fFormat = TPacketFormat::protocol_Type2;
    State fState = State::Finished;
    quint8 fExpectedSeq = 0;
    quint16 fCommand = 0;
    quint8 *fAnswer = nullptr;
    quint16 fBcc = 0;
    quint16 fRxBcc = 0;
    quint16 fGarbage = 0;
    int fFieldPos = 0; // position inside a multi-byte field
    quint16 fFieldValue = 0;
    int fDataLength = 0;
    int fDataPos = 0;
    quint8 fStatus[8] = {};
};

} // namespace fdpacket
