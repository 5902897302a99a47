/*
 * Keeps the display and logging state of one connector's traffic recorder: header records for each
 * exchange value, packet colours, the derived header and row texts, a log file and an INI settings
 * file. initSniffer sets the working defaults. calculate_Headers builds a direction's header texts
 * from the records, and calculate_FullRows appends the hex or text value to those stored headers,
 * so headers must be calculated first. loadFromFile and saveToFile walk the same key tables. Both,
 * like initSniffer, end by mirroring the live colours into myColors, and setColorsFromMyColors
 * copies them back.
 */
#include "transport/TSniffer.h"

#include "misc/FormatSettings.h"
#include "misc/TIniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Windows systems have the drive root "C:\" as the fallback folder; other systems have none.
#ifdef Q_OS_WIN
constexpr bool kHasDriveC = true;
#else
constexpr bool kHasDriveC = false;
#endif

constexpr TSnifferColor kGreen = 38144;
constexpr TSnifferColor kLightGreen = 1572747;
constexpr TSnifferColor kLightBlue = 16756834;
constexpr TSnifferColor kRed = 987135;

const char *const kSection = "HeaderSettings";
const char *const kDebugSection = "DebugMode";

QString driveRoot()
{
    return kHasDriveC && QDir(QStringLiteral("C:\\")).exists() ? QStringLiteral("C:\\") : QString();
}

bool endsWithSeparator(const QString &folder)
{
    // Accepts '/' on every platform as well as the native separator, so "D:/logs/" gains no second
    // separator on Windows.
    return folder.endsWith(u'/') || folder.endsWith(QDir::separator());
}

// The folder rules of logFolder and settingsFolder: fallback, then the new value
// with a trailing separator when it exists or can be created.
QString resolveFolder(const QString &value)
{
    // Blank input, and a folder that can neither be found nor made, both yield the fallback.
    // Example: " logs " trims to "logs" and gains the separator. It is used if it exists or mkpath
    // creates it; otherwise the result is the drive root, or empty off Windows.
    QString folder = driveRoot();
    QString v = value.trimmed();
    if (v.isEmpty())
        return folder;
    if (!endsWithSeparator(v))
        v += QDir::separator();
    if (QFileInfo(v).isDir() || QDir().mkpath(v))
        folder = v;
    return folder;
}

// The current date and time in the process-wide format (short date, a blank, long time).
QString now()
{
    return dateTimeToStr(QDateTime::currentDateTime());
}

// One settings record: the key prefix in the file and its defaults.
struct ValueKeys {
    const char *prefix;
    // A member pointer into TSnifferValues lets one loop serve every value record; the identifier
    // lives in snifferUIDRec, which has another type, so it needs its own entry.
    TSnifferValueRec TSnifferValues::*rec; // nullptr: the identifier record
    const char *description;
    TSnifferColor color;
};

// The order and defaults here drive both loadFromFile and saveToFile. Each prefix becomes keys
// such as "cType.addToHeader" in the HeaderSettings section.
const ValueKeys kValueKeys[] = {
    {"unicID", nullptr, "UnicID = ", kGreen},
    {"cRepeatIndex", &TSnifferValues::cRepeatIndex, "Repeat count = ", kGreen},
    {"cCommand", &TSnifferValues::cCommand, "Command = ", kGreen},
    {"cDateTime", &TSnifferValues::cDateTime, "Date time = ", kGreen},
    {"cType", &TSnifferValues::cType, "Type = ", kGreen},
    {"cHEX", &TSnifferValues::cHEX, "hex ", kGreen},
    {"cText", &TSnifferValues::cText, "text", kGreen},
};

// Exactly one of color and rec is set in each entry. color names a colour stored directly in
// THexPacket; rec names a section whose colour sits inside its record.
struct PacketKey {
    const char *key;
    TSnifferColor THexPacket::*color;
    TPacketValueRec THexPacket::*rec; // for the three section colours
    TSnifferColor def;
};

const PacketKey kPacketKeys[] = {
    {"hexPacket.header.color", nullptr, &THexPacket::header, kLightBlue},
    {"hexPacket.data.color", nullptr, &THexPacket::data, kGreen},
    {"hexPacket.footer.color", nullptr, &THexPacket::footer, kLightBlue},
    {"hexPacket.errorColor", &THexPacket::errorColor, nullptr, kRed},
    {"hexPacket.reqwestColor", &THexPacket::reqwestColor, nullptr, kLightBlue},
    {"hexPacket.answerColor", &THexPacket::answerColor, nullptr, kGreen},
};

