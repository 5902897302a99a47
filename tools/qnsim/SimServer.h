// The virtual register on its line: reads requests, applies injected faults,
// runs the commands on TSimDevice and sends the answers, optionally paced to
// a baud rate. Lives in one thread; the accessors marked thread-safe may be
// called from any thread.
#pragma once

#include "qnsim/SimDevice.h"
#include "qnsim/SimFaults.h"
#include "qnsim/SimFraming.h"
#include "qnsim/SimLink.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWaitCondition>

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
    quint16 tcpPort = 0;   // tcp: port on 127.0.0.1 (0 picks a free one)
    int baudEmulation = 0; // pace answers to this baud rate; 0 = as fast as possible
    QString logoFile;      // stored logo: read at start when present, rewritten on every upload
    bool verbose = false;  // log every request
    QList<TSimFault> faults;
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

class TSimServer : public QObject {
    Q_OBJECT
public:
    explicit TSimServer(TSimConfig config, QObject *parent = nullptr);
    ~TSimServer() override;

    // Opens the line and loads the logo file; call in the server's thread.
    bool start(QString *error);

    // Thread-safe.
    QString address() const;
    QList<TSimRequestRecord> requests() const;
    int requestCount() const;
    // Waits until at least count requests were received; false on timeout.
    bool waitForRequests(int count, int timeoutMs) const;
    void addFault(const TSimFault &fault);
    void clearFaults();
    void setVerbose(bool on);
    // Runs f on the device under the server's lock.
    void withDevice(const std::function<void(TSimDevice &)> &f);

    // Where log lines go (default: stderr). Set before start().
    void setLogSink(std::function<void(const QString &)> sink) { fLog = std::move(sink); }

Q_SIGNALS:
    void addressChanged(const QString &address);
    void lineFailed(const QString &message);

private:
    void onBytes(const QByteArray &bytes);
    void handle(const TSimRequest &request);
    void enqueue(const QByteArray &bytes, qint64 dueMs, bool dropAfter);
    void pump();
    void dropLine();
    void log(const QString &line) const;
    void storeLogoFile(const QByteArray &bmp);

    TSimConfig fConfig;
    std::unique_ptr<ISimLink> fLink;
    TSimRequestParser fParser;
    TSimDevice fDevice;
    QElapsedTimer fClock;
    qint64 fLastByteMs = 0;

    struct Out {
        QByteArray bytes;
        qint64 due = 0;
        bool dropAfter = false;
    };
    std::deque<Out> fQueue;
    QTimer fPumpTimer;
    bool fDropping = false;

    // The previous request and its answer, for packets the PC sends again.
    struct Last {
        bool valid = false;
        TSimRequest request;
        TSimAnswer answer;
    } fLast;

    mutable QMutex fLock;
    mutable QWaitCondition fRequestArrived;
    QString fAddress;
    QList<TSimFault> fFaults;
    QList<TSimRequestRecord> fRequests;
    int fRequestCount = 0;
    std::function<void(const QString &)> fLog;
};

} // namespace qnsim
