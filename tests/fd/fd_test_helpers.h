// Test-side pieces for the device engine: a scripted register on a
// pseudo-terminal, answer packets built from the answer layout, and a device
// wired to its own error container and utility component.
#pragma once

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "support/CoreApplication.h"
#include "support/PseudoTerminal.h"
#include "support/RecordingDialogs.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace fdtest {

using qntest::ensureCoreApplication;
using qntest::RecordingDialogs;

inline QByteArray nibbles(quint16 v)
{
    QByteArray out(4, '0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(0x30 + ((v >> (12 - 4 * i)) & 0x0F));
    return out;
}

// An answer packet of the register's format (protocol_Type2), written out from
// the answer layout: SOH, LEN = 0x33 + n, SEQ, CMD, DATA, EOT, 8 status bytes,
// ENQ, checksum (sum after SOH up to ENQ), ETX.
inline QByteArray answer2(quint8 seq, quint16 cmd, const QByteArray &data, QByteArray status = QByteArray(8, '\0'),
                          int checksumDelta = 0)
{
    QByteArray body = nibbles(quint16(0x33 + data.size()));
    body += char(seq);
    body += nibbles(cmd);
    body += data;
    body += char(0x04);
    body += status;
    body += char(0x05);
    quint16 sum = 0;
    for (char c : body)
        sum = quint16(sum + quint8(c));
    return QByteArray(1, char(0x01)) + body + nibbles(quint16(sum + checksumDelta)) + QByteArray(1, char(0x03));
}

// One request as the scripted register saw it.
struct Request {
    QByteArray raw; // the whole packet
    quint8 seq() const { return quint8(raw.at(5)); }
    quint16 cmd() const
    {
        quint16 v = 0;
        for (int i = 6; i < 10; ++i)
            v = quint16(v * 16 + quint8(raw.at(i) - 0x30));
        return v;
    }
    QByteArray data() const { return raw.mid(10, raw.size() - 16); }
};

// A register on the master side of a pseudo-terminal that answers every
// request (protocol_Type2 framing) with what the script returns for it.
class ScriptedRegister {
public:
    // Gets the request and its index (0 = first); returns the bytes to send back.
    using Script = std::function<QByteArray(const Request &, int index)>;

    explicit ScriptedRegister(Script script) : fScript(std::move(script))
    {
        if (fPty.master() < 0)
            return;
        ::pipe(fStopPipe);
        fThread = std::thread([this] { run(); });
    }
    ~ScriptedRegister()
    {
        if (fThread.joinable()) {
            const char x = 0;
            ::write(fStopPipe[1], &x, 1);
            fThread.join();
        }
        for (int fd : {fStopPipe[0], fStopPipe[1]})
            if (fd >= 0)
                ::close(fd);
    }
    ScriptedRegister(const ScriptedRegister &) = delete;
    ScriptedRegister &operator=(const ScriptedRegister &) = delete;

    bool ok() const { return fPty.ok(); }
    const QString &slavePath() const { return fPty.slavePath(); }

    QList<Request> requests() const
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fRequests;
    }
    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const Request &r : requests())
            out << r.cmd();
        return out;
    }
    // Writes bytes to the line at once (for scripts that pace their answer).
    void write(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fMaster, bytes.constData() + done, size_t(bytes.size() - done));
            if (w <= 0)
                break;
            done += w;
        }
    }
    // Bytes that arrived and did not form a complete packet.
    QByteArray pending() const
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fBuffer;
    }

private:
    void run()
    {
        for (;;) {
            pollfd p[2] = {{fMaster, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
                return;
            if (p[0].revents & (POLLHUP | POLLERR)) {
                // nobody on the slave side: wait for the stop request only
                ::poll(&p[1], 1, 50);
                if (p[1].revents & POLLIN)
                    return;
                continue;
            }
            char buf[4096];
            const ssize_t n = ::read(fMaster, buf, sizeof buf);
            if (n <= 0)
                continue;
            QList<QByteArray> toSend;
            {
                std::lock_guard<std::mutex> g(fMutex);
                fBuffer.append(buf, n);
                for (;;) {
                    const qsizetype start = fBuffer.indexOf(char(0x01));
                    if (start < 0) {
                        fBuffer.clear();
                        break;
                    }
                    if (fBuffer.size() - start < 5)
                        break;
                    quint16 len = 0;
                    for (int i = 1; i <= 4; ++i)
                        len = quint16(len * 16 + quint8(fBuffer.at(start + i) - 0x30));
                    const qsizetype total = qsizetype(len) - 0x2A + 16;
                    if (fBuffer.size() - start < total)
                        break;
                    Request r{fBuffer.mid(start, total)};
                    fBuffer.remove(0, start + total);
                    const int index = int(fRequests.size());
                    fRequests << r;
                    toSend << fScript(r, index);
                }
            }
            for (const QByteArray &bytes : toSend)
                write(bytes);
        }
    }

    Script fScript;
    qntest::PseudoTerminal fPty{true}; // raw: the bytes pass unchanged
    const int fMaster = fPty.master();
    int fStopPipe[2] = {-1, -1};
    mutable std::mutex fMutex;
    QByteArray fBuffer;
    QList<Request> fRequests;
    std::thread fThread;
};

// A device in the register's format with its own container and utility
// component, serial line timeouts short enough for tests.
struct Rig {
    Rig()
    {
        ensureCoreApplication();
        device.setErrContainer(&errors);
        device.setMisc(&misc);
        device.setDialogs(&dialogs);
        device.dd()->LowLevel().setProtocolType(TPacketFormat::protocol_Type2);
        device.dd()->setCodePage(1251);
        device.set_PacketFormat(TPacketFormat::protocol_Type2);
        // One byte read gives up after 100 ms; the engine's deadline is 150 ms.
        device.RS232()->init_TimeoutValues(100, 0, 100, 100, 1000);
        device.RS232()->setExitByTimeValue(150);
    }
    // Opens the scripted register's line; the status command is already done.
    bool open(const QString &path, bool skipStatusCommand = true)
    {
        device.RS232()->setPortPath(path);
        try {
            device.RS232()->openConnection();
        } catch (...) {
        }
        if (skipStatusCommand)
            device.setFirstCommand(false);
        return device.RS232()->Active();
    }
    int code() const { return errors.LastErrorCode(); }

    TErrContainer errors;
    TFDMisc misc;
    RecordingDialogs dialogs;
    TFiscalDevice device;
};

// A well-behaved register: answers every command with "0" TAB and the echo of
// its first data field, status bytes all 0.
inline QByteArray okAnswer(const Request &r, int)
{
    return answer2(r.seq(), r.cmd(), QByteArray("0\t") + r.data().split('\t').value(0) + '\t');
}

} // namespace fdtest
