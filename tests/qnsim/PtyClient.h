// A tiny PC side for the simulator's tests: raw POSIX reads and writes on the
// pseudo-terminal, and its own packet building and answer reading, written
// separately from the simulator's framing so that the two check each other.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace qnsimtest {

inline QByteArray nibbles(unsigned v)
{
    QByteArray out;
    for (int shift : {12, 8, 4, 0})
        out.append(char(0x30 + ((v >> shift) & 0xF)));
    return out;
}

inline unsigned sum16(const QByteArray &b)
{
    unsigned s = 0;
    for (char c : b)
        s += static_cast<unsigned char>(c);
    return s & 0xFFFF;
}

// Request packet of format 2 (wide = true) or format 1.
inline QByteArray request(int seq, int cmd, const QByteArray &data, bool wide = true)
{
    QByteArray body;
    if (wide)
        body = nibbles(0x2A + data.size()) + char(seq) + nibbles(cmd);
    else
        body = QByteArray(1, char(0x24 + data.size())) + char(seq) + char(cmd);
    body += data + '\x05';
    return '\x01' + body + nibbles(sum16(body)) + '\x03';
}

// An answer taken apart by the offsets of the answer layout.
struct Answer {
    bool ok = false; // all fields where they belong and the checksum right
    QString error;
    int seq = -1;
    int cmd = -1;
    QByteArray data;
    QByteArray status;
    int leadingSyn = 0;
};

inline unsigned unnibble(const QByteArray &four)
{
    unsigned v = 0;
    for (char c : four)
        v = v * 16 + (static_cast<unsigned char>(c) - 0x30);
    return v;
}

// Reads one answer from raw bytes (SYN bytes before SOH are counted).
inline Answer parseAnswer(const QByteArray &raw, bool wide = true)
{
    Answer a;
    int i = 0;
    while (i < raw.size() && raw[i] == '\x16') {
        ++a.leadingSyn;
        ++i;
    }
    const QByteArray p = raw.mid(i);
    const int head = wide ? 10 : 4;
    const int statusCount = wide ? 8 : 6;
    if (p.size() < head || p[0] != '\x01') {
        a.error = QStringLiteral("no SOH");
        return a;
    }
    const int n = wide ? int(unnibble(p.mid(1, 4))) - 0x33 : static_cast<unsigned char>(p[1]) - 0x2B;
    a.seq = static_cast<unsigned char>(p[wide ? 5 : 2]);
    a.cmd = wide ? int(unnibble(p.mid(6, 4))) : static_cast<unsigned char>(p[3]);
    const int total = head + n + 1 + statusCount + 1 + 4 + 1;
    if (n < 0 || p.size() != total) {
        a.error = QStringLiteral("length %1 does not match %2 bytes").arg(n).arg(p.size());
        return a;
    }
    a.data = p.mid(head, n);
    a.status = p.mid(head + n + 1, statusCount);
    if (p[head + n] != '\x04' || p[head + n + 1 + statusCount] != '\x05' || p[total - 1] != '\x03') {
        a.error = QStringLiteral("EOT, ENQ or ETX misplaced");
        return a;
    }
    if (unnibble(p.mid(total - 5, 4)) != sum16(p.mid(1, total - 6))) {
        a.error = QStringLiteral("checksum");
        return a;
    }
    a.ok = true;
    return a;
}

class PtyClient {
public:
    explicit PtyClient(const QString &path)
    {
        fFd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fFd >= 0) {
            termios t{};
            ::tcgetattr(fFd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fFd, TCSANOW, &t);
            ::tcflush(fFd, TCIOFLUSH);
        }
    }
    ~PtyClient()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    bool isOpen() const { return fFd >= 0; }

    void send(const QByteArray &bytes) { [[maybe_unused]] auto n = ::write(fFd, bytes.constData(), bytes.size()); }

    // Reads until stop(bytes) holds, the line fails or the deadline passes.
    template <class Stop> QByteArray readUntil(Stop stop, int timeoutMs, bool *lineFailed = nullptr)
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray got;
        while (!stop(got)) {
            pollfd pfd{fFd, POLLIN, 0};
            const int r = ::poll(&pfd, 1, int(deadline.remainingTime()));
            if (r <= 0)
                break;
            char buf[1024];
            const ssize_t n = ::read(fFd, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, int(n));
            } else if (n < 0 && errno == EAGAIN) {
                continue;
            } else {
                if (lineFailed)
                    *lineFailed = true;
                break;
            }
        }
        return got;
    }

    // Reads one answer: up to ETX, or a single NAK.
    QByteArray readAnswer(int timeoutMs = 2000, bool *lineFailed = nullptr)
    {
        return readUntil([](const QByteArray &b) { return b.endsWith('\x03') || (b.size() == 1 && b[0] == '\x15'); },
                         timeoutMs, lineFailed);
    }

    Answer exchange(int seq, int cmd, const QByteArray &data, bool wide = true)
    {
        send(request(seq, cmd, data, wide));
        return parseAnswer(readAnswer(), wide);
    }

private:
    int fFd = -1;
};

} // namespace qnsimtest