// Returns a reference so the same loop can read for saving and assign for loading; e.g. the
// "hexPacket.data.color" entry resolves to p.data.color.
TSnifferColor &packetColor(THexPacket &p, const PacketKey &k)
{
    return k.color ? p.*(k.color) : (p.*(k.rec)).color;
}

} // namespace

TSniffer::TSniffer(QObject *owner) : QObject(owner) {}

TSniffer::~TSniffer() = default;

// Records, folders, flags and colours keep their own values; only the active flag is taken from
// source.
void TSniffer::Assign(const TSniffer &source)
{
    fIsActive = source.fIsActive;
}

void TSniffer::initSniffer()
{
    // One timestamp serves both directions, so their initial date values match.
    const QString stamp = now();
    snifferUIDRec.addToHeader = true;
    snifferUIDRec.headerDescription = QStringLiteral("UnicID = ");
    snifferUIDRec.Value = -1;
    snifferUIDRec.cColor = kGreen;

    struct Init {
        TSnifferValueRec TSnifferValues::*rec;
        const char *description;
        QString to;
        QString from;
        TSnifferColor color;
    };
    const Init inits[] = {
        {&TSnifferValues::cRepeatIndex, "Repeat count = ", QStringLiteral("0"), QStringLiteral("0"), kGreen},
        {&TSnifferValues::cCommand, "Command = ", QStringLiteral("0"), QStringLiteral("0"), kGreen},
        {&TSnifferValues::cDateTime, "Date time = ", stamp, stamp, kGreen},
        {&TSnifferValues::cType, "Type = ", QStringLiteral("Request"), QStringLiteral("Answer "), kGreen},
        {&TSnifferValues::cHEX, "hex ", QString(), QString(), kLightGreen},
        {&TSnifferValues::cText, "text", QString(), QString(), kGreen},
    };
    // Every value record gets both header flags on. cType starts as "Request" toward the device
    // and "Answer " from it, both seven characters long.
    for (const Init &i : inits) {
        TSnifferValueRec &r = values.*(i.rec);
        r.addToHeader = true;
        r.addDescriptionToHeader = true;
        r.headerDescription = QLatin1String(i.description);
        r.toDeviceValue = i.to;
        r.fromDeviceValue = i.from;
        r.cColor = i.color;
    }

    // The row and packet records are reset as a whole before the section colours are set, so text
    // left from earlier use does not survive.
    full = TSnifferFull{};
    hexPacket = THexPacket{};
    hexPacket.header.color = kLightBlue;
    hexPacket.data.color = kGreen;
    hexPacket.footer.color = kLightBlue;
    hexPacket.errorColor = kRed;
    hexPacket.reqwestColor = kLightBlue;
    hexPacket.answerColor = kGreen;

    // All header, row and file output starts off, so nothing is built until a caller turns it on.
    // With the settings folder cleared, the settings path is just the file name.
    fIsActive = false;
    fCalc_Header_ToDevice = false;
    fCalc_Header_FromDevice = false;
    fCalc_FullRows = false;
    fSaveToFile_isOn = false;
    fLogFolder.clear();
    fLogFileName.clear();
    fSettingsFolder.clear();
    fFileFormat = TSnifferFileFormats::snif_INI;
    fSettingsFileName = QStringLiteral("SnifferSettings.ini");
    copyColorsToMyColors();
}

// Snapshot of every live colour into myColors; initSniffer, loadFromFile and saveToFile each end
// with it.
void TSniffer::copyColorsToMyColors()
{
    myColors.hexPacket_HeaderColor = hexPacket.header.color;
    myColors.hexPacket_DataColor = hexPacket.data.color;
    myColors.hexPacket_FooterColor = hexPacket.footer.color;
    myColors.hexPacket_ErrorColor = hexPacket.errorColor;
    myColors.hexPacket_ReqwestColor = hexPacket.reqwestColor;
    myColors.hexPacket_AnswerColor = hexPacket.answerColor;
    myColors.values_cTextColor = values.cText.cColor;
    myColors.values_cHEXColor = values.cHEX.cColor;
    myColors.values_cTypeColor = values.cType.cColor;
    myColors.values_cDateTimeColor = values.cDateTime.cColor;
    myColors.values_cCommandColor = values.cCommand.cColor;
    myColors.values_cRepeatIndexColor = values.cRepeatIndex.cColor;
    myColors.unicID_Color = snifferUIDRec.cColor;
}

