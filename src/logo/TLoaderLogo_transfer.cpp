// Logo transfers: the file upload in Base64 chunks (START, chunks, STOPP,
// UPDATE) of the current packet format, the row transfer of the older packet
// format and the download of the stored logo.
#include "logo/TLoaderLogo.h"

#include "errors/TErrContainer.h"
#include "fd/TDeviceDependent.h"
#include "fd/TFiscalDevice.h"
#include "misc/TFDMisc.h"
#include "transport/TRS232Connector.h"
#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kTab = QStringLiteral("\t");

bool isCommandNumber(qint32 command)
{
    return command >= 0 && command <= 0xFFFF;
}

// Restores the sniffer's noted state and does the other clean-up of a
// transfer however it ends.
template <typename F> struct Finally {
    F f;
    ~Finally() { f(); }
};
template <typename F> Finally(F) -> Finally<F>;

} // namespace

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

bool TLoaderLogo::sendCommand(qint32 command, const QString &input)
{
    if (!isCommandNumber(command))
        throw EFDException(QStringLiteral("Command number %1 is out of range").arg(command));
    iString = input;
    oString.clear();
    return fFiscalDevice->customCommand(quint16(command), input, oString);
}

bool TLoaderLogo::checkAnswer()
{
    if (oString.isEmpty())
        return false;
    TErrContainer *errors = container();
    switch (fFiscalDevice->ErrorStyle()) {
    case TErrorStyle::errorCode: {
        const QString field = takeField(oString, fDelimiters.Send());
        bool ok = false;
        field.toInt(&ok);
        if (!ok) {
            setCode(-1);
            return false;
        }
        if (errors->LastErrorCode() != 0) {
            alert(QStringLiteral("Error message from the errors engine: ") + errors->LastErrorMessage());
            alert(QStringLiteral("Error code from data: ") + field);
            return false;
        }
        return true;
    }
    case TErrorStyle::pfStyle: {
        if (oString.startsWith(QLatin1Char('P')))
            return true;
        takeField(oString, fDelimiters.Send());
        const QString second = takeField(oString, fDelimiters.Send());
        bool ok = false;
        second.toInt(&ok);
        if (ok)
            alert(QStringLiteral("Value from data: ") + second);
        else
            setCode(-1);
        return false;
    }
    }
    return false;
}

bool TLoaderLogo::compareCheckSum(qint32 calculated)
{
    QString field = takeField(oString, fDelimiters.Send());
    if (fFiscalDevice->ErrorStyle() == TErrorStyle::pfStyle)
        field = takeField(oString, fDelimiters.Send());
    bool ok = false;
    const quint32 value = field.toUInt(&ok, 16);
    const qint32 device = ok ? qint32(value) : 0;
    if (device == calculated)
        return true;
    alert(QString::asprintf("Incorrect check sum! Readed check sum: %d. Calc check sum: %d", device, calculated));
    return false;
}

void TLoaderLogo::progressReset()
{
    fProgressTotal = 0;
    fProgressPending = 0;
    fProgressChunks = 0;
}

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

int TLoaderLogo::fileTransfer()
{
    raiseStart(MemStream.size());
    const TErrorStyle style = fFiscalDevice->ErrorStyle();
    if (style != TErrorStyle::errorCode && style != TErrorStyle::pfStyle) {
        alert(QStringLiteral("Unknown error style."));
        return -1;
    }
    const QString end = style == TErrorStyle::errorCode ? kTab : QString();

    // Sends one upload command and checks its answer; false ends the transfer.
    auto upload = [&](const QString &text) {
        if (!sendCommand(fUploadCommand, text)) {
            alert(container()->LastErrorMessage());
            return false;
        }
        return checkAnswer();
    };

    if (!upload(QStringLiteral("START") + end))
        return -1;

    fStop = false;
    quint32 sum = 0;
    progressReset();
    for (;;) {
        const qsizetype n = std::min<qsizetype>(kUploadChunk, MemStream.size() - fStreamPos);
        if (n > 0) {
            const QByteArray chunk = MemStream.mid(fStreamPos, n);
            fStreamPos += n;
            if (!upload(QString::fromLatin1(chunk.toBase64()) + end))
                return -1;
            for (char b : chunk)
                sum += quint8(b);
            if (!compareCheckSum(qint32(sum)))
                return -1;
            progressAdd(n);
        }
        if (n != kUploadChunk || fStop)
            break;
    }

    if (!upload(QStringLiteral("STOPP") + end) || !compareCheckSum(qint32(sum)))
        return -1;
    if (fStop)
        return 0;
    if (!upload(QStringLiteral("UPDATE") + end))
        return -1;
    return 0;
}

