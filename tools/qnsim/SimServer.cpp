/*
 * Turns bytes from the line into answers. receive() passes bytes straight on, or through the
 * emulated fIn line; onBytes() frames them into requests; handle() applies the matching faults and
 * runs the command on the device under fLock; enqueue() and pump() then release the answer bytes
 * through fOut when they are due. nextDueNs() merges the timed events (queued output, delayed
 * input, a planned drop and a byte stream) so the poll loop knows how long it may sleep. fLock
 * guards what other threads read or change: the address, faults, request log, count and lateness
 * copy. The parser, the lines and the stream state are touched only by the serving thread.
 */
#include "qnsim/SimServer.h"

#include "qnsim/SimCodePage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace qnsim {

namespace {

// Upper bound on fRequests; past it the oldest record is removed for each new one, while
// fRequestCount keeps counting.
constexpr int kRequestLogLimit = 100000;
constexpr qint64 kMsNs = 1000000;
constexpr qint64 kInterByteLimitNs = 1000 * kMsNs; // a packet broken off longer than this is dropped
constexpr qint64 kDropDelayNs = 100 * kMsNs;       // time the PC gets to read the half answer

// The answer's fields (between TAB or "," separators) each replaced by text
// that no field may hold: not a number, not a name, a control character in it.
QByteArray mangled(const QByteArray &data)
{
    // Example: "12\tAB" becomes junk, TAB, junk; "A," becomes junk followed by ","; empty data
    // becomes junk alone.
    static const QByteArray junk("?\x7Fx");
    QByteArray out;
    for (char c : data) {
        if (c == '\t' || c == ',') {
            out += junk;
            out += c;
        }
    }
    if (data.isEmpty() || !(data.endsWith('\t') || data.endsWith(',')))
        out += junk;
    return out;
}

QString printable(const QByteArray &bytes)
{
    QString out;
    // A TAB is shown as \t, and any other control character as \x with two lowercase hex digits;
    // byte 0x1B, for example, becomes \x1b.
    for (QChar c : fromRegister(bytes)) {
        if (c == QChar('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            out += c;
    }
    return out;
}

quint8 wrongSeq(Protocol p, quint8 seq)
{
    // Sends the next sequence number instead of the one received, wrapping to 0x20 at the top: for
    // Type2, 0x41 becomes 0x42; for the other protocol, 0x7F becomes 0x20.
    const quint8 top = p == Protocol::Type2 ? 0xFF : 0x7F;
    return seq >= top ? 0x20 : quint8(seq + 1);
}

} // namespace

QStringList TSimRequestRecord::fields() const
{
    QStringList out;
    for (const QByteArray &f : splitFields(data))
        out << fromRegister(f);
    return out;
}

// Members are built in declaration order, and fConfig is declared first, so the other initializers
// can read it after the move.
TSimServer::TSimServer(TSimConfig config)
    : fConfig(std::move(config)), fParser(fConfig.protocol), fDevice(fConfig.protocol), fIn(fConfig.baudEmulation),
      fOut(fConfig.baudEmulation), fVerbose(fConfig.verbose), fFaults(fConfig.faults)
{
    fLog = [](const QString &line) {
        std::fprintf(stderr, "qnsim: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    fDevice.onLogoStored = [this](const QByteArray &bmp) { storeLogoFile(bmp); };
    // nowNs() counts from this start, so every time stamp the server handles is relative to
    // construction.
    fClock.start();
    openWakePipe();
}

bool TSimServer::start(QString *error)
{
    if (!fConfig.itemsFile.isEmpty()) {
        QMutexLocker lock(&fLock);
        if (!fDevice.articles().loadCsv(fConfig.itemsFile, error))
            return false;
    }
    if (!fConfig.logoFile.isEmpty()) {
        QFile f(fConfig.logoFile);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read %1: %2").arg(fConfig.logoFile, f.errorString());
            return false;
        }
        fDevice.setLogo(f.readAll());
    }
    switch (fConfig.line) {
    case TSimConfig::Line::Pty:
        fLink = createPtyLink(fConfig.linkPath);
        break;
    case TSimConfig::Line::Serial:
        fLink = createSerialLink(fConfig.device, fConfig.baud);
        break;
    case TSimConfig::Line::Tcp:
        fLink = createTcpLink(fConfig.tcpHost, fConfig.tcpPort);
        break;
    }
    // fLink is reset on failure, so run() returns at once because its loop needs fLink.
    if (!fLink->open(error)) {
        fLink.reset();
        return false;
    }
    QMutexLocker lock(&fLock);
    fAddress = fLink->address();
    return true;
}

void TSimServer::run()
{
    if (fConfig.baudEmulation > 0)
        sharpenTimers();
    while (fLink && !fStop.load())
        serveOnce();
}

QString TSimServer::address() const
{
    QMutexLocker lock(&fLock);
    return fAddress;
}

QList<TSimRequestRecord> TSimServer::requests() const
{
    QMutexLocker lock(&fLock);
    return fRequests;
}

int TSimServer::requestCount() const
{
    QMutexLocker lock(&fLock);
    return fRequestCount;
}

TSimLine::Lateness TSimServer::answerLateness() const
{
    QMutexLocker lock(&fLock);
    return fOutLateness;
}

bool TSimServer::waitForRequests(int count, int timeoutMs) const
{
    // The deadline starts before the mutex is taken, so time spent waiting for the lock counts
    // against timeoutMs; on timeout the result is the final count check.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&fLock);
    while (fRequestCount < count)
        if (!fRequestArrived.wait(&fLock, deadline))
            return fRequestCount >= count;
    return true;
}

void TSimServer::addFault(const TSimFault &fault)
{
    QMutexLocker lock(&fLock);
    fFaults.append(fault);
}

void TSimServer::clearFaults()
{
    QMutexLocker lock(&fLock);
    fFaults.clear();
}

void TSimServer::setVerbose(bool on)
{
    fVerbose.store(on);
}

void TSimServer::withDevice(const std::function<void(TSimDevice &)> &f)
{
    QMutexLocker lock(&fLock);
    f(fDevice);
}

void TSimServer::log(const QString &line) const
{
    if (fLog)
        fLog(line);
}

void TSimServer::storeLogoFile(const QByteArray &bmp)
{
    if (fConfig.saveLogoFile.isEmpty())
        return;
    QSaveFile f(fConfig.saveLogoFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(bmp) != bmp.size() || !f.commit())
        log(QStringLiteral("cannot write the logo to %1: %2").arg(fConfig.saveLogoFile, f.errorString()));
}

void TSimServer::receive(const QByteArray &bytes)
{
    if (fIn.baud() <= 0)
        onBytes(bytes, nowNs());
    else
        fIn.push(bytes, nowNs()); // a request counts as received once its last byte would have arrived
}

void TSimServer::feedArrived()
{
    qint64 at = 0;
    // fIn hands over only bytes whose emulated arrival has passed, with their arrival time in at,
    // so the request is timed from then rather than from now.
    const QByteArray bytes = fIn.take(nowNs(), &at);
    if (!bytes.isEmpty())
        onBytes(bytes, at);
}

void TSimServer::onBytes(const QByteArray &bytes, qint64 at)
{
    // Example: if half a packet is buffered and the next byte comes 1.5 s after the previous one,
    // the partial packet is discarded before that byte is fed.
    if (!fParser.idle() && at - fLastByteNs > kInterByteLimitNs)
        fParser.reset();
    fLastByteNs = at;
    for (char c : bytes) {
        // Once a drop is planned, the rest of this batch is discarded, not kept.
        if (fDropAt >= 0)
            return; // the line is about to be dropped: nothing more is read
        switch (fParser.feed(quint8(c))) {
        case TSimRequestParser::Event::None:
            break;
        case TSimRequestParser::Event::BadPacket:
            if (fVerbose.load())
                log(QStringLiteral("bad packet (%1), answered NAK").arg(fParser.lastError()));
            // A NAK for a bad packet is due at once, at the arrival time.
            enqueue(QByteArray(1, ctl::NAK), at, false);
            break;
        case TSimRequestParser::Event::Request: {
            // A PC port left with echo on sends our own answer back, and an
            // answer frames like a request: ignore it rather than ping-pong.
            const TSimRequest &r = fParser.request();
            // The parsed request is rebuilt as a frame and compared byte for byte with the last
            // answer packet sent.
            if (!fLastPacket.isEmpty() && buildRequest(fConfig.protocol, r.seq, r.command, r.data) == fLastPacket) {
                if (fVerbose.load())
                    log(QStringLiteral("own answer echoed back, ignored"));
                break;
            }
            handle(r, at);
            break;
        }
        }
    }
}

void TSimServer::handle(const TSimRequest &request, qint64 at)
{
    QMutexLocker lock(&fLock);
    // The index is assigned under fLock, so the records, requestCount() and waitForRequests() all
    // see the same count.
    const int index = ++fRequestCount;

    TSimFaultActions faults;
    // Each fault decides through consume() whether it matches this request, and the actions of all
    // matching faults are merged, so one request can carry several faults.
    for (TSimFault &f : fFaults)
        if (f.consume(index, request.command, request.data))
            faults.merge(f.actions);

    TSimRequestRecord rec;
    rec.index = index;
    rec.seq = request.seq;
    rec.command = request.command;
    rec.data = request.data;
    rec.faults = faults.describe();
    // A request counts as a replay when its seq, command and data equal those of the last executed
    // request, while that answer is still marked valid.
    rec.replay = fLast.valid && fLast.request.seq == request.seq && fLast.request.command == request.command &&
                 fLast.request.data == request.data;

    // The answer is timed from when the request arrived, not from when this
    // loop got round to it, so a late wake-up does not stretch the exchange.
    const qint64 delayNs = faults.delayMs * kMsNs;
    const qint64 due = at + delayNs;
    const bool noAnswer = faults.silent || faults.deaf || faults.busyEveryMs > 0 || faults.trickleEveryMs > 0;
    fStreamNextNs = -1; // a new request ends the stream of the previous one
    if (faults.busyEveryMs > 0 || faults.trickleEveryMs > 0) {
        // If both busy and trickle are set, busy wins: a SYN is repeated every busyEveryMs.
        fStreamByte = faults.busyEveryMs > 0 ? char(ctl::SYN) : '?';
        fStreamPeriodNs = qint64(faults.busyEveryMs > 0 ? faults.busyEveryMs : faults.trickleEveryMs) * kMsNs;
        fStreamNextNs = due;
    }
    // fDeaf stays set: neither handle() nor dropLine() clears it.
    if (faults.deaf)
        fDeaf = true;
    QByteArray packet;
    if (noAnswer) {
        // nothing
    } else if (faults.nak) {
        packet = QByteArray(1, ctl::NAK);
    } else {
        TSimAnswer answer;
        // Precedence: a forced answer code, then a replayed answer, then a real execution; only a
        // real execution is stored in fLast.
        if (faults.code) {
            answer = fDevice.answerCode(*faults.code);
        } else if (rec.replay) {
            answer = fLast.answer;
        } else {
            answer = fDevice.execute(request.command, request.data);
            fLast = {true, request, answer};
        }
        // Fault status bits are ORed in after the answer is chosen, so they also apply to replayed
        // answers.
        for (size_t i = 0; i < answer.status.size(); ++i)
            answer.status[i] |= faults.statusOr[i];
        if (faults.mangle)
            answer.data = mangled(answer.data);
        rec.answer = answer.data;
        TAnswerOptions options;
        options.corruptChecksum = faults.badChecksum;
        const quint8 seq = faults.wrongSeq ? wrongSeq(fConfig.protocol, request.seq) : request.seq;
        packet = buildAnswer(fConfig.protocol, seq, request.command, answer.data, answer.status, options);
    }
    // Example: a request answered with NAK leaves fLast invalid, so the PC's identical resend is
    // executed instead of being treated as a replay.
    if (noAnswer || faults.nak || faults.code)
        fLast.valid = false; // the command was not run: a resend runs it

    fRequests.append(rec);
    if (fRequests.size() > kRequestLogLimit)
        fRequests.removeFirst();
    fRequestArrived.wakeAll();
    // The lock is released before sending, because a drop's address callback takes fLock again.
    lock.unlock();

    // Sending happens outside the lock (a drop reopens the line and takes it again).
    for (int i = 0; i < faults.synCount; ++i)
        enqueue(QByteArray(1, ctl::SYN), at + delayNs * (i + 1) / (faults.synCount + 1), false);
    // Only packets longer than one byte are remembered, so a NAK never replaces the last real
    // answer.
    if (packet.size() > 1)
        fLastPacket = packet;
    // Half the packet, at least one byte, is sent: a 21-byte packet sends 10 bytes and is marked
    // to be followed by a drop.
    if (faults.drop && !packet.isEmpty())
        enqueue(packet.left(qMax(1, int(packet.size()) / 2)), due, true);
    else if (!packet.isEmpty())
        enqueue(packet, due, false);

    const bool verbose = fVerbose.load();

    if (verbose) {
        QString line = QStringLiteral("#%1 seq 0x%2 cmd %3 \"%4\"")
                           .arg(index)
                           .arg(request.seq, 2, 16, QChar('0'))
                           .arg(request.command)
                           .arg(printable(request.data));
        if (rec.replay)
            line += QStringLiteral(" (repeated)");
        if (!rec.faults.isEmpty())
            line += QStringLiteral(" [fault %1]").arg(rec.faults);
        line += noAnswer     ? QStringLiteral(" -> no answer")
                : faults.nak ? QStringLiteral(" -> NAK")
                             : QStringLiteral(" -> \"%1\"").arg(printable(rec.answer));
        log(line);
    }
}

void TSimServer::enqueue(const QByteArray &bytes, qint64 dueNs, bool dropAfter)
{
    // Pumping at once lets bytes that are already due go out without waiting for the next loop
    // turn.
    fOut.push(bytes, dueNs, dropAfter);
    pump();
}

void TSimServer::pump()
{
    const qint64 now = nowNs();
    bool dropAfter = false;
    const QByteArray bytes = fOut.take(now, nullptr, &dropAfter);
    if (!bytes.isEmpty())
        fLink->write(bytes);
    // The lateness is copied under fLock only when its count of runs has changed, so most turns do
    // not take the lock.
    if (fOut.lateness().runs != fOutLateness.runs) {
        QMutexLocker lock(&fLock);
        fOutLateness = fOut.lateness();
    }
    if (fStreamNextNs >= 0 && fStreamNextNs <= now) {
        // One byte a turn: a late turn does not send a burst.
        fLink->write(QByteArray(1, fStreamByte));
        // The next byte is timed from now, not from the missed time.
        fStreamNextNs = now + fStreamPeriodNs;
    }
    if (dropAfter) {
        // Give the PC a moment to read the half answer, then hang up.
        fOut.clear();
        fDropAt = now + kDropDelayNs;
        return;
    }
    if (fDropAt >= 0 && fDropAt <= now)
        dropLine();
}

qint64 TSimServer::nextDueNs() const
{
    qint64 due = -1;
    // The earliest non-negative time wins; if all four are -1, the result -1 lets the loop poll
    // without a timeout.
    for (const qint64 t : {fOut.nextDue(), fIn.nextDue(), fDropAt, fStreamNextNs})
        if (t >= 0 && (due < 0 || t < due))
            due = t;
    return due;
}

void TSimServer::dropLine()
{
    // The server's own line state is cleared before the link is reopened, so nothing from the old
    // connection leaks into the new one.
    fDropAt = -1;
    fStreamNextNs = -1;
    fLastPacket.clear();
    fIn.clear();
    fParser.reset();
    fLast.valid = false;
    QString why;
    const bool ok = fLink->drop(&why, [this](const QString &address) {
        QMutexLocker lock(&fLock);
        fAddress = address;
    });
    const QString address = fLink->address();
    // A failed drop is logged, but the new address is still announced.
    if (!ok)
        log(QStringLiteral("line failed: %1").arg(why));
    log(QStringLiteral("line dropped; listening again on %1").arg(address));
    if (fAddressListener)
        fAddressListener(address);
}

} // namespace qnsim
