// The virtual register on its line: reads requests, applies injected faults,
// runs the commands on TSimDevice and sends the answers, optionally paced to
// a baud rate. run() serves the line in the calling thread with its own poll
// loop (no Qt event loop, no QCoreApplication needed); the accessors marked
// thread-safe may be called from any thread meanwhile.
#pragma once

#include "qnsim/SimDevice.h"
#include "qnsim/SimFaults.h"
#include "qnsim/SimFraming.h"
#include "qnsim/SimLine.h"
#include "qnsim/SimLink.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace qnsim {

struct TSimConfig {
    enum class Line { Pty, Serial, Tcp };
    Protocol protocol = Protocol::Type2;
    Line line = Line::Pty;
    QString linkPath;      // pty: symbolic link kept pointing at the slave
    QString device;        // serial: device path
    int baud = 115200;     // serial: line speed
    quint16 tcpPort = 0;   // tcp: port on tcpHost (0 picks a free one)
    int baudEmulation = 0; // emulate the line's byte times at this baud rate, both ways; 0 = as fast as possible
    QString itemsFile;     // articles loaded at start (export-layout CSV); empty: none
    QString logoFile;      // logo stored at start (must exist when given)
    QString saveLogoFile;  // rewritten after every completed logo upload; empty: kept in memory only
    bool verbose = false;  // log every request
    QList<TSimFault> faults;
    // tcp: the numeric IPv4 or IPv6 address listened on
    QString tcpHost = QStringLiteral("127.0.0.1");
};

// One request as the register received it.
struct TSimRequestRecord {
    int index = 0; // 1 = first request since start
    quint8 seq = 0;
    quint16 command = 0;
    QByteArray data;     // register bytes
    bool replay = false; // repeated packet: the previous answer was sent again
    QByteArray answer;   // data field of the answer (empty when none was sent)
    QString faults;      // injected faults, empty when none

    // The request data split at TAB, decoded from the register's code page.
    QStringList fields() const;
};

class TSimServer {
public:
    explicit TSimServer(TSimConfig config);
    ~TSimServer();
    TSimServer(const TSimServer &) = delete;
    TSimServer &operator=(const TSimServer &) = delete;

    // Loads the items and logo files and opens the line.
    bool start(QString *error);
    // Serves the line until requestStop().
    void run();
    // Thread-safe and async-signal-safe.
    void requestStop();

    // Thread-safe.
    QString address() const;
    QList<TSimRequestRecord> requests() const;
    int requestCount() const;
    // How late the packets' last bytes went out against their times (thread-safe).
    TSimLine::Lateness answerLateness() const;
    // Waits until at least count requests were received; false on timeout.
    bool waitForRequests(int count, int timeoutMs) const;
    void addFault(const TSimFault &fault);
    void clearFaults();
    void setVerbose(bool on);
    // Runs f on the device under the server's lock.
    void withDevice(const std::function<void(TSimDevice &)> &f);

    // Set before start(): where log lines go (default stderr), and who hears
    // of a new address after the line was dropped.
    void setLogSink(std::function<void(const QString &)> sink) { fLog = std::move(sink); }
    void setAddressListener(std::function<void(const QString &)> f) { fAddressListener = std::move(f); }

private:
    // One turn of the loop, in SimServerLoop_unix.cpp: waits at most until
    // the next timed event, then serves the line.
    void serveOnce();
    void openWakePipe();
    // Asks the kernel to wake this thread as close to its deadlines as it can.
    void sharpenTimers();
    // Nanoseconds of the monotonic clock since the server was made.
    qint64 nowNs() const { return fClock.nsecsElapsed(); }
    // When the loop has something to do next (nanoseconds); -1: nothing planned.
    qint64 nextDueNs() const;
    // Bytes read from the line: with the line emulated they are taken in
    // once they would have arrived, else at once.
    void receive(const QByteArray &bytes);
    void feedArrived();
    // Bytes that arrived at `at` (nanoseconds).
    void onBytes(const QByteArray &bytes, qint64 at);
    void handle(const TSimRequest &request, qint64 at);
    void enqueue(const QByteArray &bytes, qint64 dueNs, bool dropAfter);
    void pump();
    void dropLine();
    void log(const QString &line) const;
    void storeLogoFile(const QByteArray &bmp);

    TSimConfig fConfig;
    std::unique_ptr<ISimLink> fLink;
    TSimRequestParser fParser;
    TSimDevice fDevice;
    QElapsedTimer fClock;
    qint64 fLastByteNs = 0;
    QString fReportedFailure;

    TSimLine fIn;                    // bytes from the PC still on their way
    TSimLine fOut;                   // bytes for the PC; a marked run is the half answer before a drop
    TSimLine::Lateness fOutLateness; // a copy of fOut's under fLock
    qint64 fDropAt = -1;             // when the line is to be dropped (nanoseconds); -1: not planned
    // An endless stream of one byte (SYN of a busy register, stray bytes) in
    // place of an answer, until the next request or a dropped line.
    qint64 fStreamNextNs = -1; // when the next byte is due; -1: no stream
    qint64 fStreamPeriodNs = 0;
    char fStreamByte = 0;
    bool fDeaf = false; // the line is no longer read

    // The previous request and its answer, for packets the PC sends again.
    struct Last {
        bool valid = false;
        TSimRequest request;
        TSimAnswer answer;
    } fLast;
    QByteArray fLastPacket; // the last answer packet sent, to spot it echoed back

    std::atomic<bool> fStop{false};
    std::atomic<bool> fVerbose{false};
    int fWake[2] = {-1, -1}; // self-pipe that interrupts the poll

    mutable QMutex fLock;
    mutable QWaitCondition fRequestArrived;
    QString fAddress;
    QList<TSimFault> fFaults;
    QList<TSimRequestRecord> fRequests;
    int fRequestCount = 0;
    std::function<void(const QString &)> fLog;
    std::function<void(const QString &)> fAddressListener;
};

} // namespace qnsim
