/*
 * Holds the status-bit table of a register model, loads and saves its per-bit texts and end-user
 * error flags as INI files, and copies the table into the read-only TStatusBytes mirror. The
 * packet format chosen with set_StatusPacketFormat fixes how many status bytes count (6 or 8).
 * That count bounds the INI file loops and get_ByteInUse. The descriptions folder set beforehand
 * is where filePathFor places every file. refreshMirror must run after table changes for the
 * mirror to show them; mirrorState updates a single bit's state in between.
 */
#include "fd/TFPStatuses.h"

#include "misc/TIniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSectionCheck = QStringLiteral("CheckForError");
const QString kSectionDescriptions = QStringLiteral("Descriptions");

// Key stem shared by both sections: bitName(2, 5) gives "Bit[2,5]", so the keys are
// "Bit[2,5].Check" and "Bit[2,5].Description".
QString bitName(int byteIndex, int bitIndex)
{
    return QStringLiteral("Bit[%1,%2]").arg(byteIndex).arg(bitIndex);
}

// The folder a path names, with a trailing separator.
QString withSeparator(QString folder)
{
    // "/data/desc" becomes "/data/desc/"; a name already ending in either separator is kept as it
    // is.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// The root folder the descriptions fall back to; there is none on this platform
// unless it offers a "C:/" drive.
QString fallbackFolder()
{
    const QString root = QStringLiteral("C:/");
    return QFileInfo(root).isDir() ? root : QString();
}

} // namespace

TFPStatuses::TFPStatuses()
{
    init_Statuses();
}

void TFPStatuses::init_Statuses()
{
    // Resets all 64 bits, including those of bytes the current packet format leaves unused, and
    // wipes every flag and text set before.
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 8; ++i) {
            TBitStauts &s = bitRef(b, i);
            s = TBitStauts{};
            const QString text = QStringLiteral("Status bit[%1,%2]").arg(b).arg(i);
            s.description_00 = text;
            s.description_01 = text;
            s.description_02 = text;
        }
}

bool TFPStatuses::set_StatusPacketFormat(TPacketFormat targetPacketFormat)
{
    fPacketFormat = targetPacketFormat;
    // Any format other than protocol_Type2 counts as the narrow one; the data-length field always
    // takes the command field's size.
    const bool wide = targetPacketFormat == TPacketFormat::protocol_Type2;
    fStatusByteCount = wide ? 8 : 6;
    fCommandSize = wide ? TTargetSize::tsWord : TTargetSize::tsByte;
    fDataLengthSize = fCommandSize;
    return true;
}

bool TFPStatuses::get_ByteInUse(int byteIndex) const
{
    // Negative indexes and indexes above 7 are reported as unused.
    if (byteIndex >= 0 && byteIndex <= 5)
        return true;
    if (byteIndex == 6 || byteIndex == 7)
        return fPacketFormat == TPacketFormat::protocol_Type2;
    return false;
}

bool TFPStatuses::get_Checking(int byteIndex, int bitIndex) const
{
    // Reads the flag of whichever checking level setCurrentSBytesCase last chose; ccEndUser by
    // default.
    return get_CheckingFor(byteIndex, bitIndex, fCurrentSBytesCase);
}

bool TFPStatuses::get_CheckingFor(int byteIndex, int bitIndex, TErrorChecking forCase) const
{
    const TBitStauts &s = bit(byteIndex, bitIndex);
    switch (forCase) {
    case TErrorChecking::ccProduction:
        return s.itIsError_ForProduction;
    case TErrorChecking::ccDevelopmentAndTest:
        return s.itIsError_ForDevelopmentAndTest;
    case TErrorChecking::ccService:
        return s.itIsError_ForService;
    case TErrorChecking::ccEndUser:
        return s.itIsError_ForEndUser;
    }
    // Reached only for a value outside the four named levels, which then counts as no error.
    return false;
}

QString TFPStatuses::get_Description(int byteIndex, int bitIndex, int languageIndex) const
{
    const TBitStauts &s = bit(byteIndex, bitIndex);
    switch (languageIndex) {
    case 1:
        return s.description_01;
    case 2:
        return s.description_02;
    default:
        return s.description_00;
    }
}

bool TFPStatuses::set_State(int byteIndex, int bitIndex, bool toValue)
{
    // Neither the setters nor bitRef check ranges: both indexes must lie in 0..7. Every setter
    // returns true.
    bitRef(byteIndex, bitIndex).currentState = toValue;
    return true;
}

bool TFPStatuses::set_BitInUse(int byteIndex, int bitIndex, bool toValue)
{
    bitRef(byteIndex, bitIndex).inUse = toValue;
    return true;
}

bool TFPStatuses::set_CheckingFor(int byteIndex, int bitIndex, bool toValue, TErrorChecking forCase)
{
    TBitStauts &s = bitRef(byteIndex, bitIndex);
    switch (forCase) {
    case TErrorChecking::ccProduction:
        s.itIsError_ForProduction = toValue;
        break;
    case TErrorChecking::ccDevelopmentAndTest:
        s.itIsError_ForDevelopmentAndTest = toValue;
        break;
    case TErrorChecking::ccService:
        s.itIsError_ForService = toValue;
        break;
    case TErrorChecking::ccEndUser:
        s.itIsError_ForEndUser = toValue;
        break;
    }
    return true;
}