// Inverse of copyColorsToMyColors: colours edited in myColors take effect only once this runs.
void TSniffer::setColorsFromMyColors()
{
    hexPacket.header.color = myColors.hexPacket_HeaderColor;
    hexPacket.data.color = myColors.hexPacket_DataColor;
    hexPacket.footer.color = myColors.hexPacket_FooterColor;
    hexPacket.errorColor = myColors.hexPacket_ErrorColor;
    hexPacket.reqwestColor = myColors.hexPacket_ReqwestColor;
    hexPacket.answerColor = myColors.hexPacket_AnswerColor;
    values.cText.cColor = myColors.values_cTextColor;
    values.cHEX.cColor = myColors.values_cHEXColor;
    values.cType.cColor = myColors.values_cTypeColor;
    values.cDateTime.cColor = myColors.values_cDateTimeColor;
    values.cCommand.cColor = myColors.values_cCommandColor;
    values.cRepeatIndex.cColor = myColors.values_cRepeatIndexColor;
    snifferUIDRec.cColor = myColors.unicID_Color;
}

// ---- headers and rows ------------------------------------------------------

QString TSniffer::headerElement(const TSnifferValueRec &item, TDataDirection direction) const
{
    // An empty result leaves the element out, either because headers are off for this direction or
    // because the record is excluded. Example: cType toward the device with both flags set gives
    // "[Type = Request]"; without the description flag it gives "[Request]".
    const bool calc = direction == TDataDirection::toDevice ? fCalc_Header_ToDevice : fCalc_Header_FromDevice;
    if (!calc || !item.addToHeader)
        return QString();
    QString e = QStringLiteral("[");
    if (item.addDescriptionToHeader)
        e += item.headerDescription;
    // cHEX and cText carry only their label here, because calculate_FullRows appends their values
    // after the header. The test compares addresses, so only these two members of values are
    // affected.
    if (&item != &values.cHEX && &item != &values.cText)
        e += direction == TDataDirection::toDevice ? item.toDeviceValue : item.fromDeviceValue;
    return e + QLatin1Char(']');
}

QString TSniffer::uidElement(TDataDirection direction) const
{
    const bool calc = direction == TDataDirection::toDevice ? fCalc_Header_ToDevice : fCalc_Header_FromDevice;
    if (!calc || !snifferUIDRec.addToHeader)
        return QString();
    QString e = QStringLiteral("[");
    if (snifferUIDRec.addDescriptionToHeader)
        e += snifferUIDRec.headerDescription;
    // The number comes from Value rather than from a direction string, so both directions show the
    // same identifier, e.g. "[UnicID = 7]" when Value is 7 and the description flag is on.
    return e + QString::number(snifferUIDRec.Value) + QLatin1Char(']');
}

void TSniffer::calculate_Headers(TDataDirection dataDirection)
{
    const bool to = dataDirection == TDataDirection::toDevice;
    QString &hex = to ? fToDevice_HumanHexHeader : fFromDevice_HumanHexHeader;
    QString &text = to ? fToDevice_HumanTextHeader : fFromDevice_HumanTextHeader;
    // Both texts are cleared first, so a direction that is switched off ends with empty headers
    // rather than old ones.
    hex.clear();
    text.clear();
    if (!(to ? fCalc_Header_ToDevice : fCalc_Header_FromDevice))
        return;
    // Both headers share the part from identifier to type and differ only in the last label. With
    // initSniffer's defaults and the identifier's description on, the toward-device hex header
    // reads "[UnicID = -1][Repeat count = 0][Command = 0][Date time = <stamp>][Type = Request][hex
    // ]". The text header ends in "[text]" instead.
    hex = uidElement(dataDirection) + headerElement(values.cRepeatIndex, dataDirection) +
          headerElement(values.cCommand, dataDirection) + headerElement(values.cDateTime, dataDirection) +
          headerElement(values.cType, dataDirection);
    text = hex;
    hex += headerElement(values.cHEX, dataDirection);
    text += headerElement(values.cText, dataDirection);
}