bool TLoaderLogo::lineSupported() const
{
    const TCommunicationType type = fFiscalDevice->CommunicationType();
    return type == TCommunicationType::ct_RS232 || type == TCommunicationType::ct_TCPIP;
}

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
                    result = -1;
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

bool TLoaderLogo::downloadChunk(qint64 offset, int count, int &dataCode)
{
    const QString receive = fDelimiters.Recieve();
    const QString text = QStringLiteral("%1").arg(offset, 5, 16, QLatin1Char('0')).toUpper() + receive +
                         QString::number(count) + fDelimiters.Send();
    if (!sendCommand(fDownloadCommand, text)) {
        alert(container()->LastErrorMessage());
        return false;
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
    if (!ok)
        return false;
    dataCode = code;
    if (code == 0 || code == kEndOfData) {
        const QByteArray hex = TFDMisc::convert_WideString_ToAnsiString(takeField(answer, receive), 1251);
        if (hex.isEmpty())
            return false;
        // The whole field is decoded before anything is kept, so a bad field
        // adds no bytes and the stream stays in step with the offsets.
        QByteArray bytes;
        bytes.reserve(hex.size() / 2);
        for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
            const int high = QByteArray("0123456789abcdef").indexOf(char(QChar::toLower(uint(uchar(hex[i])))));
            const int low = QByteArray("0123456789abcdef").indexOf(char(QChar::toLower(uint(uchar(hex[i + 1])))));
            if (high < 0 || low < 0)
                return false; // "saveToStream" cannot decode it: the chunk fails quietly
            bytes.append(char(high << 4 | low));
        }
        if (bytes.isEmpty())
            return false;
        MemStream.append(bytes);
        return true;
    }
    if (code == kBadCount)
        return false;
    alert(QStringLiteral("Error code from engine: ") + container()->LastErrorMessage());
    alert(QStringLiteral("Error code from data: ") + codeText);
    return false;
}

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
            const QString receive = fDelimiters.Recieve();
            progressReset();

            // Size of the stored logo, for the progress only.
            qint64 size = -1;
            if (sendCommand(fDownloadCommand, QStringLiteral("00000") + receive + QStringLiteral("0") + receive)) {
                QString answer = oString;
                const QString first = takeField(answer, receive);
                QString errorField;
                bool passed = false;
                if (fFiscalDevice->ErrorStyle() == TErrorStyle::pfStyle) {
                    passed = first == QLatin1String("P");
                    if (!passed)
                        errorField = takeField(answer, receive);
                } else {
                    bool ok = false;
                    passed = first.toInt(&ok) == 0 && ok;
                    errorField = first;
                }
                if (passed) {
                    bool ok = false;
                    const qint64 value = takeField(answer, receive).toLongLong(&ok);
                    if (ok && value >= 0)
                        size = value;
                } else {
                    alert(QStringLiteral("Error code from engine: ") + container()->LastErrorMessage());
                    alert(QStringLiteral("Error code from data: ") + errorField);
                }
            }
            raiseStart(size < 0 ? 100 : size);

            auto endedNormally = [&](int code) { return !fStop && (code == kEndOfData || code == kBadCount); };
            qint64 offset = 0;
            int dataCode = 0;
            while (!fStop) {
                const qsizetype before = MemStream.size();
                if (!downloadChunk(offset, kDownloadChunk, dataCode))
                    break;
                progressAdd(MemStream.size() - before);
                if (fEventsSettings.ActiveProcessMessages())
                    pumpMessages();
                offset += kDownloadChunk;
            }
            if (!endedNormally(dataCode))
                return result;

            while (!fStop) {
                if (!downloadChunk(offset, 1, dataCode))
                    break;
                ++offset;
                ++fProgressTotal;
                if (fEventsSettings.ActiveProcessMessages())
                    pumpMessages();
                raiseProgress(fProgressTotal);
            }
            if (!endedNormally(dataCode))
                return result;

            QSaveFile file(FileName);
            if (!file.open(QIODevice::WriteOnly) || file.write(MemStream) != MemStream.size() || !file.commit())
                return result;
            result = 0;
        } catch (...) {
            result = -1;
        }
    }
    return result;
}
