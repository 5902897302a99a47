/*
 * Drives a TCP connection to a device through a Qt socket owned by the connector, filling in
 * TFDConnector's connection and byte operations. Every wait is cut into slices from waitControl().
 * connectStep, waitReadable and flushWithin share that loop: a slice timeout means try again, and
 * any other socket error ends the wait. Operations report through setCode and raiseIfFailed, and
 * the bytes read or written are passed to recordFromDevice or recordToDevice.
 */
#include "transport/TTCPIPConnector.h"

#include "errors/TErrContainer.h"
#include "transport/TSniffer.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kDisconnectWaitMs = 1000;
constexpr int kReadableWaitMs = 1000;
constexpr qint64 kWriteWaitMs = 5000;
constexpr int kDefaultReadTimeoutMs = 1000; // stands for a read timeout of 0 or less

} // namespace

TTCPIPConnector::TTCPIPConnector(IConnectorOwner *owner, QObject *parent) : TFDConnector(owner, parent)
{
    // Assign copies these exit-by-time settings along with host and port.
    fExitByTime = true;
    fExitByTimeValue = 3000;
    // The connector is the socket's Qt parent, so the socket is deleted with it.
    fSocket = new QTcpSocket(this);
}

TTCPIPConnector::~TTCPIPConnector()
{
    try {
        if (Active()) {
            // Pending input is discarded before disconnecting. abort then leaves the socket
            // unconnected on every path, and the catch keeps exceptions out of destruction.
            fSocket->readAll();
            disconnectStep();
        }
        fSocket->abort();
    } catch (...) {
    }
}

void TTCPIPConnector::Assign(const TTCPIPConnector &source)
{
    setAddress(source.fAddress);
    setPort(source.fPort);
    fExitByTime = source.fExitByTime;
    fExitByTimeValue = source.fExitByTimeValue;
}

bool TTCPIPConnector::Active() const
{
    try {
        // Only the connected state counts. During host lookup or connecting the connector is
        // inactive, so host and port can still change.
        return fSocket && fSocket->state() == QAbstractSocket::ConnectedState;
    } catch (...) {
        return false;
    }
}

void TTCPIPConnector::setAddress(const QString &v)
{
    if (!Active())
        fAddress = v;
}

void TTCPIPConnector::setPort(quint16 v)
{
    if (!Active())
        fPort = v;
}

bool TTCPIPConnector::checkAll()
{
    return fSocket && check_Components() == 0;
}

int TTCPIPConnector::connectStep()
{
    if (!Active()) {
        // abort drops any half-open attempt, so connectToHost starts from an unconnected socket.
        fSocket->abort();
        fSocket->connectToHost(fAddress, fPort);
        // A refused or unreachable host is the client's "cannot connect" failure.
        const TWaitControl &w = *waitControl();
        // A connect timeout of zero or less still gives a 1 ms deadline.
        const QDeadlineTimer deadline(std::max(fConnectTimeout, 1));
        while (fSocket->state() != QAbstractSocket::ConnectedState) {
            const int slice = w.sliceMs(deadline.remainingTime());
            // A slice of zero or less ends the wait. A false waitForConnected with
            // SocketTimeoutError only means this slice ran out, and the loop tries again. The
            // thrown message is "stopped" only when the slices ran out and a stop was requested;
            // otherwise it is the socket's error text.
            if (slice <= 0 ||
                (!fSocket->waitForConnected(slice) && fSocket->error() != QAbstractSocket::SocketTimeoutError)) {
                fSocket->abort();
                throw EFDException(slice <= 0 && w.stopRequested() ? QStringLiteral("stopped")
                                                                   : fSocket->errorString());
            }
        }
    }
    return Active() ? 0 : -1;
}

