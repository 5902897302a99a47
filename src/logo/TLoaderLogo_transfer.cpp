// Logo transfers: the file upload in Base64 chunks (START, chunks, STOPP,
// UPDATE) of the current packet format, the row transfer of the older packet
// format and the download of the stored logo.
#include "logo/TLoaderLogo.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "misc/SafeFiles.h"
#include "misc/TFDMisc.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Terminator appended to each upload command text in the errorCode error style; pfStyle sends the
// texts bare.
const QString kTab = QStringLiteral("\t");

// Accepts only values that fit in 16 bits, so the quint16 cast in sendCommand never truncates:
// 65535 passes, while 65536 and any negative number are refused.
bool isCommandNumber(qint32 command)
{
    return command >= 0 && command <= 0xFFFF;
}

// Restores the sniffer's noted state and does the other clean-up of a
// transfer however it ends.
template <typename F> struct Finally {
    F f;
    // Runs f whenever the enclosing block is left, by return or by exception. A destructor is
    // noexcept, so an exception escaping f would call std::terminate.
    ~Finally() { f(); }
};
template <typename F> Finally(F) -> Finally<F>;

} // namespace

// Cuts the first field off source and drops the delimiter with it. When no delimiter is found, or
// the delimiter is empty, the whole rest is returned and source is left empty. Example with a tab
// delimiter: 0 tab 1F4 tab gives 0 and leaves 1F4 tab.
QString TLoaderLogo::takeField(QString &source, const QString &delimiter) const
{
    const qsizetype at = delimiter.isEmpty() ? -1 : source.indexOf(delimiter);
    QString value;
    if (at < 0) {
        value = source;
        source.clear();
    } else {
        value = source.left(at);
        source.remove(0, at + delimiter.size());
    }
    return value;
}

TSniffer *TLoaderLogo::currentSniffer() const
{
    switch (fFiscalDevice->CommunicationType()) {
    case TCommunicationType::ct_RS232:
        return fFiscalDevice->RS232() ? fFiscalDevice->RS232()->Sniffer() : nullptr;
    case TCommunicationType::ct_TCPIP:
        return fFiscalDevice->TCPIP() ? fFiscalDevice->TCPIP()->Sniffer() : nullptr;
    default:
        return nullptr;
    }
}

// Keeps the input in iString and clears oString first, so a failed command never leaves an earlier
// answer to be parsed.
bool TLoaderLogo::sendCommand(qint32 command, const QString &input)
{
    if (!isCommandNumber(command))
        throw EFDException(QStringLiteral("Command number %1 is out of range").arg(command));
    iString = input;
    oString.clear();
    return fFiscalDevice->customCommand(quint16(command), input, oString);
}

// Records the code through setCode and returns it. A 0 is turned into -1, so a failure never reads
// as success to callers that test for 0.
int TLoaderLogo::failure(int code)
{
    if (code == 0)
        code = -1;
    setCode(code);
    return code;
}

// Outcome of a command that could not be sent: the container's last error code, or -1 when there
// is no container or that code is 0.
int TLoaderLogo::commandFailure()
{
    TErrContainer *errors = container();
    return failure(errors ? errors->LastErrorCode() : -1);
}

// Consumes the leading fields of oString and leaves the rest for compareCheckSum. In the errorCode
// style the first field only has to be a number, and the outcome is the container's last error
// code. In pfStyle a leading P passes with nothing consumed; otherwise the second field is the
// code, so a second field of -2 gives -2.
int TLoaderLogo::checkAnswer()
{
    if (oString.isEmpty())
        return commandFailure();
    switch (fFiscalDevice->ErrorStyle()) {
    case TErrorStyle::errorCode: {
        const QString field = takeField(oString, fDelimiters.Send());
        bool ok = false;
        field.toInt(&ok);
        if (!ok)
            return failure(kNotANumber);
        // A refusal: the register's code is the outcome, shown once by the caller.
        const int code = container()->LastErrorCode();
        return code == 0 ? 0 : failure(code);
    }
    case TErrorStyle::pfStyle: {
        if (oString.startsWith(QLatin1Char('P')))
            return 0;
        takeField(oString, fDelimiters.Send());
        const QString second = takeField(oString, fDelimiters.Send());
        bool ok = false;
        const int code = second.toInt(&ok);
        return failure(ok ? code : kNotANumber);
    }
    }
    return failure(-1);
}

