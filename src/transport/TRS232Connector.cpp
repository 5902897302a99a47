#include "transport/TRS232Connector.h"

#include "errors/TErrContainer.h"
#include "misc/TFDMisc.h"
#include "transport/TComPortsUsage.h"
#include "transport/TSniffer.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

constexpr quint32 kMaxDword = std::numeric_limits<quint32>::max();
// A timeout of 0 stands for the default (the platform would not wait at all,
// or wait without limit): the read total and the write constant.
constexpr qint64 kDefaultReadTotalMs = 3200;
constexpr qint64 kDefaultWriteConstantMs = 3000;

struct FlagBit {
    int index;
    int value;
};

// Binary mode on, transmission continues after XOFF, no flow control of any kind,
// no parity check, no error replacement, no null stripping, no abort on error.
constexpr FlagBit kDcbFlags[] = {{0, 1}, {1, 0}, {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0}, {7, 1},
                                 {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}};

} // namespace

TRS232Connector::TRS232Connector(IConnectorOwner *owner, QObject *parent) : TFDConnector(owner, parent)
{
    fExitByTime = true;
    fExitByTimeValue = 1000;
    fPortImpl = new QSerialPort(this);
}

TRS232Connector::~TRS232Connector()
{
    if (fPortImpl->isOpen()) {
        fPortImpl->clear(QSerialPort::Output); // closing must not wait for a line that stopped draining
        fPortImpl->close();
    }
}

void TRS232Connector::Assign(const TRS232Connector &source)
{
    fBaudRate = source.fBaudRate;
    fPort = source.fPort;
    fPortPath = source.fPortPath;
    fByteSize = source.fByteSize;
    fParity = source.fParity;
    fStopBits = source.fStopBits;
    fExitByTime = source.fExitByTime;
    fExitByTimeValue = source.fExitByTimeValue;
    setSniffer(source.Sniffer());
}

bool TRS232Connector::Active() const
{
    return fPortImpl->isOpen();
}

bool TRS232Connector::deviceGone() const
{
    // Only device paths can be looked at; port names (COM3) are not files.
    const QString device = deviceName();
    return device.startsWith(u'/') && !QFileInfo::exists(device);
}

qintptr TRS232Connector::handle() const
{
    return fPortImpl->isOpen() ? qintptr(fPortImpl->handle()) : qintptr(-1);
}

QString TRS232Connector::deviceName() const
{
    const QString path = fPortPath.trimmed();
    return path.isEmpty() ? TComPortsUsage::deviceForPortNumber(fPort) : path;
}

// ---- opening -------------------------------------------------------------

int TRS232Connector::openConnection()
{
    const int check = check_Components();
    if (check != 0)
        return check;
    if (Active()) {
        setCode(0);
        return 0;
    }
    clearIdentificationFailure();
    setCode(-3);
    try {
        int c = create_Handle();
        if (c == 0 && !Active()) // check_Active
            c = -3;
        if (c == 0)
            c = read_DCB();
        if (c == 0 && fSetDCBInOpenMethod) {
            c = build_DCB();
            if (c == 0)
                c = write_DCB();
        }
        if (c == 0)
            c = applyTimeouts();
        if (c == 0 && fSetDTRToFalseInOpenComPort) {
            fPortImpl->setDataTerminalReady(false); // a pseudo-terminal refuses line control
            fDtrState = false;
        }
        if (c == 0 && fSetRTSToFalseInOpenComPort) {
            fPortImpl->setRequestToSend(false);
            fRtsState = false;
        }
        fPortImpl->clearError();
        if (c == 0)
            c = identifyAfterConnect();
        setCode(c);
        if (c != 0)
            logLastError();
    } catch (...) {
        setCode(-3);
        logLastError();
    }
    // A port that was opened but not configured or not identified is closed
    // again: nothing may run later on a line that failed to connect.
    if (code() != 0)
        closeQuietly();
    raiseIfFailed();
    return code();
}

void TRS232Connector::closeQuietly()
{
    try {
        if (fPortImpl->isOpen())
            fPortImpl->close();
        fPortImpl->clearError();
    } catch (...) {
    }
}

int TRS232Connector::create_Handle()
{
    setCode(-1);
    fPortImpl->setPortName(deviceName());
    if (!fPortImpl->open(QIODevice::ReadWrite)) {
        fPortImpl->clearError();
        return -1;
    }
    setCode(0);
    return 0;
}

