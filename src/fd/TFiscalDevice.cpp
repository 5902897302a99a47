/*
 * Runs one command against the register over the RS232 or TCP/IP connector, and keeps the error
 * code, status bytes and sniffer log in step with it. customCommand serialises callers, sends
 * status command 74 once before the first real command, and reads the result code from the first
 * answer field. executeCommand turns text into bytes with the device code page. exchange_Packet
 * builds the request and tries up to fRepeatCount times within one overall deadline:
 * prepare_Connection, sendAttempt, receive_Answer and then status evaluation, followed by a single
 * finish_Connection. The request buffer fMessage, the answer buffer fAnswer, fStatus and the
 * container's last error code are shared by every step. check_Components must pass before any of
 * them uses fDD or fMisc.
 */
#include "fd/TFiscalDevice.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/model/TPCR.h"
#include "fd/model/TROPOS.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"
#include "misc/TFDMisc.h"
#include "misc/UiHooks.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

// Command 74 is the first command after start-up; its answers are never rejected for raised status
// bits.
constexpr quint16 kStatusCommand = 74;
// With protocol_Type2 and no TAB in the input, this command's answer is split at commas and spaces
// as well.
constexpr quint16 kIdentificationCommand = 90;

// Error codes this component sets.
constexpr int kGeneralError = -1;
constexpr int kOpenError = -3;
constexpr int kTimeout = -6;
constexpr int kDeviceGone = -16; // "The device or resource does not exists."
constexpr int kStatusBitError = -23;
constexpr int kRequestTooLong = -10502; // upper limit of the input length
constexpr int kNotInteger = -10521;
constexpr int kMissingOutput = -10524;
constexpr int kMissingSoh = -33002;
constexpr int kNoContainer = -33017;
constexpr int kNoMisc = -33016;
constexpr int kNoConnector = -33019;
constexpr int kStopped = TFiscalDevice::kStoppedCode;
// Stands for a byte deadline (exitByTimeValue) of 0.
constexpr qint64 kDefaultByteDeadlineMs = 1000;

// Two upper-case digits and a space: 0x1B appends "1B ".
void appendHex(quint8 b, QString &target)
{
    static const char digits[] = "0123456789ABCDEF";
    target += QLatin1Char(digits[b >> 4]);
    target += QLatin1Char(digits[b & 0x0F]);
    target += QLatin1Char(' ');
}

// Returns a reference into the sniffer's hex rows; any cursor other than header or data selects
// the footer.
QString &sectionText(TSniffer *s, TSnifferByteCursor c, bool toDevice)
{
    TPacketValueRec &rec = c == TSnifferByteCursor::sbcHeader ? s->hexPacket.header
                           : c == TSnifferByteCursor::sbcData ? s->hexPacket.data
                                                              : s->hexPacket.footer;
    return toDevice ? rec.toDeviceValue : rec.fromDevceValue;
}

TSnifferByteCursor cursorFor(fdpacket::TAnswerDecoder::Section s)
{
    switch (s) {
    case fdpacket::TAnswerDecoder::Section::Header:
        return TSnifferByteCursor::sbcHeader;
    case fdpacket::TAnswerDecoder::Section::Data:
        return TSnifferByteCursor::sbcData;
    default:
        return TSnifferByteCursor::sbcFooter;
    }
}

// Empties one direction's repeat index, command, time, hex and text cells and its three packet
// sections; the other direction is left alone.
void clearSnifferDirection(TSniffer *s, bool toDevice)
{
    TSnifferValues &v = s->values;
    for (TSnifferValueRec *r : {&v.cRepeatIndex, &v.cCommand, &v.cDateTime, &v.cHEX, &v.cText})
        (toDevice ? r->toDeviceValue : r->fromDeviceValue).clear();
    for (TPacketValueRec *r : {&s->hexPacket.header, &s->hexPacket.data, &s->hexPacket.footer})
        (toDevice ? r->toDeviceValue : r->fromDevceValue).clear();
}

void setErrorColours(TSniffer *s)
{
    s->hexPacket.header.color = s->hexPacket.errorColor;
    s->hexPacket.data.color = s->hexPacket.errorColor;
    s->hexPacket.footer.color = s->hexPacket.errorColor;
    s->values.cHEX.cColor = s->hexPacket.errorColor;
    s->values.cText.cColor = s->hexPacket.errorColor;
}

} // namespace

// ---------------------------------------------------------------- life cycle

TFiscalDevice::TFiscalDevice(QObject *owner)
    : QObject(owner), fMessage(new quint8[fdpacket::kBufferSize]()), fAnswer(new quint8[fdpacket::kBufferSize]())
{
    // Both connectors share fWait, so a stop request or the command deadline reaches whichever one
    // is active.
    fRS232 = new TRS232Connector(this, this);
    fTCPIP = new TTCPIPConnector(this, this);
    fRS232->setWaitControl(&fWait);
    fTCPIP->setWaitControl(&fWait);
    fDD = new TDeviceDependent(this);
    fOPOS = new TROPOS(this);
}