void TSniffer::calculate_FullRows(TDataDirection dataDirection)
{
    const bool to = dataDirection == TDataDirection::toDevice;
    QString &hexRow = to ? full.hex_ToDeviceRow : full.hex_FromDeviceRow;
    QString &textRow = to ? full.text_ToDeviceRow : full.text_FromDeviceRow;
    hexRow.clear();
    textRow.clear();
    // Rows reuse the stored headers, so calculate_Headers for the same direction must run first;
    // otherwise a row starts with an old or empty header.
    if (!fCalc_FullRows)
        return;
    if (to) {
        hexRow = fToDevice_HumanHexHeader + values.cHEX.toDeviceValue;
        textRow = fToDevice_HumanTextHeader + values.cText.toDeviceValue;
    } else {
        hexRow = fFromDevice_HumanHexHeader + values.cHEX.fromDeviceValue;
        textRow = fFromDevice_HumanTextHeader + values.cText.fromDeviceValue;
    }
}

// ---- log file ------------------------------------------------------------

void TSniffer::logThis(const QString &targetText, bool withDateTime)
{
    // The folder is checked on every call, so removing it after logging was switched on stops
    // output without any report.
    if (!fSaveToFile_isOn || fLogFolder.isEmpty() || !QFileInfo(fLogFolder).isDir())
        return;
    // The file is opened in append mode for each line and closed when f leaves scope, so nothing
    // stays open between calls.
    QFile f(fLogFolder + fLogFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // A line reads "<date time>:<text>" followed by CR LF and is written in the local 8-bit
    // encoding.
    const QString line = (withDateTime ? now() + QLatin1Char(':') + targetText : targetText) + QLatin1String("\r\n");
    f.write(line.toLocal8Bit());
}

void TSniffer::setSaveToFile_isOn(bool v)
{
    if (!v) {
        fSaveToFile_isOn = false;
        return;
    }
    // With no folder set, Windows falls back to the drive root; elsewhere logging stays off until
    // a folder is set.
    if (fLogFolder.trimmed().isEmpty() && !driveRoot().isEmpty())
        fLogFolder = driveRoot();
    fSaveToFile_isOn = !fLogFolder.trimmed().isEmpty() && QFileInfo(fLogFolder).isDir();
    // Switching logging on forces header and row building for both directions; switching it off
    // leaves those three flags as they are.
    if (fSaveToFile_isOn) {
        fCalc_Header_ToDevice = true;
        fCalc_Header_FromDevice = true;
        fCalc_FullRows = true;
    }
}

void TSniffer::setLogFileName(const QString &v)
{
    // Examples: blank gives "connector_log.txt", "trace" gives "trace.txt", and a name that
    // already contains ".txt", such as "a.txt.old", is kept unchanged.
    const QString name = v.trimmed();
    if (name.isEmpty())
        fLogFileName = QStringLiteral("connector_log.txt");
    else if (name.contains(QLatin1String(".txt")))
        fLogFileName = name;
    else
        fLogFileName = name + QLatin1String(".txt");
}

bool TSniffer::setLogFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.fileName().isEmpty() || !file.absoluteDir().exists())
        return false;
    // The folder is stored as an absolute path ending in '/', so fLogFolder + fLogFileName forms
    // the full path in logThis.
    fLogFolder = file.absolutePath() + QLatin1Char('/');
    fLogFileName = file.fileName();
    return true;
}

void TSniffer::setLogFolder(const QString &v)
{
    // Unlike setSettingsFolder, blank input here replaces the folder with the fallback.
    fLogFolder = resolveFolder(v);
}

void TSniffer::setSettingsFolder(const QString &v)
{
    // Blank input keeps the current settings folder.
    if (v.trimmed().isEmpty())
        return;
    fSettingsFolder = resolveFolder(v);
}

// ---- settings file -------------------------------------------------------

