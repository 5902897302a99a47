// Traffic recorder of one connector: hex text of the bytes to and from the
// device, per-exchange header values, human-readable header and row texts,
// an optional log file and an INI settings file.
#pragma once

#include <QObject>
#include <QString>

enum class TSnifferFileFormats : quint8 { snif_TXT, snif_CSV, snif_INI };
enum class TDataDirection : quint8 { toDevice, fromDevice };
// The part of the packet that the engine is recording.
enum class TSnifferByteCursor : quint8 { sbcHeader, sbcData, sbcFooter };

// Colours are 32-bit values in blue-green-red byte order.
using TSnifferColor = quint32;

struct TSnifferValueRec {
    bool addToHeader = false;
    bool addDescriptionToHeader = false;
    QString headerDescription;
    QString toDeviceValue;
    QString fromDeviceValue;
    TSnifferColor cColor = 0;
};

struct TSnifferUIDRec {
    bool addToHeader = false;
    bool addDescriptionToHeader = false;
    QString headerDescription;
    qint64 Value = 0; // exchange identifier; all attempts of one command share it
    TSnifferColor cColor = 0;
};

struct TSnifferValues {
    TSnifferValueRec cRepeatIndex;
    TSnifferValueRec cCommand;
    TSnifferValueRec cDateTime;
    TSnifferValueRec cType;
    TSnifferValueRec cHEX; // the connectors append every byte here
    TSnifferValueRec cText;
};

struct TSnifferFull {
    QString hex_ToDeviceRow;
    QString hex_FromDeviceRow;
    QString text_ToDeviceRow;
    QString text_FromDeviceRow;
};

struct TPacketValueRec {
    QString toDeviceValue;
    QString fromDevceValue;
    TSnifferColor color = 0;
};

struct THexPacket {
    TPacketValueRec header;
    TPacketValueRec data;
    TPacketValueRec footer;
    TSnifferColor errorColor = 0;
    TSnifferColor reqwestColor = 0;
    TSnifferColor answerColor = 0;
};

struct TMyColors {
    TSnifferColor hexPacket_HeaderColor = 0;
    TSnifferColor hexPacket_DataColor = 0;
    TSnifferColor hexPacket_FooterColor = 0;
    TSnifferColor hexPacket_ErrorColor = 0;
    TSnifferColor hexPacket_ReqwestColor = 0;
    TSnifferColor hexPacket_AnswerColor = 0;
    TSnifferColor values_cTextColor = 0;
    TSnifferColor values_cHEXColor = 0;
    TSnifferColor values_cTypeColor = 0;
    TSnifferColor values_cDateTimeColor = 0;
    TSnifferColor values_cCommandColor = 0;
    TSnifferColor values_cRepeatIndexColor = 0;
    TSnifferColor unicID_Color = 0;
};

class TSniffer : public QObject {
    Q_OBJECT
public:
    explicit TSniffer(QObject *owner = nullptr);
    ~TSniffer() override;

    // Copies only Active.
    void Assign(const TSniffer &source);
    // The working defaults (description texts, colours, settings file name).
    void initSniffer();

    // Appends one line to logFolder + logFileName when file logging is on and
    // the folder exists; failures are silent.
    void logThis(const QString &targetText, bool withDateTime);
    void calculate_Headers(TDataDirection dataDirection);
    void calculate_FullRows(TDataDirection dataDirection);
    // The INI settings file settingsFolder + settingsFileName (snif_INI only).
    bool loadFromFile();
    bool saveToFile();
    void setColorsFromMyColors();

    // Published.
    bool Active() const { return fIsActive; }
    void setActive(bool v) { fIsActive = v; }

    // Public.
    bool saveToFile_isOn() const { return fSaveToFile_isOn; }
    void setSaveToFile_isOn(bool v);
    bool calc_Header_ToDevice() const { return fCalc_Header_ToDevice; }
    void setCalc_Header_ToDevice(bool v) { fCalc_Header_ToDevice = v; }
    bool calc_Header_FromDevice() const { return fCalc_Header_FromDevice; }
    void setCalc_Header_FromDevice(bool v) { fCalc_Header_FromDevice = v; }
    bool calc_FullRows() const { return fCalc_FullRows; }
    void setCalc_FullRows(bool v) { fCalc_FullRows = v; }
    QString toDevice_HumanHexHeader() const { return fToDevice_HumanHexHeader; }
    QString toDevice_HumanTextHeader() const { return fToDevice_HumanTextHeader; }
    QString fromDevice_HumanHexHeader() const { return fFromDevice_HumanHexHeader; }
    QString fromDevice_HumanTextHeader() const { return fFromDevice_HumanTextHeader; }
    QString logFileName() const { return fLogFileName; }
    void setLogFileName(const QString &v);
    // Logs to exactly this file: its folder must exist, and the name is taken
    // as given (no ".txt" added, no blanks trimmed). False when the folder is
    // missing; nothing changes then.
    bool setLogFile(const QString &path);
    // Folders end with the platform's separator.
    QString logFolder() const { return fLogFolder; }
    void setLogFolder(const QString &v);
    QString settingsFolder() const { return fSettingsFolder; }
    void setSettingsFolder(const QString &v);
    TSnifferFileFormats fileFormat() const { return fFileFormat; }
    void setFileFormat(TSnifferFileFormats v) { fFileFormat = v; }
    QString settingsFileName() const { return fSettingsFileName; }

    // Public records filled by the connectors and the engine.
    TMyColors myColors;
    TSnifferUIDRec snifferUIDRec;
    TSnifferValues values;
    TSnifferFull full;
    THexPacket hexPacket;
    TSnifferByteCursor byteCursor = TSnifferByteCursor::sbcHeader;

private:
    QString headerElement(const TSnifferValueRec &item, TDataDirection direction) const;
    QString uidElement(TDataDirection direction) const;
    void copyColorsToMyColors();

    bool fCalc_Header_ToDevice = false;
    bool fCalc_Header_FromDevice = false;
    bool fCalc_FullRows = false;
    bool fSaveToFile_isOn = false;
    bool fIsActive = false;
    QString fLogFileName;
    QString fLogFolder;
    QString fToDevice_HumanHexHeader;
    QString fToDevice_HumanTextHeader;
    QString fFromDevice_HumanHexHeader;
    QString fFromDevice_HumanTextHeader;
    QString fSettingsFolder;
    TSnifferFileFormats fFileFormat = TSnifferFileFormats::snif_TXT;
    QString fSettingsFileName;
};