// Reads the device's running checksum as hexadecimal from what checkAnswer left. In pfStyle the
// first field is still in place and is skipped here. A field that is not hex counts as 0. Example:
// a sum of 500 matches the field 1F4.
int TLoaderLogo::compareCheckSum(qint32 calculated)
{
    QString field = takeField(oString, fDelimiters.Send());
    if (fFiscalDevice->ErrorStyle() == TErrorStyle::pfStyle)
        field = takeField(oString, fDelimiters.Send());
    bool ok = false;
    const quint32 value = field.toUInt(&ok, 16);
    const qint32 device = ok ? qint32(value) : 0;
    return device == calculated ? 0 : failure(kWrongCheckSum);
}

void TLoaderLogo::progressReset()
{
    fProgressTotal = 0;
    fProgressPending = 0;
    fProgressChunks = 0;
}

// With a step of 0 or 1, every call adds its bytes. With a larger step, bytes wait in
// fProgressPending and reach the total only on every step-th call. Example, step 3 with 100-byte
// calls: the first two calls report 0 and the third reports 300. raiseProgress fires on each call
// either way.
void TLoaderLogo::progressAdd(qint64 bytes)
{
    const qint32 step = fEventsSettings.PorgressStep();
    if (step <= 1) {
        fProgressTotal += bytes;
        if (fEventsSettings.ActiveProcessMessages())
            pumpMessages();
    } else {
        fProgressPending += bytes;
        if (++fProgressChunks >= step) {
            fProgressTotal += fProgressPending;
            fProgressPending = 0;
            fProgressChunks = 0;
            if (fEventsSettings.ActiveProcessMessages())
                pumpMessages();
        }
    }
    raiseProgress(fProgressTotal);
}