int TRS232Connector::read_DCB()
{
    try {
        fDCB = TDCB{};
        fDCB.DCBlength = 28;
        fDCB.BaudRate = quint32(fPortImpl->baudRate());
        fDCB.ByteSize = quint8(fPortImpl->dataBits());
        switch (fPortImpl->parity()) {
        case QSerialPort::OddParity:
            fDCB.Parity = 1;
            break;
        case QSerialPort::EvenParity:
            fDCB.Parity = 2;
            break;
        case QSerialPort::MarkParity:
            fDCB.Parity = 3;
            break;
        case QSerialPort::SpaceParity:
            fDCB.Parity = 4;
            break;
        default:
            fDCB.Parity = 0;
            break;
        }
        switch (fPortImpl->stopBits()) {
        case QSerialPort::OneAndHalfStop:
            fDCB.StopBits = 1;
            break;
        case QSerialPort::TwoStop:
            fDCB.StopBits = 2;
            break;
        default:
            fDCB.StopBits = 0;
            break;
        }
        return 0;
    } catch (...) {
        return -10;
    }
}

int TRS232Connector::build_DCB()
{
    setCode(-1);
    fDCB.DCBlength = 28;
    fDCB.BaudRate = quint32(fBaudRate);
    fDCB.ByteSize = fByteSize;
    fDCB.Parity = fParity;
    fDCB.StopBits = fStopBits;
    fDCB.XonLim = 2048;
    fDCB.XoffLim = 2048;
    fDCB.XonChar = 17;
    fDCB.XoffChar = 19;
    for (const FlagBit &f : kDcbFlags)
        TFDMisc::setBitIntoInt(f.index, f.value, fDCB.Flags);
    setCode(0);
    return 0;
}

int TRS232Connector::write_DCB()
{
    try {
        setCode(0);
        int lastError = 0;
        auto apply = [&](bool ok) {
            if (!ok && lastError == 0)
                lastError = errno != 0 ? errno : int(fPortImpl->error());
        };
        errno = 0;
        apply(fDCB.BaudRate > 0 && fPortImpl->setBaudRate(qint32(fDCB.BaudRate)));
        apply(fDCB.ByteSize >= 5 && fDCB.ByteSize <= 8 && fPortImpl->setDataBits(QSerialPort::DataBits(fDCB.ByteSize)));
        static constexpr QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                           QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                           QSerialPort::SpaceParity};
        apply(fDCB.Parity < 5 && fPortImpl->setParity(parities[fDCB.Parity < 5 ? fDCB.Parity : 0]));
        static constexpr QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                          QSerialPort::TwoStop};
        apply(fDCB.StopBits < 3 && fPortImpl->setStopBits(stops[fDCB.StopBits < 3 ? fDCB.StopBits : 0]));
        apply(fPortImpl->setFlowControl(QSerialPort::NoFlowControl));
        fPortImpl->clearError();
        if (lastError == 0 && fDCB.BaudRate > 0 && fDCB.ByteSize >= 5 && fDCB.ByteSize <= 8 && fDCB.Parity < 5 &&
            fDCB.StopBits < 3)
            return 0;
        // The port refused (part of) the settings: not an error, the open goes on.
        struct Field {
            const char *label;
            QString value;
        };
        auto ch = [](char c) { return QString(QChar(uchar(c))); };
        const Field dump[] = {
            {"SetCommState[GetLastError] = ", QString::number(lastError)},
            {nullptr, QStringLiteral("TBaseCommPort.Open : error setting DCB.")},
            {"DCB.DCBlength = ", QString::number(fDCB.DCBlength)},
            {"DCB.BaudRate = ", QString::number(fDCB.BaudRate)},
            {"DCB.Flags = ", QString::number(fDCB.Flags)},
            {"DCB.wReserved = ", QString::number(fDCB.wReserved)},
            {"DCB.XonLim = ", QString::number(fDCB.XonLim)},
            {"DCB.XoffLim = ", QString::number(fDCB.XoffLim)},
            {"DCB.ByteSize = ", QString::number(fDCB.ByteSize)},
            {"DCB.Parity = ", QString::number(fDCB.Parity)},
            {"DCB.StopBits = ", QString::number(fDCB.StopBits)},
            {"DCB.XonChar = ", ch(fDCB.XonChar)},
            {"DCB.XoffChar = ", ch(fDCB.XoffChar)},
            {"DCB.ErrorChar = ", ch(fDCB.ErrorChar)},
            {"DCB.EofChar = ", ch(fDCB.EofChar)},
            {"DCB.EvtChar = ", ch(fDCB.EvtChar)},
            {"DCB.wReserved1 = ", QString::number(fDCB.wReserved1)},
        };
        for (const Field &f : dump)
            logLine(f.label ? QLatin1String(f.label) + f.value : f.value);
        return 0;
    } catch (...) {
        return -3;
    }
}