TFiscalDevice::~TFiscalDevice()
{
    std::memset(fMessage.get(), 0, fdpacket::kBufferSize);
    std::memset(fAnswer.get(), 0, fdpacket::kBufferSize);
    // The connectors go first (an open port is closed), then the description
    // and the mirror, which the connectors may still have asked for.
    delete fRS232;
    fRS232 = nullptr;
    delete fTCPIP;
    fTCPIP = nullptr;
    delete fDD;
    fDD = nullptr;
    delete fOPOS;
    fOPOS = nullptr;
}

// ---------------------------------------------------------------- properties

void TFiscalDevice::setCommunicationType(TCommunicationType v)
{
    // Any other type becomes ct_Unknown; activeConnector then returns null and every command fails
    // with kNoConnector.
    fCommunicationType =
        v == TCommunicationType::ct_RS232 || v == TCommunicationType::ct_TCPIP ? v : TCommunicationType::ct_Unknown;
}

void TFiscalDevice::setErrorStyle(TErrorStyle v)
{
    // Other values are ignored and the previous style stays.
    if (v == TErrorStyle::errorCode || v == TErrorStyle::pfStyle)
        fErrorStyle = v;
}

QString TFiscalDevice::text_Output()
{
    // Returns an empty string if a component is missing. Otherwise it decodes the raw answer bytes
    // with the device's current code page.
    if (check_Components() != 0)
        return QString();
    return qn::cp::decode(fAnsiTextOutput, int(fDD->CodePage()));
}

TFDConnector *TFiscalDevice::activeConnector() const
{
    switch (fCommunicationType) {
    case TCommunicationType::ct_RS232:
        return fRS232;
    case TCommunicationType::ct_TCPIP:
        return fTCPIP;
    default:
        return nullptr;
    }
}

bool TFiscalDevice::connectorGetAfterConnect()
{
    return fDD && fDD->i90().getAfterConnect();
}

bool TFiscalDevice::connectorGetFromDevice()
{
    return fDD && fDD->i90().getFromDevice();
}

// ---------------------------------------------------------------- components and outcome

void TFiscalDevice::showMessage(const QString &text)
{
    // Without dialog hooks the message goes only to the Qt warning log.
    if (fDialogs)
        fDialogs->alert(QString(), text);
    else
        qWarning().noquote() << text;
}

// The container is checked first because without it no code can be stored. A missing misc
// component is recorded in the container, and its message is then shown. Returns 0 only when both
// components are present.
int TFiscalDevice::check_Components()
{
    if (!fErrContainer) {
        showMessage(QStringLiteral("Error container component not assigned. Please assign this component!"));
        return kNoContainer;
    }
    if (!fMisc) {
        fErrContainer->setLastErrorCode(kNoMisc);
        showMessage(fErrContainer->LastErrorMessage());
        return kNoMisc;
    }
    return 0;
}

void TFiscalDevice::setCode(int code)
{
    if (fErrContainer)
        fErrContainer->setLastErrorCode(code);
}

int TFiscalDevice::code() const
{
    // With no container the code reads as kNoContainer, so every "code() != 0" test treats that
    // case as failure.
    return fErrContainer ? fErrContainer->LastErrorCode() : kNoContainer;
}

TSniffer *TFiscalDevice::activeSniffer() const
{
    TFDConnector *c = activeConnector();
    return c ? c->Sniffer() : nullptr;
}

bool TFiscalDevice::snifferActive() const
{
    TSniffer *s = activeSniffer();
    return s && s->Active();
}

void TFiscalDevice::snifferLog(const QString &text, bool withDateTime)
{
    TSniffer *s = activeSniffer();
    if (s && s->Active() && s->saveToFile_isOn())
        s->logThis(text, withDateTime);
}

// The locale's short date plus time to the millisecond, for example "<short date> 14:03:07:125".
QString TFiscalDevice::timeStamp() const
{
    const TFormatSettings &fs = TFormatSettings::instance();
    return fs.formatDateTime(QString(fs.ShortDateFormat() + QStringLiteral(" hh:mm:ss:zzz")),
                             QDateTime::currentDateTime());
}

// Nothing is reported without a handler or an active sniffer. The handler gets the command UID and
// that direction's repeat index, three hex sections, text, time and command.
void TFiscalDevice::fireCommunication(const TCommunicationEvent &ev, bool success, bool toDevice)
{
    TSniffer *s = activeSniffer();
    if (!ev || !s || !s->Active())
        return;
    if (!toDevice)
        s->values.cDateTime.fromDeviceValue = timeStamp(); // taken just before the call
    const TSnifferValues &v = s->values;
    auto pick = [toDevice](const TSnifferValueRec &r) { return toDevice ? r.toDeviceValue : r.fromDeviceValue; };
    auto pickHex = [toDevice](const TPacketValueRec &r) { return toDevice ? r.toDeviceValue : r.fromDevceValue; };
    ev(this, success, s->snifferUIDRec.Value, pick(v.cRepeatIndex), pickHex(s->hexPacket.header),
       pickHex(s->hexPacket.data), pickHex(s->hexPacket.footer), pick(v.cText), pick(v.cDateTime), pick(v.cCommand));
}