bool TSniffer::loadFromFile()
{
    // Only the INI format is handled; any other format returns false without touching the records.
    if (fFileFormat != TSnifferFileFormats::snif_INI)
        return false;
    try {
        // The path is a plain concatenation and relies on the folder's trailing separator; an
        // empty folder leaves just the file name.
        const TIniFile ini(fSettingsFolder + fSettingsFileName);
        const QString sec = QLatin1String(kSection);
        auto key = [](const char *prefix, const char *name) {
            return QLatin1String(prefix) + QLatin1Char('.') + QLatin1String(name);
        };
        for (const ValueKeys &k : kValueKeys) {
            // These pointers pick the field of either the value record or the identifier record,
            // so one loop body serves both types.
            bool *add = k.rec ? &(values.*(k.rec)).addToHeader : &snifferUIDRec.addToHeader;
            bool *addDesc = k.rec ? &(values.*(k.rec)).addDescriptionToHeader : &snifferUIDRec.addDescriptionToHeader;
            QString *desc = k.rec ? &(values.*(k.rec)).headerDescription : &snifferUIDRec.headerDescription;
            TSnifferColor *color = k.rec ? &(values.*(k.rec)).cColor : &snifferUIDRec.cColor;
            *add = ini.ReadBool(sec, key(k.prefix, "addToHeader"), true);
            *addDesc = ini.ReadBool(sec, key(k.prefix, "addDescriptionToHeader"), true);
            *desc = ini.ReadString(sec, key(k.prefix, "headerDescription"), QLatin1String(k.description));
            // Only cType keeps its direction texts in the file; the other records' direction
            // values are not read.
            if (k.rec == &TSnifferValues::cType) {
                values.cType.fromDeviceValue =
                    ini.ReadString(sec, key(k.prefix, "fromDeviceValue"), QStringLiteral("Answer "));
                values.cType.toDeviceValue =
                    ini.ReadString(sec, key(k.prefix, "toDeviceValue"), QStringLiteral("Request"));
            }
            *color = TSnifferColor(ini.ReadInteger(sec, key(k.prefix, "cColor"), k.color));
        }
        // The file does not keep trailing blanks.
        if (values.cType.fromDeviceValue == QLatin1String("Answer"))
            values.cType.fromDeviceValue = QStringLiteral("Answer ");
        // The hex label gets its trailing blank back in the same way.
        if (values.cHEX.headerDescription == QLatin1String("hex"))
            values.cHEX.headerDescription = QStringLiteral("hex ");
        // Packet colours follow with the kPacketKeys defaults. Only the HeaderSettings section is
        // read, so the log switch, file name and folder stay as they are.
        for (const PacketKey &k : kPacketKeys)
            packetColor(hexPacket, k) = TSnifferColor(ini.ReadInteger(sec, QLatin1String(k.key), k.def));
        copyColorsToMyColors();
        return true;
    } catch (...) {
        // Any exception turns into false, and records read before it keep their new values.
        return false;
    }
}

bool TSniffer::saveToFile()
{
    if (fFileFormat != TSnifferFileFormats::snif_INI)
        return false;
    try {
        const QString path = fSettingsFolder + fSettingsFileName;
        {
            // The inner block ends the TIniFile's lifetime before the existence check below.
            TIniFile ini(path);
            const QString sec = QLatin1String(kSection);
            auto key = [](const char *prefix, const char *name) {
                return QLatin1String(prefix) + QLatin1Char('.') + QLatin1String(name);
            };
            for (const ValueKeys &k : kValueKeys) {
                const bool add = k.rec ? (values.*(k.rec)).addToHeader : snifferUIDRec.addToHeader;
                const bool addDesc =
                    k.rec ? (values.*(k.rec)).addDescriptionToHeader : snifferUIDRec.addDescriptionToHeader;
                const QString desc = k.rec ? (values.*(k.rec)).headerDescription : snifferUIDRec.headerDescription;
                const TSnifferColor color = k.rec ? (values.*(k.rec)).cColor : snifferUIDRec.cColor;
                ini.WriteBool(sec, key(k.prefix, "addToHeader"), add);
                ini.WriteBool(sec, key(k.prefix, "addDescriptionToHeader"), addDesc);
                ini.WriteString(sec, key(k.prefix, "headerDescription"), desc);
                // cType's direction texts are written so a later load can restore them.
                if (k.rec == &TSnifferValues::cType) {
                    ini.WriteString(sec, key(k.prefix, "fromDeviceValue"), values.cType.fromDeviceValue);
                    ini.WriteString(sec, key(k.prefix, "toDeviceValue"), values.cType.toDeviceValue);
                }
                ini.WriteInteger(sec, key(k.prefix, "cColor"), color);
            }
            for (const PacketKey &k : kPacketKeys)
                ini.WriteInteger(sec, QLatin1String(k.key), packetColor(hexPacket, k));
            // The DebugMode section stores the logging switch, file name and folder; loadFromFile
            // does not read it back.
            const QString dbg = QLatin1String(kDebugSection);
            ini.WriteBool(dbg, QStringLiteral("saveToFileIsOn"), fSaveToFile_isOn);
            ini.WriteString(dbg, QStringLiteral("LogFileName"), fLogFileName);
            ini.WriteString(dbg, QStringLiteral("LogFolder"), fLogFolder);
            ini.UpdateFile();
        }
        copyColorsToMyColors();
        // Success is judged by whether the file exists afterwards, not by the individual writes.
        return QFileInfo::exists(path);
    } catch (...) {
        return false;
    }
}