int TRS232Connector::applyTimeouts()
{
    // The timeouts are applied by every read and write of this connector.
    return Active() ? 0 : -3;
}

// ---- guarded operations --------------------------------------------------

int TRS232Connector::set_TimeoutValues(quint32 new_ReadIntervalTimeout, quint32 new_ReadTotalTimeoutMultiplier,
                                       quint32 new_ReadTotalTimeoutConstant, quint32 new_WriteTotalTimeoutMultiplier,
                                       quint32 new_WriteTotalTimeoutConstant)
{
    if (check_Components() != 0)
        return -33019;
    init_TimeoutValues(new_ReadIntervalTimeout, new_ReadTotalTimeoutMultiplier, new_ReadTotalTimeoutConstant,
                       new_WriteTotalTimeoutMultiplier, new_WriteTotalTimeoutConstant);
    if (!Active()) {
        reportNotActive();
        return -3;
    }
    setCode(-3);
    try {
        setCode(applyTimeouts());
    } catch (...) {
        setCode(-3);
    }
    if (code() != 0)
        logLastError();
    raiseIfFailed();
    return code();
}

void TRS232Connector::init_TimeoutValues(quint32 new_ReadIntervalTimeout, quint32 new_ReadTotalTimeoutMultiplier,
                                         quint32 new_ReadTotalTimeoutConstant, quint32 new_WriteTotalTimeoutMultiplier,
                                         quint32 new_WriteTotalTimeoutConstant)
{
    fCommTimeouts = TCommTimeouts{new_ReadIntervalTimeout, new_ReadTotalTimeoutMultiplier, new_ReadTotalTimeoutConstant,
                                  new_WriteTotalTimeoutMultiplier, new_WriteTotalTimeoutConstant};
}

int TRS232Connector::set_DTRState(bool newStateValue)
{
    return setControlLine(&QSerialPort::setDataTerminalReady, newStateValue, fDtrState);
}

int TRS232Connector::set_RTSState(bool newStateValue)
{
    return setControlLine(&QSerialPort::setRequestToSend, newStateValue, fRtsState);
}

int TRS232Connector::setControlLine(bool (QSerialPort::*setLine)(bool), bool newStateValue, bool &state)
{
    if (check_Components() != 0)
        return -33019;
    if (!Active()) {
        reportNotActive();
        return -3;
    }
    setCode(-3);
    (fPortImpl->*setLine)(newStateValue); // result not checked: a pseudo-terminal refuses line control
    fPortImpl->clearError();
    state = newStateValue;
    setCode(0);
    return 0;
}

int TRS232Connector::closeConnection()
{
    if (!Active()) {
        setCode(0);
        return -1;
    }
    try {
        // Unsent output is discarded first: a line that stopped draining would
        // otherwise hold the close until the driver gives up on it.
        fPortImpl->clear(QSerialPort::Output);
        fPortImpl->close();
        fPortImpl->clearError();
        setCode(0);
        return 0;
    } catch (...) {
        setCode(-4);
        return -1;
    }
}

int TRS232Connector::clearIOBuffers()
{
    const int check = check_Components();
    if (check != 0)
        return check;
    setCode(-3);
    if (!Active()) {
        reportNotActive();
        return -3;
    }
    try {
        setCode(-10);
        fPortImpl->clear(QSerialPort::AllDirections); // result not checked
        fPortImpl->clearError();
        setCode(0);
    } catch (...) {
        setCode(-10);
        logLastError();
    }
    raiseIfFailed();
    return code();
}

bool TRS232Connector::readByte(quint8 &b, quint32 &bytesCount)
{
    bytesCount = 0;
    if (check_Components() != 0)
        return false;
    // No byte within the timeouts: the code stays -10 and nothing is logged;
    // the engine decides whether to wait longer.
    quint8 value = 0;
    if (transfer(TDirection::FromDevice, &value, 1, false, [&] { return readRaw(&value, 1); }) == 1) {
        b = value;
        bytesCount = 1;
    }
    return bytesCount == 1;
}

quint8 TRS232Connector::readByte()
{
    quint8 value = 0;
    return transfer(TDirection::FromDevice, &value, 1, true, [&] { return readRaw(&value, 1); }) == 1 ? value : 0;
}

quint32 TRS232Connector::readBuffer(quint8 *buffer, quint32 buffLength)
{
    if (check_Components() != 0)
        return 0;
    return transfer(TDirection::FromDevice, buffer, buffLength, true, [&] { return readRaw(buffer, buffLength); });
}

bool TRS232Connector::writeByte(quint8 byteValue)
{
    if (check_Components() != 0)
        return false;
    return writeBuffer(&byteValue, 1) == 1;
}