// ---------------------------------------------------------------- packet exchange

bool TFiscalDevice::build_Packet(quint16 command, const quint8 *data, int length)
{
    const TPacketFormat f = fDD->LowLevel().ProtocolType();
    // The buffer and position are reset before the length check, so a refused request leaves an
    // empty packet with position 0.
    std::memset(fMessage.get(), 0, fdpacket::kBufferSize);
    fMessage_Position = 0;
    TSniffer *s = activeSniffer();
    if (s && s->Active())
        for (TPacketValueRec *r : {&s->hexPacket.header, &s->hexPacket.data, &s->hexPacket.footer})
            r->toDeviceValue.clear();
    if (length < 0 || length > fdpacket::maxRequestData(f))
        return false; // refused: nothing is built, nothing will be sent
    // The sequence number is derived from fSeqNumber; receive_Answer later reads it back out of
    // the built request.
    const quint8 seq = fdpacket::next_SeqNumber(f, fSeqNumber);
    fMessage_Position = fdpacket::buildRequest(f, seq, command, data, length, fMessage.get());
    // The raw input text is kept only while the sniffer is active; sendAttempt shows it and
    // prepare_Connection preserves it across an open.
    if (s && s->Active())
        fAnsiTextInput = QByteArray(reinterpret_cast<const char *>(data), length);
    if (s) {
        // The hex text of the request is kept whatever the sniffer's state.
        const int header = fdpacket::headerSize(f);
        // Bytes are split by position: with a header size of 4 and 3 data bytes, indexes 0–3 go to
        // the header, 4–6 to the data and 7 on to the footer.
        for (int i = 0; i < fMessage_Position; ++i) {
            const TSnifferByteCursor c = i < header            ? TSnifferByteCursor::sbcHeader
                                         : i < header + length ? TSnifferByteCursor::sbcData
                                                               : TSnifferByteCursor::sbcFooter;
            s->byteCursor = c;
            appendHex(fMessage[i], sectionText(s, c, true));
        }
    }
    return true;
}

// Loops until one byte arrives or a stop, a missing connector, a closed line or a deadline ends
// it. fHardExitByTime tells the caller that the failure was a time-out and not some other cause.
bool TFiscalDevice::read_DeviceByte(quint8 &b)
{
    fHardExitByTime = false;
    QElapsedTimer t0;
    t0.start();
    TFDConnector *c = activeConnector();
    for (;;) {
        if (!c) {
            setCode(kNoConnector);
            return false;
        }
        if (fWait.stopRequested()) {
            setCode(kStopped);
            return false;
        }
        // The command's overall deadline holds whatever the line sends.
        if (fWait.deadlinePassed()) {
            fHardExitByTime = true;
            return false;
        }
        bool got = false;
        try {
            quint32 count = 1;
            got = c->readByte(b, count);
        } catch (...) {
            got = false;
        }
        if (got) {
            TSniffer *s = c->Sniffer();
            if (s && s->Active()) {
                // SYN and NAK seen while the decoder is still in the header are waiting signals,
                // not answer bytes, so they are left out of the hex row.
                const bool control = b == fdwire::SYN || b == fdwire::NAK;
                if (!(control && s->byteCursor == TSnifferByteCursor::sbcHeader))
                    appendHex(b, sectionText(s, s->byteCursor, false));
            }
            return true;
        }
        // A failed read leaves b at 0.
        b = 0;
        if (fWait.stopRequested()) {
            setCode(kStopped);
            return false;
        }
        // A line that is no longer open answers at once: asking again until the
        // deadline would only spin. The attempt fails with the connector's code.
        if (!c->Active())
            return false;
        // The limit is measured from entry, so it bounds the wait for this one byte. With
        // exitByTime off, fReadLimitWithoutDeadline applies instead.
        const qint64 byteDeadline = c->exitByTimeValue() != 0 ? qint64(c->exitByTimeValue()) : kDefaultByteDeadlineMs;
        const qint64 limit = c->exitByTime() ? byteDeadline : fReadLimitWithoutDeadline;
        fHardExitByTime = t0.elapsed() >= limit || fWait.deadlinePassed();
        if (fHardExitByTime)
            return false;
    }
}