// Gives -16 when the path is not a regular file. Gives -1 when components are missing, the packet
// format is unknown or looking it up throws. The older format goes to rowTransfer without the line
// check or the sniffer handling; the current one continues to the Base64 upload.
int TLoaderLogo::load_FromFile(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return -16;
    if (!components())
        return -1;
    try {
        TDeviceDependent *dd = fFiscalDevice->dd();
        if (!dd)
            return -1;
        switch (dd->LowLevel().ProtocolType()) {
        case TPacketFormat::protocol_Type1:
            return rowTransfer(FileName);
        case TPacketFormat::protocol_Type2:
            break;
        default:
            return -1;
        }
    } catch (...) {
        return -1;
    }

    if (!lineSupported())
        return -1;
    int result = -1;
    {
        // The cleanup runs when this block ends, after result is set, whether fileTransfer
        // returned or something threw.
        Finally cleanUp{beginTransfer()};
        try {
            QFile file(FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EFDException(file.errorString());
            MemStream = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw EFDException(file.errorString());
            file.close();
            fStreamPos = 0;
            result = fileTransfer();
        } catch (...) {
            result = -1;
        }
    }
    return result;
}

// Sends START, then the file in chunks of kUploadChunk bytes as Base64. Each chunk's answer
// carries the running byte sum, which must match ours. Then comes STOPP with the final sum and,
// unless stopped, UPDATE. The first non-zero code ends the transfer and is returned.
int TLoaderLogo::fileTransfer()
{
    raiseStart(MemStream.size());
    const TErrorStyle style = fFiscalDevice->ErrorStyle();
    if (style != TErrorStyle::errorCode && style != TErrorStyle::pfStyle) {
        alert(QStringLiteral("Unknown error style."));
        return -1;
    }
    const QString end = style == TErrorStyle::errorCode ? kTab : QString();

    // Sends one upload command and checks its answer: 0, or the code that ends
    // the transfer (the register's refusal, or why the command failed).
    auto upload = [&](const QString &text) {
        return sendCommand(fUploadCommand, text) ? checkAnswer() : commandFailure();
    };

    if (const int code = upload(QStringLiteral("START") + end))
        return code;

    // Cleared only after START is accepted, and tested only after a chunk has been sent and
    // checked.
    fStop = false;
    quint32 sum = 0;
    progressReset();
    for (;;) {
        // The loop ends on the first chunk shorter than kUploadChunk. A file whose size is an
        // exact multiple of the chunk size ends with a pass where n is 0, which sends nothing.
        const qsizetype n = std::min<qsizetype>(kUploadChunk, MemStream.size() - fStreamPos);
        if (n > 0) {
            const QByteArray chunk = MemStream.mid(fStreamPos, n);
            fStreamPos += n;
            if (const int code = upload(QString::fromLatin1(chunk.toBase64()) + end))
                return code;
            for (char b : chunk)
                sum += quint8(b);
            if (const int code = compareCheckSum(qint32(sum)))
                return code;
            progressAdd(n);
        }
        if (n != kUploadChunk || fStop)
            break;
    }

    if (const int code = upload(QStringLiteral("STOPP") + end))
        return code;
    if (const int code = compareCheckSum(qint32(sum)))
        return code;
    // A stopped transfer still closes with STOPP and a checked sum, but skips UPDATE and reports
    // 0.
    if (fStop)
        return 0;
    return upload(QStringLiteral("UPDATE") + end);
}

bool TLoaderLogo::lineSupported() const
{
    const TCommunicationType type = fFiscalDevice->CommunicationType();
    return type == TCommunicationType::ct_RS232 || type == TCommunicationType::ct_TCPIP;
}

// Sets the sniffer to the transfer setting and returns the undo step that Finally runs. The
// QPointer turns null if the sniffer is deleted meanwhile, and the restore is then skipped.
// raiseEnd is wrapped because the step runs inside a destructor.
std::function<void()> TLoaderLogo::beginTransfer()
{
    QPointer<TSniffer> sniffer = currentSniffer();
    const bool snifferWasActive = sniffer && sniffer->Active();
    if (sniffer)
        sniffer->setActive(fEventsSettings.ActiveSniffer());
    return [this, sniffer, snifferWasActive] {
        MemStream.clear();
        fStreamPos = 0;
        try {
            raiseEnd();
        } catch (...) {
        }
        settings_Save_ToFile();
        if (sniffer)
            sniffer->setActive(snifferWasActive);
    };
}

// clearAndLoad and image_Convert_2_GrayScale must both return 0 before any row is sent. Each of
// the kRowCount rows is then read from fImage and sent as the row number, a comma and its bits in
// hex. A row counts as sent when sendCommand succeeds, and the first failure stops the loop.
// raiseEnd fires whatever the outcome.
int TLoaderLogo::rowTransfer(const QString &FileName)
{
    if (!fImage)
        return -1;
    int result = clearAndLoad(FileName);
    if (result == 0)
        result = image_Convert_2_GrayScale();

    if (result == 0) {
        try {
            for (int row = 0; row < kRowCount && result == 0; ++row) {
                // 576 positions, the leftmost in bit 7 of the first byte. A
                // position is dark when its colour is at most 0x808080;
                // positions outside the picture are sent light, so a picture
                // narrower or lower than the print line adds no black band.
                QByteArray bits(kRowPositions / 8, '\0');
                for (int column = 0; column < kRowPositions; ++column) {
                    const quint32 colour = fImage ? fImage->pixel(column, row) : TPictureControl::kOutside;
                    if (colour != TPictureControl::kOutside && colour <= 0x808080u)
                        bits[column / 8] = char(quint8(bits[column / 8]) | (0x80 >> (column % 8)));
                }
                const QString text = TFDMisc::prepare_InputForSpecialSymbols(QString::number(row) + QLatin1Char(',') +
                                                                             QString::fromLatin1(bits.toHex()));
                fUploadCommand = kRowCommand;
                if (!sendCommand(kRowCommand, text))
                    result = commandFailure();
                else if (fEventsSettings.ActiveProcessMessages())
                    pumpMessages();
            }
        } catch (...) {
            result = -1;
        }
    }
    setCode(result);
    try {
        raiseEnd();
    } catch (...) {
    }
    return result;
}

// Requests count bytes at offset as five upper-case hex digits, the receive delimiter, count in
// decimal and the send delimiter; offset 300 becomes 0012C. The status is read as in checkAnswer
// for each style. kBadCount, or kEndOfData with an empty data field, means End.
TLoaderLogo::TChunk TLoaderLogo::downloadChunk(qint64 offset, int count, int &failureCode)
{
    const QString receive = fDelimiters.Recieve();
    const QString text = QStringLiteral("%1").arg(offset, 5, 16, QLatin1Char('0')).toUpper() + receive +
                         QString::number(count) + fDelimiters.Send();
    if (!sendCommand(fDownloadCommand, text)) {
        failureCode = commandFailure();
        return TChunk::Failed;
    }
    QString answer = oString;
    QString codeText;
    if (fFiscalDevice->ErrorStyle() == TErrorStyle::pfStyle) {
        const bool pass = answer.startsWith(QLatin1Char('P'));
        takeField(answer, receive);
        codeText = pass ? QStringLiteral("0") : takeField(answer, receive);
    } else {
        codeText = takeField(answer, receive);
    }
    bool ok = false;
    const int code = codeText.toInt(&ok);
    auto failed = [&](int cause) {
        failureCode = failure(cause);
        return TChunk::Failed;
    };
    if (!ok)
        return failed(kNotANumber);
    if (code == kBadCount)
        return TChunk::End; // the register refuses the count: no whole chunk left
    if (code != 0 && code != kEndOfData)
        return failed(code);
    const QString field = takeField(answer, receive);
    if (code == kEndOfData && field.isEmpty())
        return TChunk::End; // nothing left at this offset
    const QByteArray hex = TFDMisc::convert_WideString_ToAnsiString(field, 1251);
    // The whole field is decoded before anything is kept, so a bad field adds
    // no bytes and the stream stays in step with the offsets.
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        // A digit's value is its place in the lower-case digit list, so A-F and a-f both work: 4F
        // gives 4 << 4 | 15, which is 0x4F. An odd last digit is never read and shows up as a
        // length mismatch.
        const int high = QByteArray("0123456789abcdef").indexOf(char(QChar::toLower(uint(uchar(hex[i])))));
        const int low = QByteArray("0123456789abcdef").indexOf(char(QChar::toLower(uint(uchar(hex[i + 1])))));
        if (high < 0 || low < 0)
            return failed(-1);
        bytes.append(char(high << 4 | low));
    }
    // A chunk must bring what was asked for: a short one would shift every
    // later byte against its offset.
    if (bytes.size() != count)
        return failed(kWrongDataLength);
    MemStream.append(bytes);
    return TChunk::Data;
}

