#include "qnsim/SimServer.h"

#include "qnsim/SimCodePage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace qnsim {

namespace {

constexpr int kRequestLogLimit = 100000;
constexpr qint64 kInterByteLimitMs = 1000; // a packet broken off longer than this is dropped
constexpr int kDropDelayMs = 100;          // time the PC gets to read the half answer

QString printable(const QByteArray &bytes)
{
    QString out;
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

TSimServer::TSimServer(TSimConfig config)
    : fConfig(std::move(config)), fParser(fConfig.protocol), fDevice(fConfig.protocol), fVerbose(fConfig.verbose),
      fFaults(fConfig.faults)
{
    fLog = [](const QString &line) {
        std::fprintf(stderr, "qnsim: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    fDevice.onLogoStored = [this](const QByteArray &bmp) { storeLogoFile(bmp); };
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
        fLink = createTcpLink(fConfig.tcpPort);
        break;
    }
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

bool TSimServer::waitForRequests(int count, int timeoutMs) const
{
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

void TSimServer::onBytes(const QByteArray &bytes)
{
    const qint64 now = fClock.elapsed();
    if (!fParser.idle() && now - fLastByteMs > kInterByteLimitMs)
        fParser.reset();
    fLastByteMs = now;
    for (char c : bytes) {
        if (fDropAt >= 0)
            return; // the line is about to be dropped: nothing more is read
        switch (fParser.feed(quint8(c))) {
        case TSimRequestParser::Event::None:
            break;
        case TSimRequestParser::Event::BadPacket:
            if (fVerbose.load())
                log(QStringLiteral("bad packet (%1), answered NAK").arg(fParser.lastError()));
            enqueue(QByteArray(1, ctl::NAK), fClock.elapsed(), false);
            break;
        case TSimRequestParser::Event::Request: {
            // A PC port left with echo on sends our own answer back, and an
            // answer frames like a request: ignore it rather than ping-pong.
            const TSimRequest &r = fParser.request();
            if (!fLastPacket.isEmpty() && buildRequest(fConfig.protocol, r.seq, r.command, r.data) == fLastPacket) {
                if (fVerbose.load())
                    log(QStringLiteral("own answer echoed back, ignored"));
                break;
            }
            handle(r);
            break;
        }
        }
    }
}

void TSimServer::handle(const TSimRequest &request)
{
    QMutexLocker lock(&fLock);
    const int index = ++fRequestCount;

    TSimFaultActions faults;
    for (TSimFault &f : fFaults)
        if (f.consume(index, request.command, request.data))
            faults.merge(f.actions);

    TSimRequestRecord rec;
    rec.index = index;
    rec.seq = request.seq;
    rec.command = request.command;
    rec.data = request.data;
    rec.faults = faults.describe();
    rec.replay = fLast.valid && fLast.request.seq == request.seq && fLast.request.command == request.command &&
                 fLast.request.data == request.data;

    const qint64 now = fClock.elapsed();
    const qint64 due = now + faults.delayMs;
    QByteArray packet;
    if (faults.silent) {
        // nothing
    } else if (faults.nak) {
        packet = QByteArray(1, ctl::NAK);
    } else {
        TSimAnswer answer;
        if (faults.code) {
            answer = fDevice.answerCode(*faults.code);
        } else if (rec.replay) {
            answer = fLast.answer;
        } else {
            answer = fDevice.execute(request.command, request.data);
            fLast = {true, request, answer};
        }
        for (size_t i = 0; i < answer.status.size(); ++i)
            answer.status[i] |= faults.statusOr[i];
        rec.answer = answer.data;
        TAnswerOptions options;
        options.corruptChecksum = faults.badChecksum;
        const quint8 seq = faults.wrongSeq ? wrongSeq(fConfig.protocol, request.seq) : request.seq;
        packet = buildAnswer(fConfig.protocol, seq, request.command, answer.data, answer.status, options);
    }
    if (faults.silent || faults.nak || faults.code)
        fLast.valid = false; // the command was not run: a resend runs it

    fRequests.append(rec);
    if (fRequests.size() > kRequestLogLimit)
        fRequests.removeFirst();
    fRequestArrived.wakeAll();
    lock.unlock();

    // Sending happens outside the lock (a drop reopens the line and takes it again).
    for (int i = 0; i < faults.synCount; ++i)
        enqueue(QByteArray(1, ctl::SYN), now + faults.delayMs * (i + 1) / (faults.synCount + 1), false);
    if (packet.size() > 1)
        fLastPacket = packet;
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
        line += faults.silent ? QStringLiteral(" -> no answer")
                : faults.nak  ? QStringLiteral(" -> NAK")
                              : QStringLiteral(" -> \"%1\"").arg(printable(rec.answer));
        log(line);
    }
}

void TSimServer::enqueue(const QByteArray &bytes, qint64 dueMs, bool dropAfter)
{
    const qint64 start = fQueue.empty() ? dueMs : qMax(dueMs, fQueue.back().due);
    const int baud = fConfig.baudEmulation;
    if (baud <= 0) {
        fQueue.push_back({bytes, start, dropAfter});
    } else {
        // One start bit, eight data bits, one stop bit: ten bit times a byte.
        for (int j = 0; j < bytes.size(); ++j) {
            const qint64 at = start + (qint64(j + 1) * 10000) / baud;
            if (!fQueue.empty() && fQueue.back().due == at && !fQueue.back().dropAfter)
                fQueue.back().bytes.append(bytes[j]);
            else
                fQueue.push_back({QByteArray(1, bytes[j]), at, false});
        }
        if (!bytes.isEmpty())
            fQueue.back().dropAfter = dropAfter;
    }
    pump();
}

void TSimServer::pump()
{
    const qint64 now = fClock.elapsed();
    while (!fQueue.empty() && fQueue.front().due <= now) {
        Out out = std::move(fQueue.front());
        fQueue.pop_front();
        fLink->write(out.bytes);
        if (out.dropAfter) {
            // Give the PC a moment to read the half answer, then hang up.
            fQueue.clear();
            fDropAt = now + kDropDelayMs;
            return;
        }
    }
    if (fDropAt >= 0 && fDropAt <= now)
        dropLine();
}

qint64 TSimServer::nextDueMs() const
{
    qint64 due = fQueue.empty() ? -1 : fQueue.front().due;
    if (fDropAt >= 0 && (due < 0 || fDropAt < due))
        due = fDropAt;
    return due;
}

void TSimServer::dropLine()
{
    fDropAt = -1;
    fLastPacket.clear();
    fParser.reset();
    fLast.valid = false;
    QString why;
    const bool ok = fLink->drop(&why, [this](const QString &address) {
        QMutexLocker lock(&fLock);
        fAddress = address;
    });
    const QString address = fLink->address();
    if (!ok)
        log(QStringLiteral("line failed: %1").arg(why));
    log(QStringLiteral("line dropped; listening again on %1").arg(address));
    if (fAddressListener)
        fAddressListener(address);
}

} // namespace qnsim