// Example: exitByTime on with value 0 gives 1000 ms. With a read limit of 300 ms the first byte
// takes ceil(1000/300) = 4 reads, that is 1200 ms. One attempt is write time + 1200 + 1000. The
// total is repeats × attempt + fSynAllowance, capped at fCommandTimeLimit.
qint64 TFiscalDevice::commandTimeBudget(int requestBytes) const
{
    const TFDConnector *c = activeConnector();
    if (!c)
        return fCommandTimeLimit;
    const qint64 byteDeadline = !c->exitByTime()            ? fReadLimitWithoutDeadline
                                : c->exitByTimeValue() != 0 ? qint64(c->exitByTimeValue())
                                                            : kDefaultByteDeadlineMs;
    // The first byte: whole connector reads until the byte deadline passed.
    const qint64 read = std::max<qint64>(c->readTimeLimitMs(), 1);
    const qint64 firstByte = std::max<qint64>(1, (byteDeadline + read - 1) / read) * read;
    const qint64 attempt = qint64(c->writeTimeLimitMs(quint32(std::max(requestBytes, 0)))) + firstByte + byteDeadline;
    const qint64 total = qint64(std::max(fRepeatCount, 1)) * attempt + fSynAllowance;
    return std::min(total, fCommandTimeLimit);
}

bool TFiscalDevice::receive_Answer(quint16 command)
{
    using R = fdpacket::TAnswerDecoder::Result;
    // The answer, fStatus and each mirror byte's raw value are zeroed first, so a failed reception
    // leaves all-zero statuses behind.
    std::memset(fAnswer.get(), 0, fdpacket::kBufferSize);
    fAnswer_Position = 0;
    std::memset(fStatus, 0, sizeof fStatus);
    for (int i = 0; i < 8; ++i)
        fDD->LowLevel().statusBytes().Byte(i).set_Value(0);
    TSniffer *s = activeSniffer();
    if (s && s->Active())
        for (TPacketValueRec *r : {&s->hexPacket.header, &s->hexPacket.data, &s->hexPacket.footer})
            r->fromDevceValue.clear();

    if (check_Components() != 0)
        return false;
    setCode(0);
    fAnsiTextOutput.clear();

    try {
        const TPacketFormat f = fDD->LowLevel().ProtocolType();
        // The answer carries the request's SEQ: the counter minus one with
        // wrap-around, read from the request itself so that it holds even when
        // the identification ran in between (open on each command).
        const quint8 seq = fMessage[f == TPacketFormat::protocol_Type1 ? 2 : 5];
        // The decoder writes the answer's data bytes into fAnswer and keeps the status bytes for
        // status(i).
        fDecoder.reset(f, seq, command, fAnswer.get());
        fHardExitByTime = false;
        for (;;) {
            if (s)
                s->byteCursor = cursorFor(fDecoder.section());
            quint8 b = 0;
            if (!read_DeviceByte(b)) {
                // Only a time-out, and not a stop, flushes the line and sets kTimeout. A stop
                // keeps kStopped, and other read failures keep the code the connector or
                // read_DeviceByte set.
                if (fHardExitByTime && !fWait.stopRequested()) {
                    try {
                        if (TFDConnector *c = activeConnector())
                            c->clearIOBuffers();
                    } catch (...) {
                    }
                    setCode(kTimeout);
                }
                return false;
            }
            const R r = fDecoder.feed(b);
            if (r == R::More)
                continue;
            // SYN means the device is still working; listeners are told and reading goes on,
            // bounded by the command deadline.
            if (r == R::Syn) {
                if (fOnWait)
                    fOnWait(this, fdwire::SYN);
                continue;
            }
            // NAK ends this attempt without a code of its own, leaving exchange_Packet free to try
            // again.
            if (r == R::Nak) {
                if (fOnWait)
                    fOnWait(this, fdwire::NAK);
                return false;
            }
            if (r == R::TooMuchGarbage) {
                setCode(kMissingSoh);
                return false;
            }
            // Data length and statuses are taken for every final decoder result, even one that is
            // not Done, so evaluateStatuses sees whatever arrived.
            fAnswer_Position = quint32(fDecoder.dataReceived());
            for (int i = 0; i < 8; ++i)
                fStatus[i] = fDecoder.status(i);
            if (r != R::Done)
                return false;
            break;
        }
        if (fAnswer_Position > 0)
            fAnsiTextOutput = QByteArray(reinterpret_cast<const char *>(fAnswer.get()), int(fAnswer_Position));
        return true;
    } catch (...) {
        return false;
    }
}