int TTCPIPConnector::disconnectStep()
{
    if (!Active())
        return 0;
    if (fSocket->bytesToWrite() > 0) {
        // Unsent output is discarded: a peer that stopped reading would hold
        // the disconnect until it gives up.
        fSocket->abort();
        return 0;
    }
    fSocket->disconnectFromHost();
    // disconnectFromHost can close at once, so the wait happens only while the socket is not yet
    // unconnected. If the 1000 ms wait fails, abort is tried, and -23003 is reported only when the
    // socket is still not unconnected after it.
    if (fSocket->state() != QAbstractSocket::UnconnectedState && !fSocket->waitForDisconnected(kDisconnectWaitMs)) {
        fSocket->abort();
        return fSocket->state() == QAbstractSocket::UnconnectedState ? 0 : -23003;
    }
    return 0;
}

int TTCPIPConnector::openConnection()
{
    if (!checkAll())
        return -1;
    clearIdentificationFailure();
    setCode(-23001);
    try {
        int c = connectStep();
        setCode(c);
        if (c == 0) {
            // Identification runs only after a successful connect, given the identify delay.
            c = identifyAfterConnect(fIdentifyDelay);
            setCode(c);
        }
    } catch (...) {
        setCode(-23001);
        logLastError();
    }
    // A connection whose identification failed is not kept.
    if (code() != 0 && Active())
        fSocket->abort();
    raiseIfFailed();
    return code();
}

int TTCPIPConnector::closeConnection()
{
    try {
        if (Active()) {
            // The return value tells whether a connection existed (0) or not (-1); the disconnect
            // result goes to code() instead.
            setCode(disconnectStep());
            return 0;
        }
        setCode(0);
        return -1;
    } catch (...) {
        return -1;
    }
}

int TTCPIPConnector::clearIOBuffers()
{
    if (!checkAll())
        return -1;
    setCode(-1);
    try {
        if (Active())
            fSocket->waitForReadyRead(0); // take in what the system already holds
        // Only data already received is discarded; bytes still in transit arrive afterwards.
        if (fSocket->bytesAvailable() > 0)
            fSocket->readAll();
        setCode(0);
    } catch (...) {
        setCode(-10);
    }
    raiseIfFailed();
    return code();
}

bool TTCPIPConnector::check_Readable()
{
    if (!fSocket || !Active())
        return false;
    return fSocket->bytesAvailable() > 0 || fSocket->waitForReadyRead(kReadableWaitMs);
}

quint32 TTCPIPConnector::readTimeLimitMs() const
{
    // Example: a read timeout of 250 gives 250 ms; 0 or -5 gives 1000 ms.
    return quint32(fReadTimeout > 0 ? fReadTimeout : kDefaultReadTimeoutMs);
}

quint32 TTCPIPConnector::writeTimeLimitMs(quint32) const
{
    // The byte count is ignored: every write gets 5000 ms.
    return quint32(kWriteWaitMs);
}

bool TTCPIPConnector::waitReadable()
{
    const TWaitControl &w = *waitControl();
    const QDeadlineTimer deadline = w.bound(readTimeLimitMs());
    // Returns true as soon as any byte is buffered, including one left from an earlier call.
    while (fSocket->bytesAvailable() == 0) {
        const int slice = w.sliceMs(deadline.remainingTime());
        if (slice <= 0)
            return false;
        if (!fSocket->waitForReadyRead(slice) && fSocket->error() != QAbstractSocket::SocketTimeoutError)
            return fSocket->bytesAvailable() > 0; // closed by the peer or broken
    }
    return true;
}

bool TTCPIPConnector::flushWithin(QDeadlineTimer deadline)
{
    const TWaitControl &w = *waitControl();
    while (fSocket->bytesToWrite() > 0) {
        const int slice = w.sliceMs(deadline.remainingTime());
        if (slice <= 0)
            return false;
        // A socket error other than a slice timeout ends the flush early with false.
        if (!fSocket->waitForBytesWritten(slice) && fSocket->error() != QAbstractSocket::SocketTimeoutError)
            return false;
    }
    return true;
}

bool TTCPIPConnector::readOne(quint8 &b)
{
    if (!waitReadable())
        return false;
    char c = 0;
    if (!fSocket->getChar(&c))
        return false;
    b = quint8(c);
    return true;
}