bool TFPStatuses::set_Description(int byteIndex, int bitIndex, const QString &toValue)
{
    TBitStauts &s = bitRef(byteIndex, bitIndex);
    s.description_00 = toValue;
    s.description_01 = toValue;
    s.description_02 = toValue;
    return true;
}

bool TFPStatuses::set_Description(int byteIndex, int bitIndex, int languageIndex, const QString &toValue)
{
    TBitStauts &s = bitRef(byteIndex, bitIndex);
    switch (languageIndex) {
    case 1:
        s.description_01 = toValue;
        break;
    case 2:
        s.description_02 = toValue;
        break;
    default:
        s.description_00 = toValue;
        break;
    }
    return true;
}

void TFPStatuses::setDescriptionsFolder(const QString &value)
{
    // An empty or blank value leaves the current folder unchanged.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return;
    // The fallback is set first, so a folder that neither exists nor can be created leaves the
    // fallback (possibly empty) rather than the previous folder.
    fDescriptionsFolder = fallbackFolder();
    const QString folder = withSeparator(trimmed);
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        fDescriptionsFolder = folder;
}

// "C:\\tools\\status.txt" gives name "status", so the result is descriptionsFolder + "status.ini";
// "a.b.c" keeps "a.b", and a name without a dot is kept whole.
QString TFPStatuses::filePathFor(const QString &targetFileName) const
{
    // Only the file-name part counts; a folder in the name is dropped
    // (either separator, as the names may come from the Windows tool).
    QString name = targetFileName;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return fDescriptionsFolder + name + QStringLiteral(".ini");
}

bool TFPStatuses::loadFromFile(const QString &targetFileName)
{
    // Any format other than INI fails without touching lastError.
    if (fFileFormat != TStatusFileFormats::sft_INI)
        return false;
    fLastError = 0;
    try {
        // Only the first statusBytesCount bytes are read: 6 or 8 depending on the packet format
        // set before.
        const TIniFile ini(filePathFor(targetFileName));
        for (int b = 0; b < fStatusByteCount; ++b)
            for (int i = 0; i < 8; ++i) {
                // A missing key gives no end-user error flag and the text "Meaning of Bit[b,i]".
                // The flag goes only to the end-user level and the text only to slot 0.
                const bool check = ini.ReadBool(kSectionCheck, bitName(b, i) + QStringLiteral(".Check"), false);
                const QString text =
                    ini.ReadString(kSectionDescriptions, bitName(b, i) + QStringLiteral(".Description"),
                                   QStringLiteral("Meaning of ") + bitName(b, i));
                if (!set_CheckingFor(b, i, check, TErrorChecking::ccEndUser) || !set_Description(b, i, 0, text)) {
                    fLastError = -33000;
                    break; // the rest of this byte's bits
                }
            }
    } catch (...) {
        // A throw from the INI reader stops the load part-way, with the bits read so far already
        // changed.
        fLastError = -33000;
    }
    return fLastError == 0;
}

bool TFPStatuses::saveToFile(const QString &targetFileName)
{
    if (fFileFormat != TStatusFileFormats::sft_INI)
        return false;
    fLastError = 0;
    try {
        TIniFile ini(filePathFor(targetFileName));
        for (int b = 0; b < fStatusByteCount; ++b)
            for (int i = 0; i < 8; ++i) {
                ini.WriteBool(kSectionCheck, bitName(b, i) + QStringLiteral(".Check"), true);
                // The file gets slot 1, the slot get_Description and the mirror read; a load
                // followed by a save therefore writes back the texts that were in slot 1, not the
                // ones just loaded.
                ini.WriteString(kSectionDescriptions, bitName(b, i) + QStringLiteral(".Description"),
                                bit(b, i).description_01);
            }
        // Nothing reaches the disk before UpdateFile; its failure sets the same -33000 code as a
        // throw.
        if (!ini.UpdateFile())
            fLastError = -33000;
    } catch (...) {
        fLastError = -33000;
    }
    return fLastError == 0;
}

// The mirror starts at protocol_Type1, so ByteCountInUse is 6 until the format is changed.
TStatusBytes::TStatusBytes(QObject *owner) : fOwner(owner), fSBytes(std::make_unique<TFPStatuses>())
{
    fLanguage = TErrorLanguages::English;
    fSBytes->setCurrentSBytesCase(TErrorChecking::ccEndUser);
    fSBytes->set_StatusPacketFormat(TPacketFormat::protocol_Type1);
}

// All 8 bytes are copied whatever the format; only each byte's InUse tells which of them count.
// The mirror's text comes from slot 1.
void TStatusBytes::refreshMirror()
{
    const TFPStatuses &t = *fSBytes;
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < 8; ++i) {
            const TBitStauts &s = t.bit(b, i);
            TStatusBit &m = fBytes[size_t(b)].fBits[size_t(i)];
            m.fInUse = s.inUse;
            m.fCurrentState = s.currentState;
            m.fTextDescription = s.description_01;
            m.fError_ForEndUser = s.itIsError_ForEndUser;
            m.fError_ForService = s.itIsError_ForService;
            m.fError_ForDevelopmentAndTest = s.itIsError_ForDevelopmentAndTest;
            m.fError_ForProduction = s.itIsError_ForProduction;
        }
        fBytes[size_t(b)].fInUse = t.get_ByteInUse(b);
    }
}