// A closed line is opened only in OCOEC mode; otherwise it fails with kOpenError. In both cases
// the code left afterwards decides.
bool TFiscalDevice::prepare_Connection()
{
    TFDConnector *c = activeConnector();
    if (!c)
        return false;
    try {
        if (!c->Active()) {
            if (fOCOEC_Mode) {
                // Opening may run the identification, whose commands reuse the
                // request buffer: keep this command's packet.
                const QByteArray packet(reinterpret_cast<const char *>(fMessage.get()), fMessage_Position);
                const QByteArray input = fAnsiTextInput;
                struct Restore {
                    TFiscalDevice *d;
                    const QByteArray &packet;
                    const QByteArray &input;
                    // The destructor also runs when openConnection throws, so the request is put
                    // back on every path out of this block.
                    ~Restore()
                    {
                        std::memcpy(d->fMessage.get(), packet.constData(), size_t(packet.size()));
                        d->fMessage_Position = qint32(packet.size());
                        d->fAnsiTextInput = input;
                    }
                } restore{this, packet, input};
                c->openConnection();
            } else
                setCode(kOpenError);
            if (code() != 0)
                return false;
        }
        // Success also requires that the buffer flush returns 0.
        return c->clearIOBuffers() == 0;
    } catch (...) {
        setCode(kGeneralError);
        return false;
    }
}

bool TFiscalDevice::finish_Connection()
{
    // A failure code from the exchange survives a successful finish. A line already closed counts
    // as finished with code 0, and in OCOEC mode the line is closed after each command.
    const int remembered = code();
    bool ok = false;
    TFDConnector *c = activeConnector();
    if (c) {
        try {
            if (!c->Active()) {
                setCode(0);
                ok = true;
            } else if (c->clearIOBuffers() == 0) {
                ok = true;
                if (fOCOEC_Mode) {
                    const int rc = c->closeConnection();
                    setCode(rc);
                    ok = rc == 0;
                }
            }
        } catch (...) {
            setCode(kGeneralError);
            ok = false;
        }
    }
    // Example: an exchange left at -23 and a clean close returning 0 end with code -23 again.
    if (remembered != 0 && ok)
        setCode(remembered);
    return ok;
}

bool TFiscalDevice::sendAttempt(int attempt, quint16 command)
{
    TFDConnector *c = activeConnector();
    TSniffer *s = activeSniffer();
    // Rows are logged only while the line is open as well as the sniffer active.
    const bool logging = s && s->Active() && c && c->Active();
    if (logging) {
        s->values.cRepeatIndex.toDeviceValue = QString::number(attempt);
        s->values.cCommand.toDeviceValue = QString::number(command);
        s->values.cDateTime.toDeviceValue = timeStamp();
        s->values.cText.toDeviceValue = qn::cp::decode(fAnsiTextInput, int(fDD->CodePage()));
        s->values.cHEX.toDeviceValue.clear(); // the connector records the bytes it writes
    }
    bool sent = false;
    if (!c) {
        setCode(kNoConnector);
    } else {
        try {
            c->writeBuffer(fMessage.get(), quint32(fMessage_Position));
            // The count is not examined: a short write shows up as a failed reception.
            setCode(0);
            sent = true;
        } catch (...) {
            setCode(kGeneralError);
        }
    }
    if (logging) {
        // The request's rows are logged once the connector has recorded the
        // written bytes, so that the hex row shows them.
        s->calculate_Headers(TDataDirection::toDevice);
        if (s->calc_FullRows()) {
            s->calculate_FullRows(TDataDirection::toDevice);
            if (s->saveToFile_isOn()) {
                s->logThis(s->full.text_ToDeviceRow, true);
                s->logThis(s->full.hex_ToDeviceRow, true);
            }
        }
    }
    // The sniffer colours show whether the write went through.
    if (s && s->Active()) {
        if (sent)
            s->setColorsFromMyColors();
        else
            setErrorColours(s);
    }
    fireCommunication(fOnSendCommand, sent, true);
    return sent;
}