quint32 TRS232Connector::writeBuffer(const quint8 *buffer, quint32 buffLength)
{
    if (check_Components() != 0)
        return 0;
    return transfer(TDirection::ToDevice, buffer, buffLength, true, [&] { return writeRaw(buffer, buffLength); });
}

// ---- the line ------------------------------------------------------------

quint32 TRS232Connector::readRaw(quint8 *buffer, quint32 count)
{
    const TCommTimeouts &t = fCommTimeouts;
    const TWaitControl &w = *waitControl();
    const bool intervalLimited = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != kMaxDword;
    qint64 totalMs = qint64(t.ReadTotalTimeoutMultiplier) * count + t.ReadTotalTimeoutConstant;
    // No total limit configured means the default one: a read that returned at
    // once would have its caller ask again and again without sleeping.
    if (totalMs == 0)
        totalMs = kDefaultReadTotalMs;
    const QDeadlineTimer total = w.bound(totalMs);
    QDeadlineTimer gap(QDeadlineTimer::Forever);
    quint32 got = 0;
    while (got < count) {
        if (fPortImpl->bytesAvailable() > 0) {
            const qint64 n = fPortImpl->read(reinterpret_cast<char *>(buffer) + got, count - got);
            if (n <= 0)
                break;
            got += quint32(n);
            if (intervalLimited)
                gap.setRemainingTime(t.ReadIntervalTimeout);
            continue;
        }
        const qint64 remaining =
            std::min(total.remainingTime(), gap.isForever() ? total.remainingTime() : gap.remainingTime());
        const int slice = w.sliceMs(remaining);
        if (slice <= 0)
            break;
        // Sleeps in the kernel until data arrives or the slice is over.
        if (fPortImpl->waitForReadyRead(slice))
            continue;
        const bool timedOut =
            fPortImpl->error() == QSerialPort::TimeoutError || fPortImpl->error() == QSerialPort::NoError;
        fPortImpl->clearError();
        if (!timedOut && fPortImpl->bytesAvailable() == 0) {
            // The line is broken (device gone, peer hung up): the port answers at
            // once from now on. Let the read last its timeout so that a caller
            // that keeps asking does not spin.
            sleepStoppable(total.remainingTime());
            break;
        }
    }
    return got;
}

quint32 TRS232Connector::writeTimeLimitMs(quint32 count) const
{
    const TCommTimeouts &t = fCommTimeouts;
    const qint64 constant = t.WriteTotalTimeoutConstant != 0 ? t.WriteTotalTimeoutConstant : kDefaultWriteConstantMs;
    // One deadline for the whole write: the constant plus twice the bytes'
    // time on the line (ten bit times a byte). The per-byte multiplier only
    // ever shortens it; on its own it would let a line that stopped draining
    // hold a long request for minutes.
    const qint64 baud = fBaudRate > 0 ? fBaudRate : 115200;
    qint64 ms = constant + (qint64(count) * 10 * 1000 * 2 + baud - 1) / baud;
    if (t.WriteTotalTimeoutMultiplier != 0)
        ms = std::min<qint64>(ms, qint64(t.WriteTotalTimeoutMultiplier) * count + constant);
    return quint32(std::min<qint64>(ms, kMaxDword));
}

quint32 TRS232Connector::readTimeLimitMs() const
{
    const TCommTimeouts &t = fCommTimeouts;
    const qint64 total = qint64(t.ReadTotalTimeoutMultiplier) + t.ReadTotalTimeoutConstant;
    return quint32(std::min<qint64>(total != 0 ? total : kDefaultReadTotalMs, kMaxDword));
}

quint32 TRS232Connector::writeRaw(const quint8 *buffer, quint32 count)
{
    const TWaitControl &w = *waitControl();
    const QDeadlineTimer deadline = w.bound(writeTimeLimitMs(count));
    const qint64 queued = fPortImpl->write(reinterpret_cast<const char *>(buffer), count);
    if (queued < 0) {
        fPortImpl->clearError();
        return 0;
    }
    // Flush: wait until the port took everything, the deadline passed or a stop came.
    while (fPortImpl->bytesToWrite() > 0) {
        const int slice = w.sliceMs(deadline.remainingTime());
        if (slice <= 0)
            break;
        if (!fPortImpl->waitForBytesWritten(slice) && fPortImpl->error() != QSerialPort::TimeoutError &&
            fPortImpl->error() != QSerialPort::NoError)
            break;
        fPortImpl->clearError();
    }
    const qint64 pending = fPortImpl->bytesToWrite();
    if (pending > 0)
        fPortImpl->clear(QSerialPort::Output); // what did not go out in time is dropped
    fPortImpl->clearError();
    return quint32(std::max<qint64>(0, queued - pending));
}