// MemStream is emptied first because download only appends. The file is written only when download
// returned 0, and the cleanup clears MemStream again after the write.
int TLoaderLogo::save_ToFile(const QString &FileName)
{
    if (!components())
        return -1;
    if (!lineSupported())
        return -1;
    int result = -1;
    {
        Finally cleanUp{beginTransfer()};
        MemStream.clear();
        try {
            result = download();
            if (result == 0) {
                QString why;
                if (!qn::files::writeFile(FileName, MemStream, qn::files::TTarget::UserChosen, &why)) {
                    alert(why); // the code alone could not say which file and why
                    result = failure(-1);
                }
            }
        } catch (...) {
            result = failure(-1);
        }
    }
    return result;
}

// First asks for the size with offset 0 and count 0, then fetches whole chunks and then single
// bytes for the tail. Example: if a 1000-byte logo is served in chunks of 256, three chunks bring
// 768 bytes. Once the register refuses another whole chunk, 232 one-byte requests follow until it
// reports the end.
int TLoaderLogo::download()
{
    const QString receive = fDelimiters.Recieve();
    progressReset();

    // The size of the stored logo: the download must bring exactly that many bytes.
    if (!sendCommand(fDownloadCommand, QStringLiteral("00000") + receive + QStringLiteral("0") + receive))
        return commandFailure();
    qint64 size = -1;
    {
        QString answer = oString;
        const QString first = takeField(answer, receive);
        if (fFiscalDevice->ErrorStyle() == TErrorStyle::pfStyle) {
            if (first != QLatin1String("P")) {
                bool ok = false;
                const int code = takeField(answer, receive).toInt(&ok);
                return failure(ok ? code : kNotANumber);
            }
        } else {
            bool ok = false;
            const int code = first.toInt(&ok);
            if (!ok || code != 0)
                return failure(ok ? code : kNotANumber);
        }
        bool ok = false;
        const qint64 value = takeField(answer, receive).toLongLong(&ok);
        if (!ok || value < 0)
            return failure(kNotANumber);
        size = value;
    }
    raiseStart(size);

    qint64 offset = 0;
    // Whole chunks go through progressAdd and its batching, while each single byte adds to the
    // total and reports at once.
    for (const int count : {int(kDownloadChunk), 1}) {
        while (!fStop) {
            int code = 0;
            const TChunk chunk = downloadChunk(offset, count, code);
            if (chunk == TChunk::Failed)
                return code;
            if (chunk == TChunk::End)
                break;
            // More than announced: the register is not handing out the logo it sized.
            if (MemStream.size() > size)
                return failure(kWrongDataLength);
            offset += count;
            if (count == kDownloadChunk) {
                progressAdd(count);
            } else {
                ++fProgressTotal;
                raiseProgress(fProgressTotal);
            }
            if (fEventsSettings.ActiveProcessMessages())
                pumpMessages();
        }
        // A stop in either pass ends with -1, so save_ToFile writes nothing.
        if (fStop)
            return failure(-1);
    }
    if (MemStream.size() != size)
        return failure(kWrongDataLength);
    setCode(0);
    return 0;
}