bool TFiscalDevice::exchange_Packet(quint16 command, const quint8 *data, int length)
{
    if (check_Components() != 0)
        return false;
    // Every failure below that sets no code of its own reports kGeneralError.
    setCode(kGeneralError);
    const TPacketFormat format = fDD->LowLevel().ProtocolType();
    // protocol_Type1 carries one command byte: 0x1234 is sent as 0x34.
    if (format == TPacketFormat::protocol_Type1)
        command &= 0xFF;

    TSniffer *s = activeSniffer();
    if (s && s->Active()) {
        s->setColorsFromMyColors();
        // The UID counts commands, not attempts.
        s->snifferUIDRec.Value += 1;
    }
    if (s) {
        clearSnifferDirection(s, true);
        clearSnifferDirection(s, false);
    }
    fAnsiTextInput.clear();
    fAnsiTextOutput.clear();

    if (!build_Packet(command, data, length)) {
        setCode(kRequestTooLong);
        return false;
    }

    // One deadline for the whole command, every attempt and every wait in it;
    // an exchange nested in this one (the identification of an open on each
    // command) keeps within the outer deadline and hands it back afterwards.
    struct DeadlineScope {
        TWaitControl &w;
        const QDeadlineTimer outer;
        DeadlineScope(TWaitControl &wait, qint64 ms) : w(wait), outer(wait.deadline())
        {
            const QDeadlineTimer own(ms);
            // The earlier of the two deadlines wins: with 5 s left outside, a 3 s budget gives 3 s
            // and an 8 s budget gives the outer 5 s.
            w.setDeadline(outer.isForever() || own.deadline() < outer.deadline() ? own : outer);
        }
        ~DeadlineScope() { w.setDeadline(outer); }
    } deadline(fWait, commandTimeBudget(fMessage_Position));

    bool result = false;
    try {
        // A repeat count below 1 runs no attempt, and the command fails with kGeneralError.
        for (int attempt = 1; attempt <= fRepeatCount; ++attempt) {
            if (fWait.stopRequested()) {
                setCode(kStopped);
                break;
            }
            if (fWait.deadlinePassed()) {
                setCode(kTimeout);
                break;
            }
            // A failed open or flush moves on to the next attempt without sending, keeping the
            // code it set.
            if (!prepare_Connection())
                continue;
            // The bits of bytes in use are cleared before each send, so only bits set in this
            // answer are raised afterwards.
            clearStatusBitStates();
            if (snifferActive())
                activeSniffer()->setColorsFromMyColors();
            if (!sendAttempt(attempt, command))
                continue;

            // Receive.
            s = activeSniffer();
            const bool logging = s && s->Active();
            if (s)
                clearSnifferDirection(s, false);
            fAnsiTextOutput.clear();
            if (logging) {
                s->values.cRepeatIndex.fromDeviceValue = QString::number(attempt);
                s->values.cCommand.fromDeviceValue = QString::number(command);
                s->values.cDateTime.fromDeviceValue = timeStamp();
            }
            const bool received = receive_Answer(command);
            if (logging) {
                if (received)
                    s->setColorsFromMyColors();
                else
                    setErrorColours(s);
                TFDConnector *c = activeConnector();
                if (c && c->Active()) {
                    s->values.cText.fromDeviceValue = qn::cp::decode(fAnsiTextOutput, int(fDD->CodePage()));
                    if (s->calc_FullRows()) {
                        s->calculate_Headers(TDataDirection::fromDevice);
                        s->calculate_FullRows(TDataDirection::fromDevice);
                        if (s->saveToFile_isOn()) {
                            s->logThis(s->full.text_FromDeviceRow, true);
                            s->logThis(s->full.hex_FromDeviceRow, true);
                        }
                    }
                }
            }

            bool accepted = false;
            // protocol_Type1 skips status evaluation when nothing was received. A received answer
            // is rejected only when the command is not 74, no code is set and a checked status bit
            // is raised.
            if (format == TPacketFormat::protocol_Type1) {
                if (!received) {
                    fireCommunication(fOnReceiveAnswer, false, false);
                    continue;
                }
                evaluateStatuses();
                accepted = command == kStatusCommand || code() != 0 || !check_DeviceForStatusErrors();
            } else {
                // protocol_Type2 evaluates statuses even after a failed reception. The answer is
                // accepted only if it was received and no checked status bit is raised; that check
                // is skipped for command 74 or when a code is already set.
                evaluateStatuses();
                bool statusError = false;
                if (command != kStatusCommand && code() == 0)
                    statusError = check_DeviceForStatusErrors();
                accepted = received && !statusError;
            }
            if (logging) {
                if (accepted)
                    s->setColorsFromMyColors();
                else
                    setErrorColours(s);
            }
            fireCommunication(fOnReceiveAnswer, accepted, false);
            if (accepted) {
                setCode(0);
                result = true;
                break;
            }
        }
    } catch (...) {
        result = false;
    }
    // Runs once after all attempts, not per attempt; the code the loop left is kept when finishing
    // succeeds.
    finish_Connection();
    return result;
}

// ---------------------------------------------------------------- status bytes

void TFiscalDevice::clearStatusBitStates()
{
    TLowLevel &ll = fDD->LowLevel();
    // Only the bytes in use are cleared.
    const int count = ll.statusBytes().GetByteCountInUse();
    for (int b = 0; b < count; ++b)
        for (int i = 0; i < 8; ++i)
            ll.set_sBytesState(b, i, false);
}

// Stores the raw byte in the mirror and raises each set bit. Cleared bits are not lowered here;
// clearStatusBitStates did that before the send. Example: 0x05 raises bits 0 and 2.
void TFiscalDevice::calculate_StatusBits(int byteIndex)
{
    try {
        // An index outside 0..7 reads as 0 and raises no bit.
        const quint8 value = byteIndex >= 0 && byteIndex < 8 ? fStatus[byteIndex] : 0;
        TLowLevel &ll = fDD->LowLevel();
        if (byteIndex >= 0 && byteIndex < 8)
            ll.statusBytes().Byte(byteIndex).set_Value(value);
        for (int bit = 7; bit >= 0; --bit)
            if (value & (1u << bit))
                ll.set_sBytesState(byteIndex, bit, true);
    } catch (const std::exception &e) {
        setCode(kGeneralError);
        snifferLog(QStringLiteral("TFiscalDevice.calculate_StatusBits: ") + QString::fromUtf8(e.what()), true);
        // The exception is passed on. evaluateStatuses stops at it and still notifies the status
        // listeners.
        throw;
    }
}

