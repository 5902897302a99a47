// Packet framing on the register's side of the line: reading requests and
// building answers in both packet formats.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace qnsim {

enum class Protocol { Type1 = 1, Type2 = 2 };

namespace ctl {
constexpr char SOH = 0x01;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ENQ = 0x05;
constexpr char NAK = 0x15;
constexpr char SYN = 0x16;
} // namespace ctl

using StatusBytes = std::array<quint8, 8>;

// Number of status bytes the register sends in the given format.
inline int statusByteCount(Protocol p)
{
    return p == Protocol::Type1 ? 6 : 8;
}

// Largest data field of an answer: the length byte (Type1) or word (Type2) must hold it.
inline int maxAnswerData(Protocol p)
{
    return p == Protocol::Type1 ? 0xFF - 0x2B : 0xFFFF - 0x33;
}

// A 16-bit value as four characters 0x30 + nibble, most significant first.
void appendNibbles(QByteArray &out, quint16 value);
// The reverse; false when a character lies outside 0x30..0x3F.
bool decodeNibbles(const char *four, quint16 &value);

// Unsigned 16-bit sum of bytes [from, to).
quint16 byteSum(const QByteArray &bytes, int from, int to);

struct TSimRequest {
    quint8 seq = 0;
    quint16 command = 0;
    QByteArray data;
};

// Reads requests byte by byte. Bytes before SOH are skipped.
class TSimRequestParser {
public:
    enum class Event { None, Request, BadPacket };

    explicit TSimRequestParser(Protocol protocol) : fProtocol(protocol) {}

    Event feed(quint8 byte);
    void reset();
    bool idle() const { return fState == State::WaitSoh; }
    const TSimRequest &request() const { return fRequest; }
    // Why the last BadPacket was reported.
    const QString &lastError() const { return fError; }
    Protocol protocol() const { return fProtocol; }

private:
    enum class State { WaitSoh, Len, Seq, Cmd, Data, Enq, Bcc, Etx };
    Event fail(const QString &why);

    Protocol fProtocol;
    State fState = State::WaitSoh;
    QByteArray fField; // characters of the multi-byte field being read
    quint16 fSum = 0;  // checksum of the bytes after SOH so far
    int fDataLeft = 0;
    TSimRequest fRequest;
    QString fError;
};

struct TAnswerOptions {
    bool corruptChecksum = false;
};

// A complete answer packet.
QByteArray buildAnswer(Protocol protocol, quint8 seq, quint16 command, const QByteArray &data,
                       const StatusBytes &status, const TAnswerOptions &options = {});

// A request packet as the PC would send it (for logs and self-checks).
QByteArray buildRequest(Protocol protocol, quint8 seq, quint16 command, const QByteArray &data);

} // namespace qnsim