bool TTCPIPConnector::readByte(quint8 &b, quint32 &bytesCount)
{
    bytesCount = 0;
    if (!checkAll())
        return false;
    setCode(-1);
    quint8 value = 0;
    // The read is done inside the lambda handed to transfer; success needs both a zero code and
    // one byte.
    if (transfer(TDirection::FromDevice, &value, 1, true, [&] { return readOne(value) ? 1 : 0; }) == 1) {
        b = value;
        bytesCount = 1;
    }
    return code() == 0 && bytesCount == 1;
}

quint8 TTCPIPConnector::readByte()
{
    quint8 value = 0;
    quint32 count = 0;
    // A received 0 and a failure both return 0; callers that must tell them apart use the other
    // overload.
    return readByte(value, count) ? value : 0;
}

quint32 TTCPIPConnector::readBuffer(quint8 *buffer, quint32 buffLength)
{
    if (!checkAll())
        return 0;
    setCode(-1);
    setCode(-10);
    if (!Active())
        return reportNotActive();
    quint32 got = 0;
    try {
        // Bytes already waiting count towards the request; each further byte
        // may take up to the read timeout.
        while (buffer && got < buffLength) {
            quint8 value = 0;
            // A short read stops at the first byte that does not arrive within the read timeout.
            // Example: asking for 4 when 3 arrive returns 3, records those 3 and leaves the code
            // at -10.
            if (!readOne(value))
                break;
            buffer[got++] = value;
        }
        // Only the bytes actually read are recorded.
        recordFromDevice(buffer, got);
        if (buffer && got == buffLength)
            setCode(0);
        else
            logLastError();
        // Input left after the read is discarded, so the next exchange starts with no leftover
        // bytes.
        fSocket->waitForReadyRead(0); // take in what the system already holds
        if (fSocket->bytesAvailable() > 0)
            fSocket->readAll();
    } catch (...) {
        setCode(-10);
        logLastError();
    }
    raiseIfFailed();
    return got;
}

quint32 TTCPIPConnector::writeBuffer(const quint8 *buffer, quint32 buffLength)
{
    if (!checkAll())
        return 0;
    if (!Active()) {
        reportNotActive(QStringLiteral("TTCPIPConnector.writeBuffer: not connected"));
        return 0;
    }
    try {
        const QDeadlineTimer deadline = waitControl()->bound(writeTimeLimitMs(buffLength));
        // A null buffer counts as a failed write (-1), and nothing is queued.
        const qint64 queued = buffer ? fSocket->write(reinterpret_cast<const char *>(buffer), buffLength) : -1;
        if (queued >= 0)
            flushWithin(deadline);
        if (queued != qint64(buffLength) || fSocket->bytesToWrite() > 0) {
            // A write that did not go out is a failure, not a success with nothing sent.
            setCode(-10);
            logLastError();
            raiseIfFailed();
            return 0;
        }
        setCode(0);
        // Bytes are recorded only after the whole buffer has left the socket's queue.
        recordToDevice(buffer, buffLength);
        return buffLength;
    } catch (const EFDException &) {
        throw;
    } catch (...) {
        setCode(-10);
        logLastError();
        raiseIfFailed();
        return 0;
    }
}

bool TTCPIPConnector::writeByte(quint8 byteValue)
{
    if (!checkAll())
        return false;
    // The lambda reports 1 only when the byte was queued and fully flushed within the write limit.
    // writeByte's result is taken from code() after transfer returns.
    transfer(TDirection::ToDevice, &byteValue, 1, true, [&] {
        const char c = char(byteValue);
        const QDeadlineTimer deadline = waitControl()->bound(writeTimeLimitMs(1));
        const qint64 queued = fSocket->write(&c, 1);
        if (queued == 1)
            flushWithin(deadline);
        return queued == 1 && fSocket->bytesToWrite() == 0 ? 1 : 0;
    });
    return code() == 0;
}