void TFiscalDevice::evaluateStatuses()
{
    try {
        const int count = fDD->LowLevel().statusBytes().GetByteCountInUse();
        for (int b = 0; b < count; ++b)
            calculate_StatusBits(b);
    } catch (...) {
        // reported by calculate_StatusBits; the listeners still hear of it
    }
    if (fOnStatusChange)
        fOnStatusChange(this);
}

// Scans byte 0 upward and each byte from bit 7 down; the first bit that is both raised and checked
// at errorCheckType's level sets -23 and ends the scan. The code is reset to 0 first, and the
// return value is true whenever a code is set.
bool TFiscalDevice::check_DeviceForStatusErrors()
{
    setCode(0);
    fErrorInStatuses = false;
    try {
        const TLowLevel &ll = fDD->LowLevel();
        const int count = ll.statusBytes().GetByteCountInUse();
        const TErrorChecking level = ll.errorCheckType();
        for (int b = 0; b < count && !fErrorInStatuses; ++b)
            for (int bit = 7; bit >= 0; --bit)
                if (ll.get_sBytesCheckingFor(b, bit, level) && ll.get_sBytesState(b, bit)) {
                    setCode(kStatusBitError);
                    fErrorInStatuses = true;
                    break;
                }
    } catch (...) {
        setCode(kGeneralError);
    }
    return code() != 0;
}

// ---------------------------------------------------------------- command execution

QString TFiscalDevice::transliterateIn(const QString &text) const
{
    // Maps U+10D0..U+10EF one to one onto U+0430..U+044F and U+10F0 onto U+0451; transliterateOut
    // reverses this. Example: U+10D3 becomes U+0433.
    QString out = text;
    for (QChar &ch : out) {
        const char16_t u = ch.unicode();
        if (u >= 0x10D0 && u <= 0x10EF)
            ch = QChar(char16_t(0x0430 + (u - 0x10D0)));
        else if (u == 0x10F0)
            ch = QChar(char16_t(0x0451));
    }
    return out;
}

QString TFiscalDevice::transliterateOut(const QString &text) const
{
    QString out = text;
    for (QChar &ch : out) {
        const char16_t u = ch.unicode();
        if (u >= 0x0430 && u <= 0x044F)
            ch = QChar(char16_t(0x10D0 + (u - 0x0430)));
        else if (u == 0x0451)
            ch = QChar(char16_t(0x10F0));
    }
    return out;
}

bool TFiscalDevice::executeCommand(quint16 command, const QString &inputText, QString &outputText)
{
    if (check_Components() != 0)
        return false;
    // Transliteration and special-symbol preparation apply only with code 16. With another custom
    // code the text is encoded unchanged.
    const bool custom = fDD->CustomCodePage() && fDD->CustomCodePageCode() == 16;
    bool result = false;
    try {
        QByteArray bytes;
        if (fDD->CustomCodePage()) {
            QString text = custom ? transliterateIn(inputText) : inputText;
            if (custom)
                text = fMisc->prepare_InputForSpecialSymbols(text);
            bytes = qn::cp::encode(text, int(fDD->CodePage()));
        } else {
            bytes = qn::cp::encode(inputText, int(fDD->CodePage()));
        }
        result = exchange_Packet(command, reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()));
    } catch (...) {
        result = false;
    }
    // The answer text is returned even when the exchange failed, so partial data reaches the
    // caller.
    const QString out = text_Output();
    outputText = custom ? transliterateOut(out) : out;
    return result;
}

// Example with TAB as delimiter: "0\t12\t" gives "0" and "12", and "a\t\tb" gives "a", "" and "b".
// Delimiters longer than one character are ignored, and matching ignores case.
void TFiscalDevice::splitAnswer(const QString &text)
{
    fAnswerFieldsList.clear();
    if (text.isEmpty())
        return;
    if (fDelimitersList.isEmpty()) {
        fAnswerFieldsList.append(text);
        return;
    }
    // Single-character delimiters; a field ends at every delimiter, a trailing
    // delimiter adds no empty field.
    QString delimiters;
    for (const QString &d : std::as_const(fDelimitersList))
        if (d.size() == 1)
            delimiters += d.at(0).toLower();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (delimiters.contains(ch.toLower())) {
            fAnswerFieldsList.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        fAnswerFieldsList.append(text.mid(start));
}

bool TFiscalDevice::customCommand(quint16 CommandValue, const QString &inputText, QString &outputText)
{
    if (check_Components() != 0)
        return false;
    // The lock serialises whole commands, including the first-command status request;
    // check_Components runs before it.
    QMutexLocker locker(&fLock);
    if (fWait.stopRequested()) {
        setCode(kStopped); // nothing is sent after a stop
        return false;
    }
    bool result = false;
    if (!activeConnector()) {
        // Bluetooth, Linea and unknown connection types are not served.
        setCode(kNoConnector);
        outputText.clear();
        return false;
    }
    const bool wide = fDD->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2;
    const bool bare90 = wide && CommandValue == kIdentificationCommand && !inputText.contains(QLatin1Char('\t'));
    try {
        bool proceed = true;
        // Status command 74 is sent before the first command and repeated until it succeeds. If it
        // fails, the requested command is not sent.
        if (fFirstCommand) {
            if (executeCommand(kStatusCommand, QString(), outputText)) {
                fFirstCommand = false;
            } else {
                // Refused or garbled on every attempt (NAK, bad checksum) leaves
                // no code of its own: the failure is a missing answer, as for
                // any other command.
                if (code() == 0)
                    setCode(kMissingOutput);
                proceed = false;
            }
        }
        if (proceed) {
            if (bare90) {
                for (const QString &d : {QStringLiteral(","), QStringLiteral(" ")})
                    if (!fDelimitersList.contains(d))
                        fDelimitersList.append(d);
            }
            outputText.clear();
            result = executeCommand(CommandValue, inputText, outputText);
            // A failed exchange keeps its own code (port not open, refused
            // request, stray bytes, status error) rather than being reported as
            // a missing answer or as the success code of an answer it rejected.
            const int exchangeCode = result ? 0 : code();
            // After a time-out the answer is not split and the code stays kTimeout.
            if (code() != kTimeout) {
                splitAnswer(outputText);
                // With protocol_Type2 the first answer field is the device's result code. "-5"
                // sets -5 even after a successful exchange, a non-integer field sets kNotInteger,
                // and "0" after a failed exchange keeps the exchange's code. A bare 90 takes no
                // code from its fields. The return value stays that of executeCommand.
                if (wide) {
                    if (fAnswerFieldsList.isEmpty()) {
                        setCode(exchangeCode != 0 ? exchangeCode : kMissingOutput);
                    } else if (!bare90) {
                        bool ok = false;
                        const int value = fAnswerFieldsList.first().toInt(&ok);
                        if (!ok)
                            setCode(kNotInteger);
                        else
                            setCode(value == 0 && exchangeCode != 0 ? exchangeCode : value);
                    }
                }
            }
        }
    } catch (...) {
        result = false;
    }
    // A line whose device vanished fails with that cause, not with the
    // general or input/output error the exchange was left with.
    if (!result && code() != kTimeout && code() != kStopped) {
        const TFDConnector *c = activeConnector();
        if (c && c->deviceGone())
            setCode(kDeviceGone);
    }
    if (bare90) {
        fDelimitersList.removeAll(QStringLiteral(","));
        fDelimitersList.removeAll(QStringLiteral(" "));
    }
    return result;
}

// ---------------------------------------------------------------- other operations

bool TFiscalDevice::set_PacketFormat(TPacketFormat packetFormat)
{
    // Switching the format rebuilds the status table from scratch: INI files, descriptions folder
    // request, byte count and field sizes, then default texts and flags for all bits.
    if (check_Components() != 0)
        return false;
    try {
        TLowLevel &ll = fDD->LowLevel();
        ll.setFileFormat(TStatusFileFormats::sft_INI);
        ll.setDescriptionsFolder(QString());
        ll.set_sBytesStatusPacketFormat(packetFormat);
        ll.init_Statuses();
        // The standard answer delimiter of the format, so that answers split
        // before the first identification read.
        fDelimitersList.clear();
        // protocol_Type1 answers split at commas, all others at TAB.
        fDelimitersList.append(packetFormat == TPacketFormat::protocol_Type1 ? QStringLiteral(",")
                                                                             : QStringLiteral("\t"));
        return true;
    } catch (...) {
        return false;
    }
}

// The lookups of described commands (find, findAndExecute) and their
// registration are defined in fd/commands.

void TFiscalDevice::clear_PCRs()
{
    fDD->pcrs().Clear();
}

bool TFiscalDevice::add_PCR(const QString &t_UnicCode, const QString &t_Name, TVelmar_ItIsType t_ItIs,
                            TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
                            const QString &t_Value, int t_SourceIndex_1, int t_SourceIndex_2, const QString &t_Version)
{
    try {
        // A null item from Add counts as failure, as does any throw while the values are set.
        TPCRItem *item = fDD->pcrs().Add();
        if (!item)
            return false;
        return item->set_PCRValues(t_UnicCode, t_Name, t_ItIs, t_MayUseAfter, t_ReadWriteType, t_ValueType, t_Value,
                                   t_SourceIndex_1, t_SourceIndex_2, t_Version);
    } catch (...) {
        return false;
    }
}
